// One copy of the game on its settings file: the file's name, its code page and lines, the
// bytes a run writes, what a start shows, and files that cannot be read or replaced.
#include "FileBytes.h"
#include "Records.h"
#include "SaveTestKit.h"
#include "SettingsStore.h"
#include "ScriptedPrompt.h"
#include "Settings.h"
#include "SettingsFile.h"
#include "SettingsText.h"
#include "TableRows.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using zanto::Change;
using zanto::LoadResult;
using zanto::SaveResult;
using zanto::SettingsStore;
using zanto::Settings;

using zanto::test::Entries;
using zanto::test::FileList;
using zanto::test::FileSizeLimit;
using zanto::test::FileRows;
using zanto::test::FoldedFolder;
using zanto::test::Plain;
using zanto::test::ReadBytes;
using zanto::test::RecordNames;
using zanto::test::ScriptedPrompt;
using zanto::test::StderrCapture;
using zanto::test::TableRows;
using zanto::test::WriteBytes;

namespace {

// The four settings as a run with the defaults appends them to a file that has none.
const QByteArray PlainSettings("P1Align=3\r\nFieldCount=5\r\nDeep=10\r\nSpeed=1000\r\n");

// Unix mode bits, set directly. Group bits always equal the others' bits here: root keeps its
// supplementary groups when OrdinaryUser drops it, so group bits must grant no more.
bool SetMode(const QString& path, mode_t mode)
{
    return chmod(QFile::encodeName(path).constData(), mode) == 0;
}

// A file or folder that OrdinaryUser is to use must be its own: the folder rule refuses
// anyone else's.
bool GiveToOrdinaryUser(const QString& path)
{
    if (geteuid() != 0)
        return true;
    return chown(QFile::encodeName(path).constData(), zanto::test::Nobody, zanto::test::Nobody) == 0;
}

// Permission bits stop every user but root, and tests often run as root. For its lifetime
// this makes a root process act as "nobody" (effective ids only, so it can come back);
// for any other user it changes nothing.
class OrdinaryUser {
public:
    OrdinaryUser()
    {
        if (geteuid() != 0) {
            active_ = true;
            return;
        }
        if (setegid(zanto::test::Nobody) != 0)
            return;
        if (seteuid(zanto::test::Nobody) != 0) {
            Restore(setegid(0));
            return;
        }
        dropped_ = true;
        active_ = true;
    }
    ~OrdinaryUser()
    {
        if (dropped_) {
            Restore(seteuid(0));
            Restore(setegid(0));
        }
    }
    OrdinaryUser(const OrdinaryUser&) = delete;
    OrdinaryUser& operator=(const OrdinaryUser&) = delete;

    bool Active() const { return active_; }

private:
    // A test process stuck as "nobody" would make every later result meaningless.
    static void Restore(int result)
    {
        if (result != 0)
            std::abort();
    }

    // True only if the ids were really changed and must be restored. Active can be true without
    // it, when the process was not root to begin with.
    bool dropped_ = false;
    bool active_ = false;
};

// The settings a window takes from the list at its start.
zanto::GameSettings FromList(const Settings& list)
{
    return {list.ReadInteger(QStringLiteral("P1Align"), 3), list.ReadInteger(QStringLiteral("FieldCount"), 5),
            list.ReadInteger(QStringLiteral("Deep"), 10), list.ReadInteger(QStringLiteral("Speed"), 1000)};
}

// A whole run without a game: the file loaded, the settings left as they were, the close.
SaveResult RunWithoutGame(SettingsStore& store)
{
    store.Load();
    const zanto::GameSettings start = FromList(store.List());
    store.Started(start);
    return store.Save(start);
}

bool Enter(SettingsStore& store, int32_t score, const QString& name)
{
    ScriptedPrompt prompt(name);
    return store.Enter({score, 2, QStringLiteral("00:00:10")}, prompt);
}

// What a record beside the file holds; none where it is no record.
std::optional<Change> ReadRecord(const QString& folder, const QString& name)
{
    return zanto::ParseRecord(ReadBytes(QDir(folder).filePath(name)));
}

} // namespace

class SettingsFileTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs init and cleanup around each test function, and for those with data around each
    // row, so no row sees another's files. A slot ending in _data supplies the rows for the slot
    // of the same name without the ending.
    void init();
    void cleanup();

    void namesFileAfterExecutable_data();
    void namesFileAfterExecutable();

    void mapsWindows1252_data();
    void mapsWindows1252();
    void everyByteSurvivesDecodeAndEncode();
    void writesQuestionMarkForWhatCodePageLacks_data();
    void writesQuestionMarkForWhatCodePageLacks();
    void everyUnitEncodesAsTheCodePageSays();

    void splitsLines_data();
    void splitsLines();

    void runWithoutFileOrEntryWritesExactlyTheFourSettings();
    void runWritesTheFileBackNormalised_data();
    void runWritesTheFileBackNormalised();
    void keepsForeignLinesAndKeyPlaces();
    void nonAsciiBytesRoundTripThroughRecordAndFold();
    void nameHoldingBreaksStaysOneLineThroughRecordAndFold();

    void keptResultIsARecordBeforeEnterReturns();
    void startShowsTheFileWithTheRecordsBesideIt();
    void clearingTakesEveryEntryTheListShowed_data();
    void clearingTakesEveryEntryTheListShowed();
    void loadAfterTheFileWentShowsNothingOfIt();

    void unreadableFileIsKeptWhileResultsWaitBesideIt_data();
    void unreadableFileIsKeptWhileResultsWaitBesideIt();
    void closeWithoutLoadKeepsTheTable();
    void fileUnderARegularFileCannotBeSaved();
    void readOnlyFolderKeepsTheResultInMemoryUntilTheClose();
    void foldFailingMidWriteKeepsOldFileAndTheRecord();

private:
    // Created by init and removed by cleanup; FilePath may be called only between the two.
    std::unique_ptr<QTemporaryDir> dir_;
    QString FilePath(const QString& name = QStringLiteral("zanto3d.ini")) const
    {
        return dir_->filePath(name);
    }
};

void SettingsFileTest::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
}

void SettingsFileTest::cleanup()
{
    // A test that stopped early may have left modes behind that keep the directory from
    // being removed.
    SetMode(dir_->path(), 0700);
    // The directory's mode has to be restored first, because listing and changing its files needs
    // access to the directory.
    for (const QString& name : QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden))
        SetMode(FilePath(name), 0600);
    dir_.reset();
}

void SettingsFileTest::namesFileAfterExecutable_data()
{
    QTest::addColumn<QString>("executable");
    QTest::addColumn<QString>("expected");

    QTest::newRow("no extension") << "/opt/zanto/zanto3d" << "/opt/zanto/zanto3d.ini";
    QTest::newRow("extension replaced") << "/opt/zanto/zanto3d.exe" << "/opt/zanto/zanto3d.ini";
    QTest::newRow("only the last dot") << "/opt/z/zanto.3d.bin" << "/opt/z/zanto.3d.ini";
    QTest::newRow("a program named like its file") << "/opt/z/zanto3d.ini" << "/opt/z/zanto3d.ini.ini";
    QTest::newRow("dot in a directory only") << "/opt/zanto.d/zanto3d"
                                             << "/opt/zanto.d/zanto3d.ini";
    QTest::newRow("name ending in a dot") << "/opt/z/zanto." << "/opt/z/zanto.ini";
    QTest::newRow("relative") << "zanto3d" << "zanto3d.ini";
}

void SettingsFileTest::namesFileAfterExecutable()
{
    QFETCH(QString, executable);
    QFETCH(QString, expected);
    QCOMPARE(zanto::SettingsFileName(executable), expected);
}

void SettingsFileTest::mapsWindows1252_data()
{
    QTest::addColumn<QByteArray>("byte");
    QTest::addColumn<QString>("character");

    QTest::newRow("ASCII") << QByteArray("A") << QStringLiteral("A");
    QTest::newRow("euro sign") << QByteArray("\x80") << QStringLiteral("\u20AC");
    QTest::newRow("a umlaut") << QByteArray("\xE4") << QStringLiteral("\u00E4");
    QTest::newRow("A umlaut") << QByteArray("\xC4") << QStringLiteral("\u00C4");
    QTest::newRow("o umlaut") << QByteArray("\xF6") << QStringLiteral("\u00F6");
    QTest::newRow("U umlaut") << QByteArray("\xDC") << QStringLiteral("\u00DC");
    QTest::newRow("sharp s") << QByteArray("\xDF") << QStringLiteral("\u00DF");
    QTest::newRow("low quote") << QByteArray("\x84") << QStringLiteral("\u201E");
    QTest::newRow("S caron") << QByteArray("\x8A") << QStringLiteral("\u0160");
    QTest::newRow("trade mark") << QByteArray("\x99") << QStringLiteral("\u2122");
    QTest::newRow("Y diaeresis") << QByteArray("\x9F") << QStringLiteral("\u0178");
    // The code page has no character for these five bytes. They decode to the control character of
    // the same number, so that a file containing them can be written back unchanged.
    QTest::newRow("undefined 81") << QByteArray("\x81") << QStringLiteral("\u0081");
    QTest::newRow("undefined 8D") << QByteArray("\x8D") << QStringLiteral("\u008D");
    QTest::newRow("undefined 8F") << QByteArray("\x8F") << QStringLiteral("\u008F");
    QTest::newRow("undefined 90") << QByteArray("\x90") << QStringLiteral("\u0090");
    QTest::newRow("undefined 9D") << QByteArray("\x9D") << QStringLiteral("\u009D");
    QTest::newRow("no-break space") << QByteArray("\xA0") << QStringLiteral("\u00A0");
    QTest::newRow("y diaeresis") << QByteArray("\xFF") << QStringLiteral("\u00FF");
}

void SettingsFileTest::mapsWindows1252()
{
    QFETCH(QByteArray, byte);
    QFETCH(QString, character);
    // Each row is checked in both directions, so a row may hold only a character that encodes back
    // to the very same byte.
    QCOMPARE(zanto::DecodeWindows1252(byte), character);
    QCOMPARE(zanto::EncodeWindows1252(character), byte);
}

void SettingsFileTest::everyByteSurvivesDecodeAndEncode()
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(static_cast<char>(b));
    const QString text = zanto::DecodeWindows1252(all);
    // One character per byte, the zero byte included: decoding neither stops at it nor merges
    // anything.
    QCOMPARE(text.size(), 256);
    QCOMPARE(zanto::EncodeWindows1252(text), all);
}

void SettingsFileTest::writesQuestionMarkForWhatCodePageLacks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("CJK") << QStringLiteral("a\u6F22b") << QByteArray("a?b");
    QTest::newRow("beyond 16 bits is one character") << QStringLiteral("a\U0001F600b")
                                                     << QByteArray("a?b");
    // Byte 0x80 decodes to the euro sign, so U+0080 has no byte of its own, unlike U+0081, which
    // encodes to 0x81.
    QTest::newRow("control 80 has no byte") << QStringLiteral("\u0080") << QByteArray("?");
    QTest::newRow("A macron") << QStringLiteral("\u0100") << QByteArray("?");
    // A high surrogate without its partner becomes '?' by itself; the 'x' after it must not be
    // swallowed as the missing half.
    QTest::newRow("lone surrogate") << QString(QChar(0xD800)) + u'x' << QByteArray("?x");
    QTest::newRow("mixed") << QStringLiteral("\u20AC\u0142\u00E4") << QByteArray("\x80?\xE4");
}

void SettingsFileTest::writesQuestionMarkForWhatCodePageLacks()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(zanto::EncodeWindows1252(text), bytes);
}

// CR LF, LF and CR each end a line, and CR LF counts once. A break at the very end opens no
// further line, which is why "a" and "a\r\n" both give one line.
void SettingsFileTest::splitsLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("empty") << "" << QStringList{};
    QTest::newRow("one line without break") << "a" << QStringList{"a"};
    QTest::newRow("CR LF") << "a\r\nb\r\n" << QStringList{"a", "b"};
    QTest::newRow("LF only") << "a\nb\n" << QStringList{"a", "b"};
    QTest::newRow("CR only") << "a\rb\r" << QStringList{"a", "b"};
    QTest::newRow("last line without break") << "a\r\nb" << QStringList{"a", "b"};
    QTest::newRow("empty line kept") << "a\r\n\r\nb" << QStringList{"a", "", "b"};
    QTest::newRow("only a break") << "\r\n" << QStringList{""};
    QTest::newRow("empty last line") << "a\r\n\r\n" << QStringList{"a", ""};
    // Only CR followed by LF forms a pair. In the order LF, CR they are two breaks with an empty
    // line between them.
    QTest::newRow("LF then CR is two breaks") << "a\n\rb" << QStringList{"a", "", "b"};
    QTest::newRow("CR before CR LF") << "a\r\r\nb" << QStringList{"a", "", "b"};
    // QStringLiteral keeps the zero character and what follows; a plain string literal converted
    // to QString would end there and the row would test nothing.
    QTest::newRow("NUL ends the text")
        << QStringLiteral("a=1\r\nb=2\0c=3\r\n") << QStringList{"a=1", "b=2"};
    QTest::newRow("NUL first") << QStringLiteral("\0a=1") << QStringList{};
}

void SettingsFileTest::splitsLines()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    QCOMPARE(zanto::SplitSettingsLines(text), lines);
}

// Each of the 65536 UTF-16 units alone, against the code page's own rule: the byte of the
// same number up to 0x7F and from 0xA0 to 0xFF, the byte whose character it is in 0x80 to
// 0x9F, else '?' (a lone surrogate included).
void SettingsFileTest::everyUnitEncodesAsTheCodePageSays()
{
    QByteArray allBytes(32, '\0');
    for (int i = 0; i < 32; ++i)
        allBytes[i] = static_cast<char>(0x80 + i);
    // The expected values for 0x80 to 0x9F come from the decoder, so this test shows that encoding
    // reverses it. The fixed rows of mapsWindows1252_data tie the decoder to real characters.
    const QString highBlock = zanto::DecodeWindows1252(allBytes);
    // An int is needed here, since a 16-bit counter would wrap to 0 after 0xFFFF and the loop
    // would not end.
    for (int u = 0; u <= 0xFFFF; ++u) {
        char expected = '?';
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
            expected = static_cast<char>(u);
        else if (const qsizetype at = highBlock.indexOf(QChar(static_cast<char16_t>(u))); at >= 0)
            expected = static_cast<char>(0x80 + at);
        const QByteArray encoded = zanto::EncodeWindows1252(QString(QChar(static_cast<char16_t>(u))));
        if (encoded != QByteArray(1, expected))
            QFAIL(qPrintable(QStringLiteral("U+%1").arg(u, 4, 16, QLatin1Char('0'))));
    }
}

void SettingsFileTest::runWithoutFileOrEntryWritesExactlyTheFourSettings()
{
    SettingsStore store(FilePath());
    QCOMPARE(store.Load(), LoadResult::Missing);
    QVERIFY(store.List().Lines().isEmpty());
    const zanto::GameSettings start = FromList(store.List());
    store.Started(start);
    QCOMPARE(store.Save(start), SaveResult::Folded);
    QCOMPARE(ReadBytes(FilePath()), PlainSettings);
    QCOMPARE(Entries(dir_->path()), FoldedFolder());
    QCOMPARE(store.List().Lines(), FileList(FilePath()).Lines());
}

void SettingsFileTest::runWritesTheFileBackNormalised_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QByteArray>("saved");

    QTest::newRow("LF only") << QByteArray("P1Align=3\nFieldCount=5\nDeep=12\n[x]\nSpeed=300\n")
                             << QStringList{"P1Align=3", "FieldCount=5", "Deep=12", "[x]", "Speed=300"}
                             << QByteArray("P1Align=3\r\nFieldCount=5\r\nDeep=12\r\n[x]\r\nSpeed=300\r\n");
    QTest::newRow("CR only") << QByteArray("P1Align=3\rFieldCount=5\rDeep=12\r[x]\rSpeed=300\r")
                             << QStringList{"P1Align=3", "FieldCount=5", "Deep=12", "[x]", "Speed=300"}
                             << QByteArray("P1Align=3\r\nFieldCount=5\r\nDeep=12\r\n[x]\r\nSpeed=300\r\n");
    QTest::newRow("mixed breaks, empty lines")
        << QByteArray("a\r\n\nb\r\rc") << QStringList{"a", "", "b", "", "c"}
        << QByteArray("a\r\n\r\nb\r\n\r\nc\r\n") + PlainSettings;
    QTest::newRow("last line without break, settings missing are appended in order")
        << QByteArray("Deep=12\r\nSpeed=300") << QStringList{"Deep=12", "Speed=300"}
        << QByteArray("Deep=12\r\nSpeed=300\r\nP1Align=3\r\nFieldCount=5\r\n");
    static const char withNul[] = "Deep=12\r\nSpe\0ed=300\r\nFieldCount=9\r\n";
    QTest::newRow("NUL ends the text; the rest is dropped")
        << QByteArray(withNul, sizeof withNul - 1) << QStringList{"Deep=12", "Spe"}
        << QByteArray("Deep=12\r\nSpe\r\nP1Align=3\r\nFieldCount=5\r\nSpeed=1000\r\n");
    QTest::newRow("empty file") << QByteArray() << QStringList{} << PlainSettings;
}

void SettingsFileTest::runWritesTheFileBackNormalised()
{
    QFETCH(QByteArray, stored);
    QFETCH(QStringList, lines);
    QFETCH(QByteArray, saved);

    QVERIFY(WriteBytes(FilePath(), stored));
    SettingsStore store(FilePath());
    QCOMPARE(store.Load(), LoadResult::Loaded);
    QCOMPARE(store.List().Lines(), lines);
    const zanto::GameSettings start = FromList(store.List());
    store.Started(start);
    QCOMPARE(store.Save(start), SaveResult::Folded);
    QCOMPARE(ReadBytes(FilePath()), saved);
}

void SettingsFileTest::keepsForeignLinesAndKeyPlaces()
{
    QVERIFY(WriteBytes(FilePath(), "; Kommentar\r\nfieldcount=9\r\nslScore1=50\r\n"
                                   "FieldCount = 7\r\nUnknown=x\r\n"));
    SettingsStore store(FilePath());
    QCOMPARE(store.Load(), LoadResult::Loaded);
    QCOMPARE(store.List().ReadInteger("FieldCount", 5), 9);
    store.Started({3, 9, 10, 1000});
    QCOMPARE(store.Save({3, 9, 10, 1000}), SaveResult::Folded);
    QCOMPARE(ReadBytes(FilePath()),
             QByteArray("; Kommentar\r\nFieldCount=9\r\nslScore1=50\r\nFieldCount = 7\r\n"
                        "Unknown=x\r\nP1Align=3\r\nDeep=10\r\nSpeed=1000\r\n"));
}

void SettingsFileTest::nonAsciiBytesRoundTripThroughRecordAndFold()
{
    const QByteArray old("slScore1=900\r\nslName1=J\xFCrgen \x80\r\nslScore2=800\r\nslName2=\x81\x8D\x8F\x90\x9D\r\n");
    QVERIFY(WriteBytes(FilePath(), old));
    SettingsStore store(FilePath());
    QCOMPARE(store.Load(), LoadResult::Loaded);
    QCOMPARE(store.List().ReadString("slName1"), QStringLiteral("J\u00FCrgen \u20AC"));
    QCOMPARE(store.List().ReadString("slName2"), QStringLiteral("\u0081\u008D\u008F\u0090\u009D"));
    store.Started(Plain);

    QVERIFY(Enter(store, 10, QStringLiteral("\u00C4rger \u00DF\u00F6\u00E4\u20AC")));
    // The record is in the file's code page too.
    const QStringList records = RecordNames(FilePath());
    QCOMPARE(records.size(), 1);
    QVERIFY(ReadBytes(FilePath(records[0])).contains("slName1=\xC4rger \xDF\xF6\xE4\x80\r\n"));

    QCOMPARE(store.Save(Plain), SaveResult::Folded);
    QCOMPARE(ReadBytes(FilePath()), old + "slScore3=10\r\nslName3=\xC4rger \xDF\xF6\xE4\x80\r\nslTime3=00:00:10\r\n"
                                          "slLevel3=2\r\n" + PlainSettings);
}

void SettingsFileTest::nameHoldingBreaksStaysOneLineThroughRecordAndFold()
{
    QVERIFY(WriteBytes(FilePath(), "FieldCount=5\r\n"));
    SettingsStore store(FilePath());
    QCOMPARE(store.Load(), LoadResult::Loaded);
    store.Started(Plain);
    // Each break would otherwise start a line of its own, in the record and in the file.
    const QString name = QStringLiteral("Eve\r\nFieldCount=19\nslScore2=99999\rZanto3dRecord=Cleared") + QChar(u'\0')
        + QStringLiteral("Deep=3");
    QVERIFY(Enter(store, 5, name));
    const QStringList records = RecordNames(FilePath());
    QCOMPARE(records.size(), 1);
    const std::optional<Change> record = ReadRecord(dir_->path(), records[0]);
    QVERIFY(record.has_value());
    QCOMPARE(record->What, Change::Kind::Entered);

    QCOMPARE(store.Save(Plain), SaveResult::Folded);
    const Settings file = FileList(FilePath());
    QCOMPARE(file.Lines(), (QStringList{"FieldCount=5", "slScore1=5",
                                        "slName1=Eve  FieldCount=19 slScore2=99999 Zanto3dRecord=Cleared Deep=3",
                                        "slTime1=00:00:10", "slLevel1=2", "P1Align=3", "Deep=10", "Speed=1000"}));
    QCOMPARE(store.List().Lines(), file.Lines());
}

// The entry is written, synced and named before the list shows it, so a kill right after the
// entry loses nothing; the same holds for a clearing. Nothing is kept while the prompt is open.
void SettingsFileTest::keptResultIsARecordBeforeEnterReturns()
{
    const QByteArray old("slScore1=900\r\nslName1=Anna\r\nslTime1=00:09:00\r\nslLevel1=3\r\n");
    QVERIFY(WriteBytes(FilePath(), old));
    SettingsStore store(FilePath());
    QCOMPARE(store.Load(), LoadResult::Loaded);
    store.Started(Plain);

    QStringList whilePromptOpen{"<not asked>"};
    ScriptedPrompt prompt(QStringLiteral("Bert"), [&] { whilePromptOpen = Entries(dir_->path()); });
    QVERIFY(store.Enter({950, 4, QStringLiteral("00:12:00")}, prompt));
    QCOMPARE(whilePromptOpen, QStringList{"zanto3d.ini"});
    QCOMPARE(store.NewRank(), 1);

    QStringList records = RecordNames(FilePath());
    QCOMPARE(records.size(), 1);
    QCOMPARE(Entries(dir_->path()), (QStringList{records[0], "zanto3d.ini"}));
    struct stat info = {};
    QVERIFY(::stat(zanto::test::Native(FilePath(records[0])).constData(), &info) == 0);
    QCOMPARE(info.st_mode & 07777, mode_t(0600));
    const std::optional<Change> entry = ReadRecord(dir_->path(), records[0]);
    QVERIFY(entry.has_value());
    QCOMPARE(entry->What, Change::Kind::Entered);
    QCOMPARE(entry->Score, 950);
    QCOMPARE(entry->Entry, zanto::TableEntry({"950", "Bert", "00:12:00", "4"}));
    QCOMPARE(ReadBytes(FilePath()), old);

    store.Clear();
    records = RecordNames(FilePath());
    QCOMPARE(records.size(), 2);
    const std::optional<Change> clearing = ReadRecord(dir_->path(), records[1]);
    QVERIFY(clearing.has_value());
    QCOMPARE(clearing->What, Change::Kind::Cleared);
    QCOMPARE(clearing->Seen, (std::vector<zanto::TableEntry>{{"950", "Bert", "00:12:00", "4"},
                                                             {"900", "Anna", "00:09:00", "3"}}));
    // The two records on the file as loaded make the list this run shows.
    Settings replayed;
    zanto::ParseSettings(replayed, old);
    zanto::ApplyChange(replayed, *entry);
    zanto::ApplyChange(replayed, *clearing);
    QCOMPARE(replayed.Lines(), store.List().Lines());
    QCOMPARE(ReadBytes(FilePath()), old);
}

// A start reads the file and every record beside it, and writes nothing: the file alone is
// what the last fold left.
void SettingsFileTest::startShowsTheFileWithTheRecordsBesideIt()
{
    QVERIFY(WriteBytes(FilePath(), "Deep=12\r\nslScore1=900\r\nslName1=Anna\r\n"));
    SettingsStore first(FilePath());
    QCOMPARE(first.Load(), LoadResult::Loaded);
    first.Started(FromList(first.List()));

    struct Step {
        const char* What;
        std::function<void()> Do;
        QStringList Shown;
    };
    const std::vector<Step> steps{
        {"nothing kept yet", [] {}, {"Anna:900"}},
        {"an entry below", [&] { Enter(first, 500, QStringLiteral("Bert")); }, {"Anna:900", "Bert:500"}},
        {"an entry on top", [&] { Enter(first, 950, QStringLiteral("Cara")); }, {"Cara:950", "Anna:900", "Bert:500"}},
        {"a clearing", [&] { first.Clear(); }, {}},
        {"an entry after the clearing", [&] { Enter(first, 10, QStringLiteral("Dora")); }, {"Dora:10"}},
    };
    for (const Step& step : steps) {
        step.Do();
        const QStringList before = Entries(dir_->path());
        SettingsStore start(FilePath());
        QCOMPARE(start.Load(), LoadResult::Loaded);
        QVERIFY2(TableRows(start.List()) == step.Shown, step.What);
        QVERIFY2(start.List().ReadInteger(QStringLiteral("Deep"), 10) == 12, step.What);
        QVERIFY2(start.NewRank() == -1, step.What);
        QVERIFY2(Entries(dir_->path()) == before, step.What);
        QVERIFY2(FileRows(FilePath()) == QStringList{"Anna:900"}, step.What);
    }
    QCOMPARE(first.Save(FromList(first.List())), SaveResult::Folded);
    QCOMPARE(FileRows(FilePath()), QStringList{"Dora:10"});
    QCOMPARE(TableRows(FilePath()), QStringList{"Dora:10"});
    QCOMPARE(Entries(dir_->path()), FoldedFolder());
}

void SettingsFileTest::clearingTakesEveryEntryTheListShowed_data()
{
    QTest::addColumn<QByteArray>("table");
    const QByteArray anna("slScore1=900\r\nslName1=Anna\r\nslTime1=00:09:00\r\nslLevel1=3\r\n");
    const QByteArray twin("slScore2=900\r\nslName2=Anna\r\nslTime2=00:09:00\r\nslLevel2=3\r\n");
    QTest::newRow("one entry") << anna;
    QTest::newRow("two alike in all four texts") << anna + twin;
    QTest::newRow("a gap, a score that is no number")
        << anna + "slScore3=abc\r\nslName3=Cara\r\nslScore5=7\r\nslTime5=00:00:01\r\n";
    // Longer than the prompt allows, as a hand-edited or an old file may hold.
    QTest::newRow("a name of 300 characters") << anna + "slScore2=800\r\nslName2=" + QByteArray(300, 'n') + "\r\n";
    QTest::newRow("a time of 300 characters") << anna + "slScore2=800\r\nslTime2=" + QByteArray(300, 't') + "\r\n";
}

// A clearing's record names what the list showed; the fold takes exactly that, so an entry the
// list showed never comes back.
void SettingsFileTest::clearingTakesEveryEntryTheListShowed()
{
    QFETCH(QByteArray, table);
    QVERIFY(WriteBytes(FilePath(), "Deep=12\r\n" + table));
    SettingsStore store(FilePath());
    QCOMPARE(store.Load(), LoadResult::Loaded);
    QVERIFY(!TableRows(store.List()).isEmpty());
    store.Started(FromList(store.List()));
    store.Clear();
    QCOMPARE(TableRows(store.List()), QStringList{});
    QCOMPARE(TableRows(FilePath()), QStringList{});
    QCOMPARE(store.Save(FromList(store.List())), SaveResult::Folded);
    QCOMPARE(ReadBytes(FilePath()), QByteArray("Deep=12\r\nP1Align=3\r\nFieldCount=5\r\nSpeed=1000\r\n"));
}

void SettingsFileTest::loadAfterTheFileWentShowsNothingOfIt()
{
    QVERIFY(WriteBytes(FilePath(), "Deep=12\r\nslScore1=900\r\nslName1=Anna\r\n"));
    SettingsStore store(FilePath());
    QCOMPARE(store.Load(), LoadResult::Loaded);
    QCOMPARE(store.List().Lines().size(), 3);
    QVERIFY(QFile::remove(FilePath()));
    QCOMPARE(store.Load(), LoadResult::Missing);
    QVERIFY(store.List().Lines().isEmpty());
}

void SettingsFileTest::unreadableFileIsKeptWhileResultsWaitBesideIt_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("mode");

    QTest::newRow("a folder in its place") << "folder" << 0700;
    QTest::newRow("no permissions") << "file" << 0000;
    QTest::newRow("write only") << "file" << 0222;
}

// A file that is there but cannot be read holds what this run never saw: it is never replaced.
// The run's results are records all the same, shown by every start and folded once the file
// can be read again.
void SettingsFileTest::unreadableFileIsKeptWhileResultsWaitBesideIt()
{
    QFETCH(QString, kind);
    QFETCH(int, mode);

    const QByteArray old("slScore1=900\r\nslName1=Anna\r\n");
    const bool folder = kind == QLatin1String("folder");
    if (folder) {
        QVERIFY(QDir(dir_->path()).mkdir("zanto3d.ini"));
        QVERIFY(WriteBytes(FilePath("zanto3d.ini/inside"), "x"));
    } else {
        QVERIFY(WriteBytes(FilePath(), old));
        QVERIFY(GiveToOrdinaryUser(FilePath()));
        QVERIFY(SetMode(FilePath(), static_cast<mode_t>(mode)));
    }
    // The folder is the user's, so nothing but the store's refusal protects the file.
    QVERIFY(GiveToOrdinaryUser(dir_->path()));

    LoadResult loaded = LoadResult::Loaded;
    QStringList linesSeen{"<not loaded>"};
    SaveResult saved = SaveResult::Folded;
    QByteArray said;
    QStringList shownBeside;
    {
        const OrdinaryUser user;
        if (!user.Active())
            QSKIP("cannot act as an ordinary user");
        StderrCapture errors;
        SettingsStore store(FilePath());
        loaded = store.Load();
        linesSeen = store.List().Lines();
        store.Started(Plain);
        Enter(store, 100, QStringLiteral("Neu"));
        saved = store.Save(Plain);
        said = errors.Text();
        shownBeside = TableRows(FilePath());
    }
    QCOMPARE(loaded, LoadResult::Unreadable);
    QCOMPARE(linesSeen, QStringList{});
    QCOMPARE(saved, SaveResult::Waiting);
    QVERIFY2(said.contains("die Datei bleibt, wie sie ist"), said.constData());
    QVERIFY2(!said.contains("noch nicht gespeichert"), said.constData());
    QCOMPARE(RecordNames(FilePath()).size(), 1);
    QCOMPARE(shownBeside, QStringList{"Neu:100"});
    if (folder) {
        QVERIFY(QFileInfo(FilePath()).isDir());
        QCOMPARE(ReadBytes(FilePath("zanto3d.ini/inside")), QByteArray("x"));
        QVERIFY(QFile::remove(FilePath("zanto3d.ini/inside")));
        QVERIFY(QDir(dir_->path()).rmdir("zanto3d.ini"));
    } else {
        QVERIFY(SetMode(FilePath(), 0644));
        QCOMPARE(ReadBytes(FilePath()), old);
    }

    // Once it can be read, the next run shows the file with the result and folds it in once.
    SaveResult refolded = SaveResult::Failed;
    {
        const OrdinaryUser user;
        SettingsStore store(FilePath());
        refolded = RunWithoutGame(store);
    }
    QCOMPARE(refolded, SaveResult::Folded);
    QCOMPARE(FileRows(FilePath()), folder ? QStringList{"Neu:100"} : QStringList({"Anna:900", "Neu:100"}));
    QCOMPARE(Entries(dir_->path()), FoldedFolder());
}

// The fold starts from the file as it is on the disk, never from a list this run did not load.
void SettingsFileTest::closeWithoutLoadKeepsTheTable()
{
    QVERIFY(WriteBytes(FilePath(), "slScore1=900\r\nslName1=Anna\r\nDeep=12\r\n"));
    SettingsStore store(FilePath());
    QCOMPARE(store.Save({3, 5, 12, 1000}), SaveResult::Folded);
    QCOMPARE(ReadBytes(FilePath()), QByteArray("slScore1=900\r\nslName1=Anna\r\nDeep=12\r\nP1Align=3\r\n"
                                               "FieldCount=5\r\nSpeed=1000\r\n"));
}

void SettingsFileTest::fileUnderARegularFileCannotBeSaved()
{
    // A regular file where the folder should be: no user, root included, can create it.
    QVERIFY(WriteBytes(FilePath("notadir"), "keep"));
    const QString fileName = FilePath("notadir/zanto3d.ini");

    SettingsStore store(fileName);
    QCOMPARE(store.Load(), LoadResult::Missing);
    store.Started(Plain);
    StderrCapture errors;
    QVERIFY(Enter(store, 100, QStringLiteral("Neu")));
    QCOMPARE(TableRows(store.List()), QStringList{"Neu:100"});
    QCOMPARE(store.Save(Plain), SaveResult::Failed);
    const QByteArray said = errors.Text();
    QVERIFY2(said.contains("noch nicht gespeichert") && said.contains("nicht gespeichert:"), said.constData());
    QCOMPARE(ReadBytes(FilePath("notadir")), QByteArray("keep"));
    QCOMPARE(Entries(dir_->path()), QStringList{"notadir"});
}

// Where no record can be made the result stays in memory, said so, and the close tries again:
// once the folder can be written it gets there.
void SettingsFileTest::readOnlyFolderKeepsTheResultInMemoryUntilTheClose()
{
    // The old file itself is writable: a save that wrote it in place would succeed here.
    const QByteArray old("Deep=12\r\nslScore1=900\r\nslName1=Anna\r\n");
    QVERIFY(WriteBytes(FilePath(), old));
    QVERIFY(SetMode(FilePath(), 0666));
    QVERIFY(GiveToOrdinaryUser(FilePath()));
    QVERIFY(GiveToOrdinaryUser(dir_->path()));
    QVERIFY(SetMode(dir_->path(), 0555));

    SaveResult saved = SaveResult::Folded;
    SaveResult savedOnceWritable = SaveResult::Failed;
    QByteArray said;
    {
        const OrdinaryUser user;
        if (!user.Active())
            QSKIP("cannot act as an ordinary user");
        SettingsStore store(FilePath());
        QCOMPARE(store.Load(), LoadResult::Loaded);
        store.Started(FromList(store.List()));
        StderrCapture errors;
        Enter(store, 950, QStringLiteral("Bert"));
        QCOMPARE(TableRows(store.List()), (QStringList{"Bert:950", "Anna:900"}));
        saved = store.Save(FromList(store.List()));
        said = errors.Text();
        QCOMPARE(ReadBytes(FilePath()), old);
        QCOMPARE(Entries(dir_->path()), QStringList{"zanto3d.ini"});

        // The folder's mode was what stopped it.
        QVERIFY(SetMode(dir_->path(), 0755));
        savedOnceWritable = store.Save(FromList(store.List()));
    }
    QCOMPARE(saved, SaveResult::Failed);
    QVERIFY2(said.contains("noch nicht gespeichert"), said.constData());
    QCOMPARE(savedOnceWritable, SaveResult::Folded);
    QCOMPARE(FileRows(FilePath()), (QStringList{"Bert:950", "Anna:900"}));
    QCOMPARE(Entries(dir_->path()), FoldedFolder());
}

// The new table cannot be written whole: the old file stays as it was, the result waits beside
// it as its record, and the next close takes it in.
void SettingsFileTest::foldFailingMidWriteKeepsOldFileAndTheRecord()
{
    QByteArray old("Deep=12\r\nslScore1=900\r\nslName1=Anna\r\n");
    for (int i = 0; i < 300; ++i)
        old += "slNote" + QByteArray::number(i) + '=' + QByteArray(40, 'x') + "\r\n";
    QVERIFY(WriteBytes(FilePath(), old));

    SettingsStore store(FilePath());
    QCOMPARE(store.Load(), LoadResult::Loaded);
    store.Started(FromList(store.List()));
    QVERIFY(Enter(store, 950, QStringLiteral("Bert")));

    SaveResult saved = SaveResult::Folded;
    {
        // The table grows by the entry and the settings: it no longer fits.
        const FileSizeLimit limit(static_cast<rlim_t>(old.size()) + 16);
        QVERIFY(limit.Active());
        saved = store.Save(FromList(store.List()));
    }
    QCOMPARE(saved, SaveResult::Waiting);
    QCOMPARE(ReadBytes(FilePath()), old);
    const QStringList records = RecordNames(FilePath());
    QCOMPARE(records.size(), 1);
    QCOMPARE(Entries(dir_->path()), (QStringList{records[0], "zanto3d.ini", "zanto3d.ini.lock"}));
    QCOMPARE(TableRows(FilePath()), (QStringList{"Bert:950", "Anna:900"}));

    // The same close without the limit goes through, so the limit was what stopped it.
    QCOMPARE(store.Save(FromList(store.List())), SaveResult::Folded);
    QVERIFY(ReadBytes(FilePath()).size() > old.size() + 16);
    QCOMPARE(FileRows(FilePath()), (QStringList{"Bert:950", "Anna:900"}));
    QCOMPARE(Entries(dir_->path()), FoldedFolder());
}

// The moc include below belongs to the test class in this source file; without it the slots'
// generated code would be absent from the link.
QTEST_GUILESS_MAIN(SettingsFileTest)
#include "tst_settings_file.moc"
