#include "Settings.h"


#include <QSet>

#include <limits>

namespace zanto {

namespace {

// A line's name: the text before its first equals sign; a line without one is no entry.
std::optional<QStringView> EntryName(const QString& line)
{
    const qsizetype equals = line.indexOf(u'=');
    if (equals < 0)
        return std::nullopt;
    return QStringView(line).left(equals);
}

// Names compare without regard to case, character by character as QString's comparison
// does it: equal names fold to equal texts. The folded text, one UTF-16 unit at a time; it
// is as long as the name.
class FoldedUnits {
public:
    explicit FoldedUnits(QStringView text) : text_(text) {}

    // False at the end of the text.
    bool Next(char16_t& unit)
    {
        if (low_ != 0) {
            unit = low_;
            low_ = 0;
            return true;
        }
        if (i_ >= text_.size())
            return false;
        const QChar c = text_[i_++];
        if (c.unicode() < 0x80) {
            // ASCII folds only A to Z.
            unit = c.unicode() >= u'A' && c.unicode() <= u'Z' ? char16_t(c.unicode() + 32) : c.unicode();
            return true;
        }
        if (c.isHighSurrogate() && i_ < text_.size() && text_[i_].isLowSurrogate()) {
            const char32_t point = QChar::toCaseFolded(QChar::surrogateToUcs4(c, text_[i_++]));
            unit = QChar::highSurrogate(point);
            low_ = QChar::lowSurrogate(point);
            return true;
        }
        unit = c.toCaseFolded().unicode();
        return true;
    }

private:
    QStringView text_;
    qsizetype i_ = 0;
    char16_t low_ = 0; // the second unit of a folded pair; never 0 when there is one
};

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
    // Most texts hold no break: shared, not copied.
    if (!text.contains(u'\r') && !text.contains(u'\n') && !text.contains(u'\0'))
        return text;
    QString result = text;
    for (QChar& c : result) {
        if (c == u'\r' || c == u'\n' || c == u'\0')
            c = u' ';
    }
    return result;
}

std::size_t qHash(const IndexName& name, std::size_t seed)
{
    // FNV-1a over the folded units. The names are nearly always ASCII, folded here in the
    // loop; from the first other character on, the folding takes over.
    std::size_t hash = 14695981039346656037ull ^ seed;
    const char16_t* units = reinterpret_cast<const char16_t*>(name.Text.constData());
    const qsizetype size = name.Text.size();
    qsizetype i = 0;
    for (; i < size && units[i] < 0x80; ++i) {
        const char16_t u = units[i];
        hash = (hash ^ (u >= u'A' && u <= u'Z' ? char16_t(u + 32) : u)) * 1099511628211ull;
    }
    if (i == size)
        return hash;
    FoldedUnits rest(QStringView(name.Text).mid(i));
    for (char16_t unit = 0; rest.Next(unit);)
        hash = (hash ^ unit) * 1099511628211ull;
    return hash;
}

bool operator==(const IndexName& a, const IndexName& b)
{
    if (a.Text.size() != b.Text.size())
        return false;
    if (a.Text == b.Text)
        return true;
    FoldedUnits left(a.Text);
    FoldedUnits right(b.Text);
    char16_t l = 0;
    char16_t r = 0;
    while (left.Next(l)) {
        right.Next(r);
        if (l != r)
            return false;
    }
    return true;
}

void Settings::BuildIndex() const
{
    index_.clear();
    for (qsizetype i = 0; i < lines_.size(); ++i) {
        if (const auto name = EntryName(lines_[i])) {
            IndexName key{name->toString()};
            if (!index_.contains(key))
                index_.insert(std::move(key), i);
        }
    }
    indexed_ = true;
}

qsizetype Settings::Find(const QString& name) const
{
    if (!indexed_)
        BuildIndex();
    return index_.value(IndexName{name}, -1);
}

// The line goes; the lines after it move up, and a later line of the same name, if any,
// becomes the one that counts.
void Settings::RemoveLine(qsizetype index, const QString& name)
{
    lines_.removeAt(index);
    index_.remove(IndexName{name});
    for (auto it = index_.begin(); it != index_.end(); ++it) {
        if (it.value() > index)
            --it.value();
    }
    for (qsizetype i = index; i < lines_.size(); ++i) {
        const QString& line = lines_[i];
        if (line.size() > name.size() && line[name.size()] == u'='
            && QStringView(line).left(name.size()).compare(name, Qt::CaseInsensitive) == 0) {
            index_.insert(IndexName{name}, i);
            break;
        }
    }
}

void Settings::RemoveEntries(const QStringList& names)
{
    QSet<IndexName> gone;
    gone.reserve(names.size());
    for (const QString& name : names)
        gone.insert(IndexName{name});
    const qsizetype removed = lines_.removeIf([&gone](const QString& line) {
        const auto name = EntryName(line);
        // The line's own text, not a copy of it.
        return name && gone.contains(IndexName{QString::fromRawData(name->data(), name->size())});
    });
    if (removed > 0)
        indexed_ = false;
}

QString Settings::ReadString(const QString& name) const
{
    const qsizetype index = Find(name);
    if (index < 0)
        return {};
    const QString& line = lines_[index];
    return line.mid(line.indexOf(u'=') + 1);
}

void Settings::WriteString(const QString& name, const QString& value)
{
    const QString key = OneLine(name);
    // A name holding an equals sign is no line's name: such a write always appends a line,
    // as it always did.
    const bool plainName = !key.contains(u'=');
    const qsizetype index = plainName ? Find(key) : -1;
    if (value.isEmpty()) {
        if (index >= 0)
            RemoveLine(index, key);
        return;
    }
    QString line = key + u'=' + OneLine(value);
    if (index >= 0) {
        lines_[index] = std::move(line);
        return;
    }
    lines_.append(std::move(line));
    if (indexed_) {
        // The new line's own name is the text before its first equals sign.
        if (const auto appended = EntryName(lines_.last())) {
            IndexName appendedName{appended->toString()};
            if (!index_.contains(appendedName))
                index_.insert(std::move(appendedName), lines_.size() - 1);
        }
    }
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

const std::array<QString, 4>& SettingNames()
{
    static const std::array<QString, 4> names = [] {
        std::array<QString, 4> spelled;
        for (std::size_t i = 0; i < spelled.size(); ++i)
            spelled[i] = QString::fromLatin1(SettingTable[i].Name.data(), static_cast<qsizetype>(SettingTable[i].Name.size()));
        return spelled;
    }();
    return names;
}

const QString& SettingName(SettingKey key)
{
    return SettingNames()[static_cast<std::size_t>(key)];
}

void StoreGameSettings(Settings& settings, const GameSettings& game)
{
    const std::array<int32_t, 4> values{game.P1Align, game.FieldCount, game.Deep, game.Speed};
    for (std::size_t i = 0; i < values.size(); ++i)
        settings.WriteString(SettingNames()[i], QString::number(values[i]));
}

} // namespace zanto
