#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

#include <sys/stat.h>
#include <sys/types.h>

namespace zanto {

// The folder and link rule. A folder is opened once, by a walk from "/" that looks at every
// folder and every link on the way; from then on everything the save does there goes through
// the folder's descriptor, so swapping a path for a link afterwards redirects nothing.
//
// The rule: every folder on the way, and every link followed, belongs to the user or to root
// (for root running with a user's home: to root or that one user, the owner of the first
// folder on the way that is not root's), and no one else may write to a folder on the way
// unless it is sticky (where others may add names but not replace the user's). Links are
// followed at most 40 deep.
//
// Under a crash nothing is left half made: a folder is made with mkdir, then opened without
// following links and checked, and only then given its mode and, made by root in a user's
// folder, its owner, through its own descriptor.

struct FolderProblem {
    QString Why; // one German sentence part, after the folder's quoted name
    QString Path;
    int Error = 0;
};

class SettingsFolder {
public:
    SettingsFolder() = default;
    SettingsFolder(int fd, QString path, uid_t owner, gid_t group);
    ~SettingsFolder();
    SettingsFolder(SettingsFolder&& other) noexcept;
    SettingsFolder& operator=(SettingsFolder&& other) noexcept;
    SettingsFolder(const SettingsFolder&) = delete;
    SettingsFolder& operator=(const SettingsFolder&) = delete;

    int Fd() const { return fd_; }
    const QString& Path() const { return path_; }
    // Files root makes here are given to the folder's owner, so the user can go on using them.
    uid_t Owner() const { return owner_; }
    gid_t Group() const { return group_; }
    // Whose files here may be read: the user's, and the folder owner's when root runs.
    bool Trusts(uid_t owner) const;
    // Gives a file root just made here to the folder's owner; nothing for anyone else.
    void GiveToOwner(int fd) const;

private:
    int fd_ = -1;
    QString path_;
    uid_t owner_ = 0;
    gid_t group_ = 0;
};

struct FolderOptions {
    bool Create = false;      // missing folders are made, closed to others
    bool MakePrivate = false; // the last folder, the user's own, is closed to others' writing
    // Root may walk into one other user's folders (its home under sudo -E); not at the end of a
    // link, which that user could have aimed there.
    bool AdoptOwner = true;
};

std::optional<SettingsFolder> OpenSettingsFolder(const QString& path, FolderOptions options, FolderProblem& problem);

// Where a settings file lies: its folder, opened through the rule, and its name there. A
// name that is a link is followed when the link and the whole way to its end pass the rule
// and the end is a regular file of the user's.
struct SettingsPlace {
    SettingsFolder Folder;
    QByteArray Name;
    QString Path; // for messages
};
std::optional<SettingsPlace> FindSettingsPlace(const QString& fileName, FolderProblem& problem);

// True where someone besides the owner may add or replace names in the folder: others may
// write it, or its group may and holds someone else; a sticky folder lets no one replace
// another's names.
bool OthersMayWrite(const struct stat& info);

// What the link open as fd (O_PATH, not followed) points to; none when it cannot be read.
std::optional<QByteArray> LinkTarget(int fd);

} // namespace zanto
