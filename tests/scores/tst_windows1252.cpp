/*
 * Checks the conversion between Windows-1252 bytes and Unicode characters under both rules for the
 * bytes the code page leaves undefined. One test goes from a byte through DecodeByte and back
 * through EncodeChar, another starts from characters and asks for their byte, and both require
 * CanEncode to agree with EncodeChar. The last decodes a whole string. The rule is a column of
 * both tables, so the table cases are repeated for each entry of Rules.
 */
#include "Windows1252.h"

#include <QtTest>

#include <string>

using zanto::windows1252::CanEncode;
using zanto::windows1252::Decode;
using zanto::windows1252::DecodeByte;
using zanto::windows1252::EncodeChar;
using zanto::windows1252::UndefinedBytes;

// Makes the enum known to Qt's meta-type system, which stores the test columns. The macro has to
// stand outside any namespace.
Q_DECLARE_METATYPE(UndefinedBytes)

namespace {

struct RuleName {
    UndefinedBytes Rule;
    const char* Name;
};
// Both tables expect the results of Refused for every rule other than AsControls, so a further
// entry here needs expectations of its own.
constexpr RuleName Rules[] = {{UndefinedBytes::AsControls, "as controls"}, {UndefinedBytes::Refused, "refused"}};

} // namespace

class Windows1252Test : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everyByteDecodesAndEncodesBack_data();
    void everyByteDecodesAndEncodesBack();
    void charactersOutsideTheCodePageHaveNoByte_data();
    void charactersOutsideTheCodePageHaveNoByte();
    void textDecodesByteForByte();
};

void Windows1252Test::everyByteDecodesAndEncodesBack_data()
{
    QTest::addColumn<int>("byte");
    QTest::addColumn<UndefinedBytes>("rule");
    QTest::addColumn<int>("character");
    QTest::addColumn<bool>("encodesBack");

    // The code page's own table for 0x80 .. 0x9F; 0 marks the five bytes it leaves undefined.
    const std::pair<int, int> high[] = {
        {0x80, 0x20AC}, {0x81, 0},      {0x82, 0x201A}, {0x83, 0x0192}, {0x84, 0x201E}, {0x85, 0x2026},
        {0x86, 0x2020}, {0x87, 0x2021}, {0x88, 0x02C6}, {0x89, 0x2030}, {0x8A, 0x0160}, {0x8B, 0x2039},
        {0x8C, 0x0152}, {0x8D, 0},      {0x8E, 0x017D}, {0x8F, 0},      {0x90, 0},      {0x91, 0x2018},
        {0x92, 0x2019}, {0x93, 0x201C}, {0x94, 0x201D}, {0x95, 0x2022}, {0x96, 0x2013}, {0x97, 0x2014},
        {0x98, 0x02DC}, {0x99, 0x2122}, {0x9A, 0x0161}, {0x9B, 0x203A}, {0x9C, 0x0153}, {0x9D, 0},
        {0x9E, 0x017E}, {0x9F, 0x0178},
    };
    for (const RuleName& rule : Rules) {
        for (const auto& [byte, character] : high) {
            if (character != 0) {
                QTest::addRow("%02X %s", byte, rule.Name) << byte << rule.Rule << character << true;
            } else if (rule.Rule == UndefinedBytes::AsControls) {
                // The control character of the same number, so the byte survives a load and a save.
                QTest::addRow("undefined %02X %s", byte, rule.Name) << byte << rule.Rule << byte << true;
            } else {
                // Several bytes decode to U+FFFD, so it cannot tell which one it came from, and
                // encoding it must give nothing.
                QTest::addRow("undefined %02X %s", byte, rule.Name) << byte << rule.Rule << 0xFFFD << false;
            }
        }
        // Everything else is Latin-1, the edges of the block included.
        for (int byte : {0x00, 0x0A, 0x0D, 0x3D, 0x41, 0x7F, 0xA0, 0xA4, 0xC4, 0xDF, 0xE9, 0xFC, 0xFF})
            QTest::addRow("%02X %s", byte, rule.Name) << byte << rule.Rule << byte << true;
    }
}

void Windows1252Test::everyByteDecodesAndEncodesBack()
{
    QFETCH(int, byte);
    QFETCH(UndefinedBytes, rule);
    QFETCH(int, character);
    QFETCH(bool, encodesBack);
    const char16_t decoded = DecodeByte(static_cast<unsigned char>(byte), rule);
    QCOMPARE(int(decoded), character);
    // Encodes what was actually decoded, under the same rule, so the two directions are tested as
    // a pair.
    const std::optional<unsigned char> encoded = EncodeChar(decoded, rule);
    QCOMPARE(encoded.has_value(), encodesBack);
    QCOMPARE(CanEncode(decoded, rule), encodesBack);
    // An empty optional must not be read, and under Refused the undefined bytes have no way back.
    if (encodesBack)
        QCOMPARE(int(*encoded), byte);
}

void Windows1252Test::charactersOutsideTheCodePageHaveNoByte_data()
{
    QTest::addColumn<int>("character");
    QTest::addColumn<UndefinedBytes>("rule");
    QTest::addColumn<int>("byte"); // -1: none
    for (const RuleName& rule : Rules) {
        const bool controls = rule.Rule == UndefinedBytes::AsControls;
        // Byte 0x80 is taken by the euro sign, so U+0080 has no byte under either rule. U+009F
        // loses its place to U+0178 in the same way.
        QTest::addRow("U+0080, a control with no place %s", rule.Name) << 0x0080 << rule.Rule << -1;
        QTest::addRow("U+009F %s", rule.Name) << 0x009F << rule.Rule << -1;
        // Byte 0x81 is undefined in the code page, so U+0081 can use it, but only when such bytes
        // count as controls.
        QTest::addRow("U+0081 %s", rule.Name) << 0x0081 << rule.Rule << (controls ? 0x81 : -1);
        QTest::addRow("U+009D %s", rule.Name) << 0x009D << rule.Rule << (controls ? 0x9D : -1);
        QTest::addRow("U+0100 %s", rule.Name) << 0x0100 << rule.Rule << -1;
        QTest::addRow("U+FFFD %s", rule.Name) << 0xFFFD << rule.Rule << -1;
        QTest::addRow("lone surrogate %s", rule.Name) << 0xD800 << rule.Rule << -1;
        QTest::addRow("beyond 16 bits %s", rule.Name) << 0x1F600 << rule.Rule << -1;
        QTest::addRow("euro sign %s", rule.Name) << 0x20AC << rule.Rule << 0x80;
        QTest::addRow("y with diaeresis %s", rule.Name) << 0x0178 << rule.Rule << 0x9F;
    }
}

void Windows1252Test::charactersOutsideTheCodePageHaveNoByte()
{
    QFETCH(int, character);
    QFETCH(UndefinedBytes, rule);
    QFETCH(int, byte);
    const std::optional<unsigned char> encoded = EncodeChar(static_cast<char32_t>(character), rule);
    // -1 stands for no byte and cannot clash with a real one, which lies between 0 and 255.
    QCOMPARE(encoded ? int(*encoded) : -1, byte);
    QCOMPARE(CanEncode(static_cast<char32_t>(character), rule), byte >= 0);
}

void Windows1252Test::textDecodesByteForByte()
{
    // The length is given because the text holds a NUL; without it the string would end after "A".
    const std::string bytes("A\0\x80\x81\x9D\xFF", 6);
    QCOMPARE(Decode(bytes, UndefinedBytes::AsControls), (std::u16string{u'A', u'\0', u'\u20AC', u'\u0081', u'\u009D', u'\u00FF'}));
    // Each byte gives exactly one character, the refused ones included, so positions in the text
    // stay those of the bytes.
    QCOMPARE(Decode(bytes, UndefinedBytes::Refused), (std::u16string{u'A', u'\0', u'\u20AC', u'\uFFFD', u'\uFFFD', u'\u00FF'}));
    QCOMPARE(Decode({}, UndefinedBytes::Refused), std::u16string());
}

QTEST_APPLESS_MAIN(Windows1252Test)
#include "tst_windows1252.moc"
