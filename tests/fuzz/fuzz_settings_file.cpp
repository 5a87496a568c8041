// The file path of the settings: arbitrary bytes as the settings file on disk, loaded, edited
// and saved, and every save must load back unchanged. Slower than the in-memory target, it
// also covers reading and writing real files.
#include "FuzzSupport.h"
#include "HighScores.h"
#include "ScriptedPrompt.h"
#include "Settings.h"
#include "ScoreBook.h"
#include "SettingsFile.h"
#include "SettingsText.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace zanto;
using zanto::test::ScriptedPrompt;
using zanto::fuzz::Require;

namespace {

// Saves and loads back; the list read must be the list written.
void RoundTrip(const Settings& settings, const QString& fileName)
{
    Require(SaveSettingsFile(settings, fileName), "save failed");
    Settings again;
    Require(LoadSettingsFile(again, fileName) == LoadResult::Loaded, "saved file not loaded");
    Require(again.Lines() == settings.Lines(), "second load differs from what was saved");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir folder;
    const QString fileName = folder.filePath(QStringLiteral("zanto3d.ini"));
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    {
        QFile file(fileName);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(bytes);
    }

    Settings settings;
    Require(LoadSettingsFile(settings, fileName) == LoadResult::Loaded, "written file not loaded");

    // What start-up and the list read.
    const int32_t side = settings.ReadInteger(QStringLiteral("P1Align"), 3);
    const int32_t fieldCount = settings.ReadInteger(QStringLiteral("FieldCount"), 5);
    const int32_t deep = settings.ReadInteger(QStringLiteral("Deep"), 10);
    const int32_t speed = settings.ReadInteger(QStringLiteral("Speed"), 1000);
    int32_t best = 0;
    for (int32_t rank = 1; rank <= HighScoreRanks; ++rank) {
        best ^= settings.ReadInteger(ScoreKey(rank), 0);
        best ^= settings.ReadInteger(LevelKey(rank), 0);
        Require(!settings.ReadString(NameKey(rank)).contains(QChar(u'\n')), "name holds a break");
        (void)settings.ReadString(TimeKey(rank));
    }

    // A result and a name taken from the input itself, so the fuzzer steers them too.
    GameResult result;
    result.Score = static_cast<int32_t>(static_cast<uint32_t>(best) ^ static_cast<uint32_t>(size));
    result.Level = 1;
    result.Time = QStringLiteral("00:01:02");
    ScriptedPrompt prompt(DecodeWindows1252(bytes.left(300)));
    int32_t newRank = -1;
    EnterHighScore(settings, result, prompt, newRank);
    Require(newRank == -1 || (newRank >= 1 && newRank <= HighScoreRanks), "rank out of range");

    StoreGameSettings(settings, {side, fieldCount, deep, speed});
    RoundTrip(settings, fileName);

    ClearHighScores(settings, newRank);
    Require(newRank == -1, "clearing left a rank");
    for (int32_t rank = 1; rank <= HighScoreRanks; ++rank)
        Require(settings.ReadString(ScoreKey(rank)).isEmpty(), "clearing left a score");
    RoundTrip(settings, fileName);
    return 0;
}
