#include "FileBytes.h"
#include "ScoreBook.h"
#include "Settings.h"
#include "SettingsFile.h"
#include "SettingsText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstdlib>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using zanto::LoadResult;
using zanto::Settings;

using zanto::test::ReadBytes;
using zanto::test::WriteBytes;

namespace {

// Unix mode bits, set directly. Group bits always equal the others' bits here: root keeps its
// supplementary groups when OrdinaryUser drops it, so group bits must grant no more.
bool SetMode(const QString& path, mode_t mode)
{
    return chmod(QFile::encodeName(path).constData(), mode) == 0;
}

// The save keeps a file's owner, so a file that OrdinaryUser is to replace must be its own.
bool GiveToOrdinaryUser(const QString& path)
{
    if (geteuid() != 0)
        return true;
    return chown(QFile::encodeName(path).constData(), 65534, 65534) == 0;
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
        if (setegid(Nobody) != 0)
            return;
        if (seteuid(Nobody) != 0) {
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
    static constexpr uid_t Nobody = 65534;

    // A test process stuck as "nobody" would make every later result meaningless.
    static void Restore(int result)
    {
        if (result != 0)
            std::abort();
    }

    bool dropped_ = false;
    bool active_ = false;
};

// Lowers the soft limit on the size of any file this process writes, as a full disk would,
// for as long as it lives. Writes beyond it fail instead of raising SIGXFSZ.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &old_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = old_;
        lowered.rlim_cur = bytes;
        active_ = setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool Active() const { return active_; }

private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
    bool active_ = false;
};

} // namespace

Q_DECLARE_METATYPE(LoadResult)

class SettingsFileTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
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

    void firstRunWritesExactlyFourLines();
    void loadAndSaveNormaliseTheFile_data();
    void loadAndSaveNormaliseTheFile();
    void keepsForeignLinesAndKeyPlaces();
    void nonAsciiBytesRoundTrip();
    void lineHoldingBreakIsWrittenAsOneLine();

    void missingFileLeavesEmptyList();
    void directoryInPlaceOfFileIsUnreadableAndKept();
    void fileWithoutReadPermissionIsUnreadableAndKept_data();
    void fileWithoutReadPermissionIsUnreadableAndKept();
    void saveRefusedBeforeLoad();
    void decidesWhetherToSave_data();
    void decidesWhetherToSave();

    void saveUnderRegularFileFailsSilently();
    void saveInReadOnlyDirectoryKeepsOldFile();
    void saveFailingMidWriteKeepsOldFile();

private:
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
    QCOMPARE(zanto::DecodeWindows1252(byte), character);
    QCOMPARE(zanto::EncodeWindows1252(character), byte);
}

void SettingsFileTest::everyByteSurvivesDecodeAndEncode()
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(static_cast<char>(b));
    const QString text = zanto::DecodeWindows1252(all);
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
    QTest::newRow("control 80 has no byte") << QStringLiteral("\u0080") << QByteArray("?");
    QTest::newRow("A macron") << QStringLiteral("\u0100") << QByteArray("?");
    QTest::newRow("lone surrogate") << QString(QChar(0xD800)) + u'x' << QByteArray("?x");
    QTest::newRow("mixed") << QStringLiteral("\u20AC\u0142\u00E4") << QByteArray("\x80?\xE4");
}

void SettingsFileTest::writesQuestionMarkForWhatCodePageLacks()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(zanto::EncodeWindows1252(text), bytes);
}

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
    QTest::newRow("LF then CR is two breaks") << "a\n\rb" << QStringList{"a", "", "b"};
    QTest::newRow("CR before CR LF") << "a\r\r\nb" << QStringList{"a", "", "b"};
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
    const QString highBlock = zanto::DecodeWindows1252(allBytes);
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

void SettingsFileTest::firstRunWritesExactlyFourLines()
{
    zanto::ScoreBook book(FilePath());
    QCOMPARE(book.Load(), LoadResult::Missing);
    const Settings& settings = book.List();
    QVERIFY(book.Save({settings.ReadInteger("P1Align", 3), settings.ReadInteger("FieldCount", 5),
                       settings.ReadInteger("Deep", 10), settings.ReadInteger("Speed", 1000)}));
    QCOMPARE(ReadBytes(FilePath()), QByteArray("P1Align=3\r\nFieldCount=5\r\nDeep=10\r\nSpeed=1000\r\n"));
}

void SettingsFileTest::loadAndSaveNormaliseTheFile_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QByteArray>("saved");

    QTest::newRow("LF only") << QByteArray("Deep=12\n[x]\nSpeed=300\n")
                             << QStringList{"Deep=12", "[x]", "Speed=300"}
                             << QByteArray("Deep=12\r\n[x]\r\nSpeed=300\r\n");
    QTest::newRow("CR only") << QByteArray("Deep=12\r[x]\rSpeed=300\r")
                             << QStringList{"Deep=12", "[x]", "Speed=300"}
                             << QByteArray("Deep=12\r\n[x]\r\nSpeed=300\r\n");
    QTest::newRow("mixed breaks, empty lines")
        << QByteArray("a\r\n\nb\r\rc") << QStringList{"a", "", "b", "", "c"}
        << QByteArray("a\r\n\r\nb\r\n\r\nc\r\n");
    QTest::newRow("last line without break") << QByteArray("Deep=12\r\nSpeed=300")
                                             << QStringList{"Deep=12", "Speed=300"}
                                             << QByteArray("Deep=12\r\nSpeed=300\r\n");
    static const char withNul[] = "Deep=12\r\nSpe\0ed=300\r\nFieldCount=9\r\n";
    QTest::newRow("NUL ends the text; the rest is dropped")
        << QByteArray(withNul, sizeof withNul - 1)
        << QStringList{"Deep=12", "Spe"} << QByteArray("Deep=12\r\nSpe\r\n");
    QTest::newRow("empty file") << QByteArray() << QStringList{} << QByteArray();
}

void SettingsFileTest::loadAndSaveNormaliseTheFile()
{
    QFETCH(QByteArray, stored);
    QFETCH(QStringList, lines);
    QFETCH(QByteArray, saved);

    QVERIFY(WriteBytes(FilePath(), stored));
    Settings settings;
    QCOMPARE(zanto::LoadSettingsFile(settings, FilePath()), LoadResult::Loaded);
    QCOMPARE(settings.Lines(), lines);
    QVERIFY(zanto::SaveSettingsFile(settings, FilePath()));
    QCOMPARE(ReadBytes(FilePath()), saved);
}

void SettingsFileTest::keepsForeignLinesAndKeyPlaces()
{
    QVERIFY(WriteBytes(FilePath(), "; Kommentar\r\nfieldcount=9\r\nslScore1=50\r\n"
                                   "FieldCount = 7\r\nUnknown=x\r\n"));
    zanto::ScoreBook book(FilePath());
    QCOMPARE(book.Load(), LoadResult::Loaded);
    QCOMPARE(book.List().ReadInteger("FieldCount", 5), 9);
    QVERIFY(book.Save({3, 9, 10, 1000}));
    QCOMPARE(ReadBytes(FilePath()),
             QByteArray("; Kommentar\r\nFieldCount=9\r\nslScore1=50\r\nFieldCount = 7\r\n"
                        "Unknown=x\r\nP1Align=3\r\nDeep=10\r\nSpeed=1000\r\n"));
}

void SettingsFileTest::nonAsciiBytesRoundTrip()
{
    QVERIFY(WriteBytes(FilePath(), "slName1=J\xFCrgen \x80\r\nslName2=\x81\x8D\x8F\x90\x9D\r\n"));
    Settings settings;
    QCOMPARE(zanto::LoadSettingsFile(settings, FilePath()), LoadResult::Loaded);
    QCOMPARE(settings.ReadString("slName1"), QStringLiteral("J\u00FCrgen \u20AC"));

    settings.WriteString("slName3", QStringLiteral("\u00C4rger \u00DF\u00F6\u00E4"));
    QVERIFY(zanto::SaveSettingsFile(settings, FilePath()));
    QCOMPARE(ReadBytes(FilePath()), QByteArray("slName1=J\xFCrgen \x80\r\n"
                                               "slName2=\x81\x8D\x8F\x90\x9D\r\n"
                                               "slName3=\xC4rger \xDF\xF6\xE4\r\n"));
}

void SettingsFileTest::lineHoldingBreakIsWrittenAsOneLine()
{
    Settings settings;
    settings.SetLines({"a=1\r\nb=2", QStringLiteral("c=\0d")});
    QVERIFY(zanto::SaveSettingsFile(settings, FilePath()));
    QCOMPARE(ReadBytes(FilePath()), QByteArray("a=1  b=2\r\nc= d\r\n"));
}

void SettingsFileTest::missingFileLeavesEmptyList()
{
    Settings settings;
    settings.SetLines({"stale=1"});
    QCOMPARE(zanto::LoadSettingsFile(settings, FilePath()), LoadResult::Missing);
    QVERIFY(settings.Lines().isEmpty());
}

void SettingsFileTest::directoryInPlaceOfFileIsUnreadableAndKept()
{
    QVERIFY(QDir(dir_->path()).mkdir("zanto3d.ini"));
    QVERIFY(WriteBytes(FilePath("zanto3d.ini/inside"), "x"));

    zanto::ScoreBook book(FilePath());
    QCOMPARE(book.Load(), LoadResult::Unreadable);
    QVERIFY(book.List().Lines().isEmpty());
    QVERIFY(!book.Save({3, 5, 10, 1000}));
    QVERIFY(QFileInfo(FilePath()).isDir());
    QCOMPARE(ReadBytes(FilePath("zanto3d.ini/inside")), QByteArray("x"));
}

void SettingsFileTest::fileWithoutReadPermissionIsUnreadableAndKept_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("writable");

    QTest::newRow("no permissions") << 0000 << false;
    QTest::newRow("write only") << 0222 << true;
}

void SettingsFileTest::fileWithoutReadPermissionIsUnreadableAndKept()
{
    QFETCH(int, mode);
    QFETCH(bool, writable);

    const QByteArray old("slScore1=900\r\nslName1=Anna\r\n");
    QVERIFY(WriteBytes(FilePath(), old));
    QVERIFY(WriteBytes(FilePath("twin.ini"), old));
    // The directory is the user's, so nothing but the store's refusal protects the file.
    QVERIFY(GiveToOrdinaryUser(dir_->path()));
    QVERIFY(SetMode(FilePath(), static_cast<mode_t>(mode)));
    QVERIFY(SetMode(FilePath("twin.ini"), static_cast<mode_t>(mode)));
    QVERIFY(GiveToOrdinaryUser(FilePath()));
    QVERIFY(GiveToOrdinaryUser(FilePath("twin.ini")));

    LoadResult loaded = LoadResult::Loaded;
    bool saved = true;
    QStringList linesSeen{"<not loaded>"};
    bool twinReplaced = false;
    {
        const OrdinaryUser user;
        if (!user.Active())
            QSKIP("cannot act as an ordinary user");
        QVERIFY(QFileInfo::exists(FilePath()));

        zanto::ScoreBook book(FilePath());
        loaded = book.Load();
        linesSeen = book.List().Lines();
        saved = book.Save({3, 5, 10, 1000});
        Settings settings = book.List();
        zanto::StoreGameSettings(settings, {3, 5, 10, 1000});
        // The same save without the store's check would have replaced the twin file.
        if (writable)
            twinReplaced = zanto::SaveSettingsFile(settings, FilePath("twin.ini"));
    }
    QVERIFY(SetMode(FilePath(), 0644));
    QVERIFY(SetMode(FilePath("twin.ini"), 0644));

    QCOMPARE(loaded, LoadResult::Unreadable);
    QCOMPARE(linesSeen, QStringList{});
    QVERIFY(!saved);
    QCOMPARE(ReadBytes(FilePath()), old);
    QCOMPARE(twinReplaced, writable);
}

void SettingsFileTest::saveRefusedBeforeLoad()
{
    zanto::ScoreBook book(FilePath());
    QVERIFY(!book.Save({3, 5, 10, 1000}));
    QVERIFY(!QFileInfo::exists(FilePath()));
}

void SettingsFileTest::decidesWhetherToSave_data()
{
    QTest::addColumn<LoadResult>("result");
    QTest::addColumn<bool>("save");

    QTest::newRow("loaded") << LoadResult::Loaded << true;
    QTest::newRow("missing") << LoadResult::Missing << true;
    QTest::newRow("unreadable") << LoadResult::Unreadable << false;
}

void SettingsFileTest::decidesWhetherToSave()
{
    QFETCH(LoadResult, result);
    QFETCH(bool, save);
    QCOMPARE(zanto::ShouldSaveSettings(result), save);
}

void SettingsFileTest::saveUnderRegularFileFailsSilently()
{
    // A regular file where the directory should be: no user, root included, can create it.
    QVERIFY(WriteBytes(FilePath("notadir"), "keep"));
    const QString fileName = FilePath("notadir/zanto3d.ini");

    zanto::ScoreBook book(fileName);
    QCOMPARE(book.Load(), LoadResult::Missing);
    QVERIFY(!book.Save({3, 5, 10, 1000}));
    QCOMPARE(ReadBytes(FilePath("notadir")), QByteArray("keep"));
}

void SettingsFileTest::saveInReadOnlyDirectoryKeepsOldFile()
{
    // The old file itself is writable: a save that wrote it in place would succeed here.
    const QByteArray old("Deep=12\r\nslScore1=900\r\n");
    QVERIFY(WriteBytes(FilePath(), old));
    QVERIFY(SetMode(FilePath(), 0666));
    QVERIFY(GiveToOrdinaryUser(FilePath()));
    QVERIFY(GiveToOrdinaryUser(dir_->path()));
    QVERIFY(SetMode(dir_->path(), 0555));

    Settings settings;
    settings.SetLines({"Deep=14"});
    bool saved = true;
    bool savedOnceWritable = false;
    {
        const OrdinaryUser user;
        if (!user.Active())
            QSKIP("cannot act as an ordinary user");
        QCOMPARE(ReadBytes(FilePath()), old);
        saved = zanto::SaveSettingsFile(settings, FilePath());
    }
    QVERIFY(!saved);
    QCOMPARE(ReadBytes(FilePath()), old);
    QCOMPARE(QDir(dir_->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"zanto3d.ini"});

    // The directory's mode was what stopped it.
    QVERIFY(SetMode(dir_->path(), 0755));
    {
        const OrdinaryUser user;
        savedOnceWritable = zanto::SaveSettingsFile(settings, FilePath());
    }
    QVERIFY(savedOnceWritable);
    QCOMPARE(ReadBytes(FilePath()), QByteArray("Deep=14\r\n"));
}

void SettingsFileTest::saveFailingMidWriteKeepsOldFile()
{
    const QByteArray old("Deep=12\r\nslScore1=900\r\nslName1=Anna\r\n");
    QVERIFY(WriteBytes(FilePath(), old));

    Settings settings;
    QStringList lines;
    for (int i = 0; i < 4000; ++i)
        lines.append(QStringLiteral("slNote%1=%2").arg(i).arg(QString(40, u'x')));
    settings.SetLines(lines);

    bool saved = true;
    {
        const FileSizeLimit limit(16 * 1024);
        QVERIFY(limit.Active());
        saved = zanto::SaveSettingsFile(settings, FilePath());
    }
    QVERIFY(!saved);
    QCOMPARE(ReadBytes(FilePath()), old);
    QCOMPARE(QDir(dir_->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"zanto3d.ini"});

    // The same save without the limit goes through, so the limit was what stopped it.
    QVERIFY(zanto::SaveSettingsFile(settings, FilePath()));
    QVERIFY(ReadBytes(FilePath()).size() > 16 * 1024);
}

QTEST_GUILESS_MAIN(SettingsFileTest)
#include "tst_settings_file.moc"
