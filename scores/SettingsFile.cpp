#include "SettingsFile.h"

#include "Settings.h"
#include "Windows1252.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace zanto {

namespace {

// Every byte survives a load and a save. (Qt's own converter for this name depends on ICU and
// writes unmappable characters as SUB.)
constexpr auto FileBytes = windows1252::UndefinedBytes::AsControls;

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
    return QString::fromStdU16String(
        windows1252::Decode(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), FileBytes));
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
            bytes.append(static_cast<char>(windows1252::EncodeChar(c.unicode(), FileBytes).value_or('?')));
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
