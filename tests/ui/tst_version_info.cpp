/*
 * Checks how a block of version strings is found in a file, validated, copied out and queried by
 * key, and how its text passes between UTF-8 and Windows-1252. Block builds the test data from
 * name and value pairs. The file cases surround that data with junk or damage it, write it to a
 * temporary directory and read it back in two steps, size first and then content, while the lookup
 * cases work on a block in memory. One case instead reads the running test program's own file and
 * compares the result with the block embedded in it.
 */
#include "UiTestKit.h"
#include "VersionInfo.h"
#include "VersionInfoBlock.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>

#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

using zanto::GetFileVersionInfo;
using zanto::GetFileVersionInfoSize;
using zanto::VerQueryValue;
using zanto::test::Block;
namespace vi = zanto::versioninfo;

// QtTest keeps table cells as QVariant, so both string types must be known to the meta-type system
// before addColumn and QFETCH can use them.
Q_DECLARE_METATYPE(std::string)
Q_DECLARE_METATYPE(std::u8string)

namespace {

// The values are UTF-8 here but come back as Windows-1252. The last two hold the characters that
// make the difference visible, the euro sign, quotes and dash among them, which Latin-1 lacks.
const std::vector<vi::StringValue> kSample{
    {"ProductName", u8"Probe"},
    {"FileVersion", u8"2.7.1"},
    {"LegalCopyright", u8"© 2026 Müller & Söhne"},
    {"Comments", u8"„Zitat“ für 5 € – fertig"},
};

// Bytes that cannot hold a marker by chance: the generator never yields 0x7F.
std::string Junk(std::size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    // The distribution is over int because the standard does not allow it for character types;
    // each result is narrowed afterwards.
    std::uniform_int_distribution<int> byte(0, 0x7E);
    std::string junk(size, '\0');
    for (char& c : junk)
        c = static_cast<char>(byte(random));
    return junk;
}

// Overwrites the size field right behind the begin marker, lowest byte first, and leaves the rest
// of the block alone. A size of 300 (0x12C) is stored as 0x2C, 0x01 and then zeros. The block must
// already hold the marker and the whole field, since nothing is checked here.
void SetSize(std::string& block, std::size_t size)
{
    for (std::size_t byte = 0; byte < vi::kSizeBytes; ++byte)
        block[vi::kBeginMarker.size() + byte] = static_cast<char>((size >> (8 * byte)) & 0xFFU);
}

// Adds no separator of its own, so kStringTable has to end with the one the full path needs before
// the name.
std::string Key(std::string_view name) { return std::string(vi::kStringTable) + std::string(name); }

// Owns a temporary directory that is removed with its files on destruction, so an instance must
// outlive every use of the paths it returned.
class Files {
public:
    std::string Write(const std::string& name, const std::string& bytes)
    {
        const std::string path = dir_.filePath(QString::fromStdString(name)).toStdString();
        // The stream is a temporary, destroyed at the end of this statement, so the bytes are
        // flushed and the file is closed before the path is returned. Binary mode keeps line-end
        // bytes in the junk from being translated.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

private:
    QTemporaryDir dir_;
};

// Sizes the buffer from the first call and fills it with the second. An empty result means that
// either step failed; the callers compare or check the content, so they need not tell the two
// apart.
std::vector<char> ReadAll(const std::string& path)
{
    const uint32_t size = GetFileVersionInfoSize(path);
    std::vector<char> data(size);
    if (size == 0 || !GetFileVersionInfo(path, data))
        return {};
    return data;
}

} // namespace

class VersionInfoTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void blockIsFoundWhereverItLies_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("after");
        QTest::newRow("whole file") << 0 << 0;
        QTest::newRow("after one byte") << 1 << 100;
        // The block starts at 65516, so 20 of its bytes lie before offset 65536 and the rest after
        // it. In the next row it starts at 65531 and only five do, which splits the marker itself.
        QTest::newRow("across the first read") << 65536 - 20 << 10;
        QTest::newRow("marker cut by the first read") << 65536 - 5 << 0;
        QTest::newRow("at the second read") << 65536 << 70000;
        QTest::newRow("deep in a large file") << 5 * 65536 + 7 << 200000;
    }

    void blockIsFoundWhereverItLies()
    {
        QFETCH(int, before);
        QFETCH(int, after);
        Files files;
        const std::string block = Block(kSample);
        const std::string path = files.Write(
            "program", Junk(static_cast<std::size_t>(before), 1) + block + Junk(static_cast<std::size_t>(after), 2));
        QCOMPARE(GetFileVersionInfoSize(path), static_cast<uint32_t>(block.size()));
        const std::vector<char> data = ReadAll(path);
        // The size alone could be right for a block copied from the wrong offset, so the bytes are
        // compared too.
        QCOMPARE(std::string(data.begin(), data.end()), block);
    }

    void fileWithoutAValidBlockHasNone_data()
    {
        QTest::addColumn<std::string>("bytes");
        const std::string block = Block(kSample);
        const std::string marker(vi::kBeginMarker);
        QTest::newRow("empty file") << std::string();
        QTest::newRow("no marker") << Junk(200000, 3);
        QTest::newRow("marker alone at the end") << Junk(1000, 4) + marker;
        QTest::newRow("cut off at the end") << Junk(1000, 4) + block.substr(0, block.size() - 1);
        std::string huge = block;
        SetSize(huge, vi::kMaxBlockSize + block.size());
        QTest::newRow("size beyond the limit") << huge + Junk(200000, 5);
        std::string shorter = block;
        // The declared end now falls one byte before the real one, so the end marker is not where
        // the size says it should be.
        SetSize(shorter, block.size() - 1);
        QTest::newRow("size one short") << shorter + Junk(100, 6);
        std::string tiny = block;
        SetSize(tiny, vi::kMinBlockSize - 1);
        QTest::newRow("size below the least") << tiny;
        std::string badEnd = block;
        badEnd.back() = 'X';
        QTest::newRow("damaged end marker") << badEnd;
        std::string odd = Block({{"ProductName", u8"x"}});
        // Stepping back over the end marker and the single zero that closes the value lands on the
        // "x". This works only because the value is one character long. The length and both
        // markers stay intact, so the content alone must cause the refusal.
        odd[odd.size() - vi::kEndMarker.size() - 2] = '\0'; // "x" becomes a third zero
        QTest::newRow("key without a value") << odd;
    }

    void fileWithoutAValidBlockHasNone()
    {
        QFETCH(std::string, bytes);
        Files files;
        const std::string path = files.Write("other", bytes);
        QCOMPARE(GetFileVersionInfoSize(path), 0U);
        // A buffer of the largest allowed size rules out refusal for lack of room, and the 'u'
        // filling shows whether a refused call wrote to its start.
        std::vector<char> data(vi::kMaxBlockSize, 'u');
        QVERIFY(!GetFileVersionInfo(path, data));
        QCOMPARE(data.front(), 'u');
    }

    void missingFileHasNone()
    {
        QCOMPARE(GetFileVersionInfoSize("/nonexistent/zanto3d"), 0U);
        std::vector<char> data(100);
        QVERIFY(!GetFileVersionInfo("/nonexistent/zanto3d", data));
    }

    void strayMarkersBeforeTheBlockAreSkipped()
    {
        Files files;
        const std::string block = Block(kSample);
        const std::string marker(vi::kBeginMarker);
        // A bare marker, a marker with a plausible size but junk after it, then the real one.
        std::string decoy = marker + std::string("\x40\x00\x00\x00", 4) + Junk(300, 7);
        // The first marker is followed by junk where a size belongs; the second declares 64 bytes
        // (0x40, lowest byte first), which end inside its 300 bytes of junk. The search must go on
        // after each of them to reach the real block.
        const std::string path = files.Write("decoys", marker + Junk(10, 8) + decoy + block + Junk(10, 9));
        const std::vector<char> data = ReadAll(path);
        QCOMPARE(std::string(data.begin(), data.end()), block);
    }

    void tooSmallABufferIsRefused()
    {
        Files files;
        const std::string block = Block(kSample);
        const std::string path = files.Write("program", block);
        // One byte too few is the tightest case: the call must refuse outright instead of copying
        // the part that fits.
        std::vector<char> data(block.size() - 1, 'u');
        QVERIFY(!GetFileVersionInfo(path, data));
        QCOMPARE(data.front(), 'u');
    }

    void valuesAreLookedUpByTheirFullPath_data()
    {
        QTest::addColumn<std::string>("subBlock");
        QTest::addColumn<bool>("found");
        QTest::addColumn<std::string>("value");
        QTest::newRow("product") << Key("ProductName") << true << std::string("Probe");
        QTest::newRow("version") << Key("FileVersion") << true << std::string("2.7.1");
        // The expected bytes are spelled as hex escapes, which swallow every hex digit that
        // follows. Each one here is followed by a character that is not a hex digit, and edits
        // must keep it so.
        QTest::newRow("copyright, Windows-1252") << Key("LegalCopyright") << true
                                                 << std::string("\xA9 2026 M\xFCller & S\xF6hne");
        QTest::newRow("comments, Windows-1252") << Key("Comments") << true
                                                << std::string("\x84Zitat\x93 f\xFCr 5 \x80 \x96 fertig");
        QTest::newRow("missing value") << Key("CompanyName") << false << std::string();
        QTest::newRow("name alone") << std::string("ProductName") << false << std::string();
        QTest::newRow("another table") << std::string("\\StringFileInfo\\040904E4\\ProductName") << false
                                       << std::string();
        QTest::newRow("value as a key") << std::string("Probe") << false << std::string();
    }

    void valuesAreLookedUpByTheirFullPath()
    {
        QFETCH(std::string, subBlock);
        QFETCH(bool, found);
        QFETCH(std::string, value);
        const std::string block = Block(kSample);
        // A failed lookup must leave the output as it was, which the starting text makes visible.
        // The block is a named local because a string_view owns no bytes.
        std::string_view text = "unchanged";
        QCOMPARE(VerQueryValue(block, subBlock, text), found);
        QCOMPARE(std::string(text), found ? value : std::string("unchanged"));
    }

    void damagedBufferAnswersNothing()
    {
        std::string block = Block(kSample);
        // Spoiling the first byte breaks the begin marker while the entries stay intact, so the
        // lookup has to check the buffer itself before searching it. An empty buffer must fail
        // likewise.
        block[0] = 'x';
        std::string_view text;
        QVERIFY(!VerQueryValue(block, Key("ProductName"), text));
        QVERIFY(!VerQueryValue(std::string_view(), Key("ProductName"), text));
    }

    void theProgramCarriesItsOwnInformation()
    {
        const std::vector<char> data = ReadAll(QCoreApplication::applicationFilePath().toStdString());
        QVERIFY(!data.empty());
        std::string_view text;
        QVERIFY(VerQueryValue(data, Key("ProductName"), text));
        QCOMPARE(std::string(text), std::string("3d-Zanto"));
        QVERIFY(VerQueryValue(data, Key("FileVersion"), text));
        QCOMPARE(std::string(text), std::string(ZANTO_PROJECT_VERSION));
        for (const char* name : {"LegalCopyright", "Comments"}) {
            QVERIFY(VerQueryValue(data, Key(name), text));
            QVERIFY(!text.empty());
        }
        // Ties the search in the file to the block in memory: whatever else the executable
        // contains, the block found must be the embedded one, byte for byte.
        QCOMPARE(std::string(data.begin(), data.end()),
                 std::string(vi::EmbeddedBlock().begin(), vi::EmbeddedBlock().end()));
    }

    void windows1252Decoding_data()
    {
        QTest::addColumn<std::string>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("ASCII") << std::string("Version 1.0") << QStringLiteral("Version 1.0");
        QTest::newRow("Latin-1 range") << std::string("\xA9 \xE4\xF6\xFC\xDF \xFF") << QStringLiteral("© äöüß ÿ");
        QTest::newRow("the 0x80 row") << std::string("\x80\x84\x93\x96\x9F") << QStringLiteral("€„“–Ÿ");
        // Windows-1252 assigns no character to 0x81 and 0x9D, so each becomes U+FFFD and the text
        // keeps its length. The "z" also ends the first escape, as a hex digit there would join
        // it.
        QTest::newRow("undefined bytes") << std::string("a\x81z\x9D") << QStringLiteral("a\uFFFDz\uFFFD");
    }

    void windows1252Decoding()
    {
        QFETCH(std::string, bytes);
        QFETCH(QString, text);
        QCOMPARE(QString::fromStdU16String(zanto::FromWindows1252(bytes)), text);
    }

    void textOutsideTheCodePageIsRefused_data()
    {
        QTest::addColumn<std::u8string>("text");
        // U+0100 is the first code point past Latin-1 and has no place in Windows-1252. The rows
        // after it try a four-byte sequence and a lead byte with no continuation.
        QTest::newRow("Latin Extended-A") << std::u8string(u8"Ā");
        QTest::newRow("emoji") << std::u8string(u8"🎲");
        QTest::newRow("cut-off sequence") << std::u8string(u8"\xC3");
    }

    void textOutsideTheCodePageIsRefused()
    {
        QFETCH(std::u8string, text);
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, Block({{"Comments", text}}));
    }
};

// The guiless main creates a QCoreApplication, which applicationFilePath needs, and requires no
// display.
QTEST_GUILESS_MAIN(VersionInfoTest)
#include "tst_version_info.moc"
