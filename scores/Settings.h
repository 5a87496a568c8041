#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <optional>

namespace zanto {

// The settings file's lines in memory: Name=Value entries and any other lines, in order.
class Settings {
public:
    QString ReadString(const QString& name) const;
    void WriteString(const QString& name, const QString& value); // an empty value removes the line
    int32_t ReadInteger(const QString& name, int32_t defaultValue) const;

    const QStringList& Lines() const { return lines_; }
    void SetLines(QStringList lines) { lines_ = std::move(lines); }

private:
    QStringList lines_;
};

// Blanks, an optional sign or "$" for hexadecimal, digits to the end, signed 32-bit.
std::optional<int32_t> StrToInt(QStringView text);
int32_t StrToIntDef(QStringView text, int32_t defaultValue);

} // namespace zanto
