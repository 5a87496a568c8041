#include "SettingsText.h"

#include "Settings.h"
#include "Windows1252.h"

#include <algorithm>

namespace zanto {

namespace {

// Every byte survives a load and a save. (Qt's own converter for this name depends on ICU and
// writes unmappable characters as SUB.)
constexpr auto FileBytes = windows1252::UndefinedBytes::AsControls;

} // namespace

QString DecodeWindows1252(const QByteArray& bytes)
{
    // Straight into the text: one unit a byte.
    QString text(bytes.size(), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    for (const char c : bytes)
        *out++ = windows1252::DecodeByte(static_cast<unsigned char>(c), FileBytes);
    return text;
}

namespace {

// The text's bytes after those already in the array, at most one a unit; with breaksAsBlanks,
// CR, LF and NUL become blanks as OneLine makes them.
void AppendWindows1252(QByteArray& bytes, QStringView text, bool breaksAsBlanks)
{
    const qsizetype start = bytes.size();
    bytes.resize(start + text.size());
    char* const first = bytes.data();
    char* out = first + start;
    const char16_t* in = text.utf16();
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t u = in[i];
        if (u < 0x80) {
            *out++ = breaksAsBlanks && (u == u'\r' || u == u'\n' || u == u'\0') ? ' ' : static_cast<char>(u);
        } else if (QChar::isSurrogate(u)) {
            // One character beyond the 16-bit range is one '?', not two.
            if (QChar::isHighSurrogate(u) && i + 1 < size && QChar::isLowSurrogate(in[i + 1]))
                ++i;
            *out++ = '?';
        } else {
            *out++ = static_cast<char>(windows1252::EncodeChar(u, FileBytes).value_or('?'));
        }
    }
    bytes.truncate(out - first);
}

} // namespace

QByteArray EncodeWindows1252(const QString& text)
{
    QByteArray bytes;
    AppendWindows1252(bytes, text, false);
    return bytes;
}

QStringList SplitSettingsLines(const QString& text)
{
    QStringView rest(text);
    const qsizetype nul = rest.indexOf(u'\0');
    if (nul >= 0)
        rest = rest.left(nul);

    // The breaks are found by the library's searches, a whole run of text at a time.
    QStringList lines;
    qsizetype start = 0;
    qsizetype nextCr = rest.indexOf(u'\r');
    qsizetype nextLf = rest.indexOf(u'\n');
    while (nextCr >= 0 || nextLf >= 0) {
        const qsizetype lineBreak = nextCr < 0 ? nextLf : nextLf < 0 ? nextCr : std::min(nextCr, nextLf);
        lines.append(rest.mid(start, lineBreak - start).toString());
        start = lineBreak + 1;
        if (rest[lineBreak] == u'\r' && start < rest.size() && rest[start] == u'\n')
            ++start;
        if (nextCr >= 0 && nextCr < start)
            nextCr = rest.indexOf(u'\r', start);
        if (nextLf >= 0 && nextLf < start)
            nextLf = rest.indexOf(u'\n', start);
    }
    if (start < rest.size())
        lines.append(rest.mid(start).toString());
    return lines;
}

void ParseSettings(Settings& settings, const QByteArray& bytes)
{
    settings.SetLines(SplitSettingsLines(DecodeWindows1252(bytes)));
}

QByteArray SettingsBytes(const Settings& settings)
{
    // The whole file in one array, made once: at most a byte a unit, and the breaks.
    qsizetype most = 0;
    for (const QString& line : settings.Lines())
        most += line.size() + 2;
    QByteArray bytes;
    bytes.reserve(most);
    for (const QString& line : settings.Lines()) {
        // Lines set wholesale might hold a break; WriteString never makes one.
        AppendWindows1252(bytes, line, true);
        bytes.append("\r\n", 2);
    }
    return bytes;
}

QString AsStored(const QString& text)
{
    return DecodeWindows1252(EncodeWindows1252(OneLine(text)));
}

} // namespace zanto
