#include "Settings.h"

#include <limits>

namespace zanto {

namespace {

// The index of the first line that is an entry with this name, or -1.
qsizetype FindEntry(const QStringList& lines, QStringView name)
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        const qsizetype equals = line.indexOf(u'=');
        if (equals >= 0 && QStringView(line).left(equals).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// Only ASCII digits: other scripts' digits are no numbers in the file.
int DecimalDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    return -1;
}

int HexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

} // namespace

QString OneLine(const QString& text)
{
    QString result = text;
    for (QChar& c : result) {
        if (c == u'\r' || c == u'\n' || c == u'\0')
            c = u' ';
    }
    return result;
}

QString Settings::ReadString(const QString& name) const
{
    const qsizetype index = FindEntry(lines_, name);
    if (index < 0)
        return {};
    const QString& line = lines_[index];
    return line.mid(line.indexOf(u'=') + 1);
}

void Settings::WriteString(const QString& name, const QString& value)
{
    const QString key = OneLine(name);
    const qsizetype index = FindEntry(lines_, key);
    if (value.isEmpty()) {
        if (index >= 0)
            lines_.removeAt(index);
        return;
    }
    QString line = key + u'=' + OneLine(value);
    if (index >= 0)
        lines_[index] = std::move(line);
    else
        lines_.append(std::move(line));
}

int32_t Settings::ReadInteger(const QString& name, int32_t defaultValue) const
{
    return StrToIntDef(ReadString(name), defaultValue);
}

// Only spaces count as leading blanks; a tab or any other character fails. "$" takes the
// place of the sign and starts hexadecimal digits, so "-$B" is no number; hexadecimal and
// decimal alike must stay within the signed 32-bit range ("$80000000" fails). Other
// prefixes such as "0x" are not numbers here.
std::optional<int32_t> StrToInt(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;

    bool negative = false;
    int base = 10;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    } else if (i < text.size() && text[i] == u'$') {
        base = 16;
        ++i;
    }
    if (i == text.size())
        return std::nullopt;

    // The magnitude may reach 2^31 only for a negative number.
    const int64_t limit = negative ? -static_cast<int64_t>(std::numeric_limits<int32_t>::min())
                                   : std::numeric_limits<int32_t>::max();
    int64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        const int digit = base == 16 ? HexDigit(text[i]) : DecimalDigit(text[i]);
        if (digit < 0)
            return std::nullopt;
        magnitude = magnitude * base + digit;
        if (magnitude > limit)
            return std::nullopt;
    }
    return static_cast<int32_t>(negative ? -magnitude : magnitude);
}

int32_t StrToIntDef(QStringView text, int32_t defaultValue)
{
    return StrToInt(text).value_or(defaultValue);
}

void StoreGameSettings(Settings& settings, int32_t p1Align, int32_t fieldCount, int32_t deep,
                       int32_t speed)
{
    settings.WriteString(QStringLiteral("P1Align"), QString::number(p1Align));
    settings.WriteString(QStringLiteral("FieldCount"), QString::number(fieldCount));
    settings.WriteString(QStringLiteral("Deep"), QString::number(deep));
    settings.WriteString(QStringLiteral("Speed"), QString::number(speed));
}

} // namespace zanto
