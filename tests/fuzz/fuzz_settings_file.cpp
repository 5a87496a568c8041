// The file path of the settings: arbitrary bytes as the settings file on disk, taken through
// the settings store as a run does: loaded, an entry kept as a record, folded, loaded back, cleared
// and folded again. What each fold writes must be what its list says, and load back unchanged;
// nothing may be left beside the file but its lock. Inputs that are records of this program
// lie beside the file as one too, and a start shows them. Slower than the in-memory target,
// it covers reading and writing real files.
#include "FuzzSupport.h"
#include "HighScores.h"
#include "Records.h"
#include "SettingsStore.h"
#include "ScriptedPrompt.h"
#include "Settings.h"
#include "SettingsFile.h"
#include "SettingsText.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

using namespace zanto;
using zanto::test::ScriptedPrompt;
using zanto::fuzz::Require;

namespace {

QByteArray Read(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return "<cannot read>";
    return file.readAll();
}

void Write(const QString& fileName, const QByteArray& bytes)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        std::abort();
}

QStringList Beside(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

GameSettings FromList(const Settings& list)
{
    return {list.ReadInteger(QStringLiteral("P1Align"), 3), list.ReadInteger(QStringLiteral("FieldCount"), 5),
            list.ReadInteger(QStringLiteral("Deep"), 10), list.ReadInteger(QStringLiteral("Speed"), 1000)};
}

// A fold's file: the list it says it wrote, loading back as the same list.
void CheckFolded(const SettingsStore& store, const QString& fileName)
{
    const QByteArray bytes = Read(fileName);
    Require(SettingsBytes(store.List()) == bytes, "the fold wrote another file than its list");
    SettingsStore again(fileName);
    Require(again.Load() == LoadResult::Loaded, "a folded file does not load");
    Require(again.List().Lines() == store.List().Lines(), "a folded file loads as another list");
    const QStringList left = Beside(QFileInfo(fileName).absolutePath());
    Require(left == (QStringList{"zanto3d.ini", "zanto3d.ini.lock"}), "something is left beside the folded file");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir folder;
    const QString fileName = folder.filePath(QStringLiteral("zanto3d.ini"));
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    for (const QString& name : Beside(folder.path()))
        QFile::remove(folder.filePath(name));
    Write(fileName, bytes);
    Settings expected;
    ParseSettings(expected, bytes);
    const std::optional<Change> record = ParseRecord(bytes);
    if (record) {
        // A record's name as the store gives it, older than any the run makes.
        Write(folder.filePath(QStringLiteral(".zanto3d.ini.rec-0000000000000001-0000000000000000")), bytes);
        ApplyChange(expected, *record);
    }

    SettingsStore store(fileName);
    Require(store.Load() == LoadResult::Loaded, "written file not loaded");
    Require(store.List().Lines() == expected.Lines(), "a start shows another list than the file and its record");
    const GameSettings start = FromList(store.List());
    store.Started(start);

    // A result and a name taken from the input itself, so the fuzzer steers them too.
    int32_t best = 0;
    for (const TableEntry& entry : ReadTable(store.List()))
        best ^= StrToIntDef(entry.Score, 0) ^ StrToIntDef(entry.Level, 0);
    const GameResult result{static_cast<int32_t>(static_cast<uint32_t>(best) ^ static_cast<uint32_t>(size)), 1,
                            QStringLiteral("00:01:02")};
    ScriptedPrompt prompt(DecodeWindows1252(bytes.left(300)));
    const bool entered = store.Enter(result, prompt);
    Require(store.NewRank() == -1 || (entered && store.NewRank() >= 1 && store.NewRank() <= HighScoreRanks),
            "rank out of range");
    Require(Beside(folder.path()).size() == 1 + (record ? 1 : 0) + (entered ? 1 : 0),
            "the entry is no record beside the file");

    Require(store.Save(start) == SaveResult::Folded, "the close did not fold");
    CheckFolded(store, fileName);
    if (entered) {
        Require(store.NewRank() >= 1, "the entry left the table it alone went into");
        Require(ReadTable(store.List())[static_cast<std::size_t>(store.NewRank() - 1)].Name
                    == AsStored(CappedName(DecodeWindows1252(bytes.left(300)))),
                "the entry's row holds another name");
    }

    store.Clear();
    Require(store.Save(start) == SaveResult::Folded, "the close after the clearing did not fold");
    CheckFolded(store, fileName);
    for (const TableEntry& entry : ReadTable(store.List()))
        Require(entry.Empty(), "the clearing left an entry");
    return 0;
}
