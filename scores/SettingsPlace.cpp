/*
 * Resolves the settings file name to an open folder, the name within it and the full path,
 * following symbolic links by hand one hop at a time. Each hop opens the folder first and looks
 * the name up through that folder's descriptor. A failure leaves its reason in problem and returns
 * no place.
 */
#include "SettingsFolder.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zanto {

namespace {

// Hop 0 looks at the given name and hop 40 at what the fortieth link names; if that is a link too,
// the search ends refused, so a loop of links ends as well.
constexpr int MaxLinks = 40;

} // namespace

std::optional<SettingsPlace> FindSettingsPlace(const QString& fileName, FolderProblem& problem)
{
    QString current = QFileInfo(fileName).absoluteFilePath();
    for (int hop = 0; hop <= MaxLinks; ++hop) {
        const QFileInfo info(current);
        std::optional<SettingsFolder> folder = OpenSettingsFolder(info.absolutePath(), {false, false, hop == 0}, problem);
        if (!folder)
            return std::nullopt;
        const QByteArray name = QFile::encodeName(info.fileName());
        struct stat seen = {};
        if (::fstatat(folder->Fd(), name.constData(), &seen, AT_SYMLINK_NOFOLLOW) != 0) {
            // Only the name as given may be absent: the place is then where a new file can be
            // made.
            if (errno == ENOENT && hop == 0)
                return SettingsPlace{std::move(*folder), name, current};
            // Dangling: following it would create a file elsewhere.
            problem = {QStringLiteral("ist ein Verweis, dem nicht gefolgt wird"), fileName, 0};
            return std::nullopt;
        }
        if (!S_ISLNK(seen.st_mode)) {
            // Behind a link only a regular file of the effective user is accepted; a file named
            // directly is returned whatever its type or owner.
            if (hop > 0 && (!S_ISREG(seen.st_mode) || seen.st_uid != ::geteuid())) {
                problem = {QStringLiteral("ist ein Verweis, dem nicht gefolgt wird"), fileName, 0};
                return std::nullopt;
            }
            return SettingsPlace{std::move(*folder), name, current};
        }
        // The link itself is opened, so the owner check and the reading of its target concern the
        // same link even if the name is replaced in between.
        const int link = ::openat(folder->Fd(), name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        struct stat linkInfo = {};
        const std::optional<QByteArray> target =
            link >= 0 && ::fstat(link, &linkInfo) == 0 && S_ISLNK(linkInfo.st_mode)
                    && (linkInfo.st_uid == ::geteuid() || linkInfo.st_uid == 0)
                ? LinkTarget(link)
                : std::nullopt;
        if (link >= 0)
            ::close(link);
        if (!target) {
            problem = {QStringLiteral("ist ein Verweis, dem nicht gefolgt wird"), fileName, 0};
            return std::nullopt;
        }
        const QString next = QFile::decodeName(*target);
        // A relative target counts from the link's own folder: /a/b/s.ini pointing to ../c/s.ini
        // gives /a/b/../c/s.ini.
        current = QFileInfo(next).isAbsolute() ? next : info.absolutePath() + u'/' + next;
    }
    problem = {QStringLiteral("ist ein Verweis, dem nicht gefolgt wird"), fileName, 0};
    return std::nullopt;
}

} // namespace zanto
