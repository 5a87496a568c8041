#include "SettingsFolder.h"

#include "SaveMessages.h"
#include "SettingsFileTestSeam.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <deque>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zanto {

namespace {

constexpr int MaxLinks = 40;

// Descriptors of the folders walked so far, "/" first; ".." in a link's target goes back one.
class FolderStack {
public:
    ~FolderStack()
    {
        for (int fd : fds_)
            ::close(fd);
    }
    int Top() const { return fds_.back(); }
    void Push(int fd) { fds_.push_back(fd); }
    void Up()
    {
        if (fds_.size() > 1) {
            ::close(fds_.back());
            fds_.pop_back();
        }
    }
    void ToRoot()
    {
        while (fds_.size() > 1)
            Up();
    }
    uid_t TopOwner() const { return owners_.empty() ? 0 : owners_.back(); }
    gid_t TopGroup() const { return groups_.empty() ? 0 : groups_.back(); }
    void PushOwner(uid_t owner, gid_t group)
    {
        owners_.push_back(owner);
        groups_.push_back(group);
    }

private:
    std::vector<int> fds_;
    std::vector<uid_t> owners_;
    std::vector<gid_t> groups_;
};

std::deque<QByteArray> Parts(const QByteArray& path)
{
    std::deque<QByteArray> parts;
    for (const QByteArray& part : path.split('/')) {
        if (!part.isEmpty() && part != ".")
            parts.push_back(part);
    }
    return parts;
}

bool OthersMayWrite(const struct stat& info)
{
    return (info.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (info.st_mode & S_ISVTX) == 0;
}

// The user, and for root the one other user whose folders it walks into.
struct Owners {
    uid_t User = ::geteuid();
    uid_t Adopted = ::geteuid();
    bool MayAdopt = true;
    bool Accept(uid_t owner)
    {
        if (owner == User || owner == 0 || owner == Adopted)
            return true;
        if (User == 0 && Adopted == 0 && MayAdopt) {
            Adopted = owner;
            return true;
        }
        return false;
    }
};

std::optional<QByteArray> LinkTarget(int fd)
{
    QByteArray target(PATH_MAX, '\0');
    const ssize_t size = ::readlinkat(fd, "", target.data(), static_cast<size_t>(target.size()));
    if (size <= 0 || size >= target.size())
        return std::nullopt;
    target.truncate(size);
    return target;
}

QString Shown(const QByteArray& walked)
{
    return walked.isEmpty() ? QStringLiteral("/") : QFile::decodeName(walked);
}

// A folder this walk has just made: its mode does not come from the umask, and made by root
// in a user's folder it becomes that user's, both through its own descriptor.
bool SettleNewFolder(int fd, uid_t parentOwner, gid_t parentGroup)
{
    if (::fchmod(fd, 0700) != 0)
        return false;
    if (::geteuid() == 0 && parentOwner != 0)
        return ::fchown(fd, parentOwner, parentGroup) == 0;
    return true;
}

} // namespace

SettingsFolder::SettingsFolder(int fd, QString path, uid_t owner, gid_t group)
    : fd_(fd), path_(std::move(path)), owner_(owner), group_(group)
{
}

SettingsFolder::~SettingsFolder()
{
    if (fd_ >= 0)
        ::close(fd_);
}

SettingsFolder::SettingsFolder(SettingsFolder&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)), owner_(other.owner_), group_(other.group_)
{
}

SettingsFolder& SettingsFolder::operator=(SettingsFolder&& other) noexcept
{
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        path_ = std::move(other.path_);
        owner_ = other.owner_;
        group_ = other.group_;
    }
    return *this;
}

bool SettingsFolder::Trusts(uid_t owner) const
{
    return owner == ::geteuid() || (::geteuid() == 0 && owner == owner_);
}

void SettingsFolder::GiveToOwner(int fd) const
{
    if (::geteuid() == 0 && owner_ != 0) {
        // A group root cannot hand over leaves the file root's group only.
        [[maybe_unused]] const int ignored = ::fchown(fd, owner_, group_);
    }
}

std::optional<SettingsFolder> OpenSettingsFolder(const QString& path, FolderOptions options, FolderProblem& problem)
{
    const QByteArray absolute = QFile::encodeName(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    auto fail = [&](const QByteArray& where, const QString& why, int error) -> std::optional<SettingsFolder> {
        problem = {why, Shown(where), error};
        return std::nullopt;
    };
    FolderStack stack;
    const int root = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (root < 0)
        return fail("/", QStringLiteral("ist nicht erreichbar"), errno);
    stack.Push(root);
    stack.PushOwner(0, 0);
    Owners owners;
    owners.MayAdopt = options.AdoptOwner;
    std::deque<QByteArray> parts = Parts(absolute);
    QByteArray walked;
    int links = 0;
    while (!parts.empty()) {
        const QByteArray part = parts.front();
        parts.pop_front();
        if (part == "..") {
            stack.Up();
            walked.truncate(std::max<qsizetype>(0, walked.lastIndexOf('/')));
            continue;
        }
        const bool last = parts.empty();
        const QByteArray here = walked + '/' + part;
        int fd = ::openat(stack.Top(), part.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        bool made = false;
        if (fd < 0 && errno == ENOENT && options.Create) {
            made = ::mkdirat(stack.Top(), part.constData(), 0700) == 0;
            if (!made && errno != EEXIST)
                return fail(here, QStringLiteral("lässt sich nicht anlegen"), errno);
            test::Step("folder made");
            // Opened as a folder, never through a link: whatever took its name meanwhile is
            // looked at like any other folder on the way, and never given away.
            fd = ::openat(stack.Top(), part.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        }
        if (fd < 0)
            return fail(here, QStringLiteral("ist nicht erreichbar"), errno);
        struct stat info = {};
        if (::fstat(fd, &info) != 0) {
            const int error = errno;
            ::close(fd);
            return fail(here, QStringLiteral("lässt sich nicht prüfen"), error);
        }
        if (S_ISLNK(info.st_mode)) {
            // Only the user's or root's: root never follows a link the user could aim anywhere.
            const bool trusted = info.st_uid == owners.User || info.st_uid == 0;
            const std::optional<QByteArray> target = trusted ? LinkTarget(fd) : std::nullopt;
            ::close(fd);
            if (!target || ++links > MaxLinks)
                return fail(here, QStringLiteral("ist ein Verweis, dem nicht gefolgt wird"), 0);
            std::deque<QByteArray> next = Parts(*target);
            parts.insert(parts.begin(), next.begin(), next.end());
            if (target->startsWith('/')) {
                stack.ToRoot();
                walked.clear();
            }
            continue;
        }
        if (!S_ISDIR(info.st_mode)) {
            ::close(fd);
            return fail(here, QStringLiteral("ist kein Ordner"), ENOTDIR);
        }
        if (made && (info.st_uid != ::geteuid() || !SettleNewFolder(fd, stack.TopOwner(), stack.TopGroup()))) {
            // Not the folder just made: someone put another one in its place.
            const int error = errno;
            ::close(fd);
            return fail(here, QStringLiteral("wurde beim Anlegen ausgetauscht"), made ? error : 0);
        }
        if (made)
            ::fstat(fd, &info);
        if (!owners.Accept(info.st_uid)) {
            ::close(fd);
            return fail(here, QStringLiteral("gehört einem anderen Benutzer"), 0);
        }
        if (OthersMayWrite(info)) {
            const bool own = info.st_uid == owners.User || (owners.User == 0 && info.st_uid == owners.Adopted);
            if (!(last && options.MakePrivate && own)) {
                ::close(fd);
                return fail(here, QStringLiteral("ist für andere beschreibbar"), 0);
            }
            // Through a descriptor that can change it: an O_PATH one cannot.
            const int opened = ::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            const bool closed = opened >= 0 && ::fchmod(opened, info.st_mode & static_cast<mode_t>(07755)) == 0;
            const int error = errno;
            if (opened >= 0)
                ::close(opened);
            if (!closed) {
                ::close(fd);
                return fail(here, QStringLiteral("ist für andere beschreibbar und lässt sich nicht schließen"), error);
            }
            ReportSettingsProblem(QStringLiteral("Der Ordner %1 war für andere beschreibbar und ist es nun nicht mehr")
                                      .arg(Quoted(Shown(here))));
        }
        stack.Push(fd);
        stack.PushOwner(info.st_uid, info.st_gid);
        walked = here;
    }
    // The walk's descriptors only find their way; the folder's own can be read and synced.
    const int fd = ::openat(stack.Top(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return fail(walked, QStringLiteral("ist nicht lesbar"), errno);
    return SettingsFolder(fd, QFile::decodeName(absolute), stack.TopOwner(), stack.TopGroup());
}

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
            if (errno == ENOENT && hop == 0)
                return SettingsPlace{std::move(*folder), name, current};
            // Dangling: following it would create a file elsewhere.
            problem = {QStringLiteral("ist ein Verweis, dem nicht gefolgt wird"), fileName, 0};
            return std::nullopt;
        }
        if (!S_ISLNK(seen.st_mode)) {
            if (hop > 0 && (!S_ISREG(seen.st_mode) || seen.st_uid != ::geteuid())) {
                problem = {QStringLiteral("ist ein Verweis, dem nicht gefolgt wird"), fileName, 0};
                return std::nullopt;
            }
            return SettingsPlace{std::move(*folder), name, current};
        }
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
        current = QFileInfo(next).isAbsolute() ? next : info.absolutePath() + u'/' + next;
    }
    problem = {QStringLiteral("ist ein Verweis, dem nicht gefolgt wird"), fileName, 0};
    return std::nullopt;
}

} // namespace zanto
