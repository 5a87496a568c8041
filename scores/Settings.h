#pragma once

#include "SettingKeys.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

namespace zanto {

// A name as the list's index holds it: hashed and compared by its case-folded text, folded
// as it goes, so that a lookup makes no folded copy of the name.
struct IndexName {
    QString Text;
};
bool operator==(const IndexName& a, const IndexName& b);
std::size_t qHash(const IndexName& name, std::size_t seed);

// The settings file's lines in memory: Name=Value entries and any other lines, in order.
class Settings {
public:
    QString ReadString(const QString& name) const;
    // An empty value removes the line. CR, LF and NUL in name or value become blanks, so an
    // entry stays one line of the file.
    void WriteString(const QString& name, const QString& value);
    int32_t ReadInteger(const QString& name, int32_t defaultValue) const;
    // Every entry line of these names goes, also a second line of one, in a single pass over
    // the list. The names hold no equals sign and no break.
    void RemoveEntries(const QStringList& names);

    const QStringList& Lines() const { return lines_; }
    void SetLines(QStringList lines)
    {
        lines_ = std::move(lines);
        indexed_ = false;
    }

private:
    // The index of the first line that is an entry with this name, or -1.
    qsizetype Find(const QString& name) const;
    void BuildIndex() const;
    void RemoveLine(qsizetype index, const QString& name);

    QStringList lines_;
    // Each name's first line: a high-score entry reads and writes a hundred and sixty keys,
    // which would otherwise each search the whole list.
    mutable QHash<IndexName, qsizetype> index_;
    mutable bool indexed_ = false;
};

// The text with every CR, LF and NUL made a blank: a break inside an entry would split its
// line in the file and could smuggle in a key of its own.
QString OneLine(const QString& text);

// Blanks, then an optional sign or "$" for hexadecimal, digits to the end, signed 32-bit.
std::optional<int32_t> StrToInt(QStringView text);
int32_t StrToIntDef(QStringView text, int32_t defaultValue);

// The four settings the window puts into the list before a save.
struct GameSettings {
    int32_t P1Align = 0;
    int32_t FieldCount = 0;
    int32_t Deep = 0;
    int32_t Speed = 0;
    bool operator==(const GameSettings&) const = default;
};

// The names of the settings of SettingTable (SettingKeys.h) as the file spells them, in its
// order.
const std::array<QString, 4>& SettingNames();
const QString& SettingName(SettingKey key);

// Puts the window's current settings into the list before it is saved, in the file's order.
void StoreGameSettings(Settings& settings, const GameSettings& values);

} // namespace zanto
