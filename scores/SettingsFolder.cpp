#include "SettingsFolder.h"

#include "SaveMessages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <deque>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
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

} // namespace

bool GroupIsOwnerAlone(gid_t group, uid_t owner)
{
    // Debian gives every user a group of their own, and with umask 002 their folders are
    // group-writable; that group lets no one else in when the owner is its only member, by
    // their primary group and by the group's own list alike.
    const struct passwd* user = ::getpwuid(owner);
    const struct group* entry = ::getgrgid(group);
    if (user == nullptr || entry == nullptr)
        return false;
    const QByteArray ownerName = user->pw_name;
    for (char** member = entry->gr_mem; *member != nullptr; ++member) {
        if (ownerName != *member)
            return false;
    }
    bool ownerIn = entry->gr_mem[0] != nullptr;
    ::setpwent();
    while (const struct passwd* other = ::getpwent()) {
        if (other->pw_gid != group)
            continue;
        if (other->pw_uid != owner) {
            ::endpwent();
            return false;
        }
        ownerIn = true;
    }
    ::endpwent();
    return ownerIn;
}

bool OthersMayWrite(const struct stat& info)
{
    if ((info.st_mode & S_ISVTX) != 0)
        return false;
    return (info.st_mode & S_IWOTH) != 0 || ((info.st_mode & S_IWGRP) != 0 && !GroupIsOwnerAlone(info.st_gid, info.st_uid));
}

std::optional<QByteArray> LinkTarget(int fd)
{
    QByteArray target(PATH_MAX, '\0');
    const ssize_t size = ::readlinkat(fd, "", target.data(), static_cast<size_t>(target.size()));
    if (size <= 0 || size >= target.size())
        return std::nullopt;
    target.truncate(size);
    return target;
}

namespace {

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

namespace {

// One walk from "/" to a folder, a part at a time; each part is a folder entered under the
// rule, a link whose target goes in front of the parts still to walk, or the end of the walk.
class FolderWalk {
public:
    FolderWalk(FolderOptions options, FolderProblem& problem) : options_(options), problem_(problem)
    {
        owners_.MayAdopt = options.AdoptOwner;
    }

    std::optional<SettingsFolder> Run(const QByteArray& absolute)
    {
        const int root = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (root < 0)
            return Fail("/", QStringLiteral("ist nicht erreichbar"), errno);
        stack_.Push(root);
        stack_.PushOwner(0, 0);
        parts_ = Parts(absolute);
        while (!parts_.empty()) {
            const QByteArray part = parts_.front();
            parts_.pop_front();
            if (part == "..") {
                stack_.Up();
                walked_.truncate(std::max<qsizetype>(0, walked_.lastIndexOf('/')));
            } else if (!Enter(part)) {
                return std::nullopt;
            }
        }
        // The walk's descriptors only find their way; the folder's own can be read and synced.
        const int fd = ::openat(stack_.Top(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return Fail(walked_, QStringLiteral("ist nicht lesbar"), errno);
        return SettingsFolder(fd, QFile::decodeName(absolute), stack_.TopOwner(), stack_.TopGroup());
    }

private:
    std::nullopt_t Fail(const QByteArray& where, const QString& why, int error)
    {
        problem_ = {why, Shown(where), error};
        return std::nullopt;
    }
    bool Refuse(int fd, const QByteArray& where, const QString& why, int error)
    {
        if (fd >= 0)
            ::close(fd);
        Fail(where, why, error);
        return false;
    }

    bool Enter(const QByteArray& part)
    {
        const QByteArray here = walked_ + '/' + part;
        bool made = false;
        const int fd = OpenOrMake(part, here, made);
        if (fd < 0)
            return false;
        struct stat info = {};
        if (::fstat(fd, &info) != 0)
            return Refuse(fd, here, QStringLiteral("lässt sich nicht prüfen"), errno);
        if (S_ISLNK(info.st_mode))
            return Follow(fd, info, here);
        if (!S_ISDIR(info.st_mode))
            return Refuse(fd, here, QStringLiteral("ist kein Ordner"), ENOTDIR);
        if (made && (info.st_uid != ::geteuid() || !SettleNewFolder(fd, stack_.TopOwner(), stack_.TopGroup())
                     || ::fstat(fd, &info) != 0))
            // Not the folder just made: someone put another one in its place.
            return Refuse(fd, here, QStringLiteral("wurde beim Anlegen ausgetauscht"), errno);
        if (!owners_.Accept(info.st_uid))
            return Refuse(fd, here, QStringLiteral("gehört einem anderen Benutzer"), 0);
        if (OthersMayWrite(info) && !CloseToOthers(fd, info, here))
            return false;
        stack_.Push(fd);
        stack_.PushOwner(info.st_uid, info.st_gid);
        walked_ = here;
        return true;
    }

    int OpenOrMake(const QByteArray& part, const QByteArray& here, bool& made)
    {
        int fd = ::openat(stack_.Top(), part.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0 && errno == ENOENT && options_.Create) {
            made = ::mkdirat(stack_.Top(), part.constData(), 0700) == 0;
            if (!made && errno != EEXIST) {
                Refuse(-1, here, QStringLiteral("lässt sich nicht anlegen"), errno);
                return -1;
            }
            // Opened as a folder, never through a link: whatever took its name meanwhile is
            // looked at like any other folder on the way, and never given away.
            fd = ::openat(stack_.Top(), part.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        }
        if (fd < 0)
            Fail(here, QStringLiteral("ist nicht erreichbar"), errno);
        return fd;
    }

    bool Follow(int fd, const struct stat& info, const QByteArray& here)
    {
        // Only the user's or root's: root never follows a link the user could aim anywhere.
        const bool trusted = info.st_uid == owners_.User || info.st_uid == 0;
        const std::optional<QByteArray> target = trusted ? LinkTarget(fd) : std::nullopt;
        ::close(fd);
        if (!target || ++links_ > MaxLinks)
            return Refuse(-1, here, QStringLiteral("ist ein Verweis, dem nicht gefolgt wird"), 0);
        const std::deque<QByteArray> next = Parts(*target);
        parts_.insert(parts_.begin(), next.begin(), next.end());
        if (target->startsWith('/')) {
            stack_.ToRoot();
            walked_.clear();
        }
        return true;
    }

    // Only the last folder, the user's own, when asked; through a descriptor that can change
    // it, which an O_PATH one cannot.
    bool CloseToOthers(int fd, const struct stat& info, const QByteArray& here)
    {
        const bool own = info.st_uid == owners_.User || (owners_.User == 0 && info.st_uid == owners_.Adopted);
        if (!parts_.empty() || !options_.MakePrivate || !own)
            return Refuse(fd, here, QStringLiteral("ist für andere beschreibbar"), 0);
        const int opened = ::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const bool closed = opened >= 0 && ::fchmod(opened, info.st_mode & static_cast<mode_t>(07755)) == 0;
        const int error = errno;
        if (opened >= 0)
            ::close(opened);
        if (!closed)
            return Refuse(fd, here, QStringLiteral("ist für andere beschreibbar und lässt sich nicht schließen"), error);
        ReportSettingsProblem(QStringLiteral("Der Ordner %1 war für andere beschreibbar und ist es nun nicht mehr")
                                  .arg(Quoted(Shown(here))));
        return true;
    }

    FolderOptions options_;
    FolderProblem& problem_;
    FolderStack stack_;
    Owners owners_;
    std::deque<QByteArray> parts_;
    QByteArray walked_;
    int links_ = 0;
};

} // namespace

std::optional<SettingsFolder> OpenSettingsFolder(const QString& path, FolderOptions options, FolderProblem& problem)
{
    return FolderWalk(options, problem).Run(QFile::encodeName(QDir::cleanPath(QFileInfo(path).absoluteFilePath())));
}

} // namespace zanto
