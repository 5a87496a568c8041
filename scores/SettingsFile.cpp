#include "SettingsFile.h"

#include "Settings.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <array>

namespace zanto {

namespace {

// Windows-1252 bytes 0x80 to 0x9F. The five bytes the code page leaves undefined stand for
// the control characters of the same number, so that every byte survives a load and a save.
// (Qt's own converter for this name depends on ICU and writes unmappable characters as SUB.)
constexpr std::array<char16_t, 32> HighControlBlock = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 98-9F
};

// The byte for one UTF-16 unit outside the surrogates, or '?' when the code page lacks it.
char EncodeUnit(char16_t u)
{
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return static_cast<char>(u);
    for (std::size_t i = 0; i < HighControlBlock.size(); ++i) {
        if (HighControlBlock[i] == u)
            return static_cast<char>(0x80 + i);
    }
    return '?';
}


} // namespace

QString SettingsFileName(const QString& executablePath)
{
    const qsizetype nameStart = executablePath.lastIndexOf(u'/') + 1;
    const qsizetype dot = executablePath.lastIndexOf(u'.');
    if (dot >= nameStart)
        return executablePath.left(dot) + QStringLiteral(".ini");
    return executablePath + QStringLiteral(".ini");
}

QString DecodeWindows1252(const QByteArray& bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80 && byte <= 0x9F)
            text.append(QChar(HighControlBlock[byte - 0x80u]));
        else
            text.append(QChar(static_cast<char16_t>(byte)));
    }
    return text;
}

QByteArray EncodeWindows1252(const QString& text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isSurrogate()) {
            // One character beyond the 16-bit range is one '?', not two.
            if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
                ++i;
            bytes.append('?');
        } else {
            bytes.append(EncodeUnit(c.unicode()));
        }
    }
    return bytes;
}

QStringList SplitSettingsLines(const QString& text)
{
    QStringView rest(text);
    const qsizetype nul = rest.indexOf(u'\0');
    if (nul >= 0)
        rest = rest.left(nul);

    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < rest.size(); ++i) {
        const QChar c = rest[i];
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(rest.mid(start, i - start).toString());
        if (c == u'\r' && i + 1 < rest.size() && rest[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < rest.size())
        lines.append(rest.mid(start).toString());
    return lines;
}

LoadResult LoadSettingsFile(Settings& settings, const QString& fileName)
{
    settings.SetLines({});
    const QFileInfo info(fileName);
    if (!info.exists())
        return LoadResult::Missing;
    if (info.isDir())
        return LoadResult::Unreadable;

    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return LoadResult::Unreadable;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return LoadResult::Unreadable;

    settings.SetLines(SplitSettingsLines(DecodeWindows1252(bytes)));
    return LoadResult::Loaded;
}

bool SaveSettingsFile(const Settings& settings, const QString& fileName)
{
    QByteArray bytes;
    for (const QString& line : settings.Lines()) {
        // Lines set wholesale might hold a break; WriteString never makes one.
        bytes.append(EncodeWindows1252(OneLine(line)));
        bytes.append("\r\n");
    }

    // The new content goes to a temporary file beside the old one and replaces it only once
    // it is complete; without write access to the directory the save gives up rather than
    // truncating the old file in place.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool ShouldSaveSettings(LoadResult result)
{
    return result != LoadResult::Unreadable;
}

LoadResult SettingsStore::Load(Settings& settings)
{
    loaded_ = LoadSettingsFile(settings, fileName_);
    return *loaded_;
}

bool SettingsStore::Save(const Settings& settings) const
{
    if (!loaded_ || !ShouldSaveSettings(*loaded_))
        return false;
    return SaveSettingsFile(settings, fileName_);
}

} // namespace zanto
