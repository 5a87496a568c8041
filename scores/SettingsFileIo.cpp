// A list to and from a file as it stands, for a caller that keeps no book: the same folder
// rule, whole-file read and atomic write as a save, without the lock.
#include "ScoreBook.h"

#include "SaveMessages.h"
#include "SettingsText.h"

namespace zanto {

WholeFile ReadSettingsFile(const QString& fileName)
{
    FolderProblem problem;
    const std::optional<SettingsPlace> place = FindSettingsPlace(fileName, problem);
    if (!place)
        return {LoadResult::Unreadable, {}, problem.Why, problem.Error, {}};
    return ReadWholeFile(place->Folder.Fd(), place->Name);
}

LoadResult LoadSettingsFile(Settings& settings, const QString& fileName)
{
    settings.SetLines({});
    const WholeFile file = ReadSettingsFile(fileName);
    if (file.Result == LoadResult::Loaded)
        ParseSettings(settings, file.Bytes);
    return file.Result;
}

bool SaveSettingsFile(const Settings& settings, const QString& fileName)
{
    FolderProblem problem;
    const std::optional<SettingsPlace> place = FindSettingsPlace(fileName, problem);
    if (!place) {
        ReportNotSaved(fileName, problem.Why, problem.Error);
        return false;
    }
    const WholeFile now = ReadWholeFile(place->Folder.Fd(), place->Name);
    const SaveNames names(place->Name);
    NewFile::Failure failure;
    std::optional<NewFile> file = NewFile::Write(place->Folder, SettingsBytes(settings),
                                                 SettingsFileRights(place->Folder, now.Result == LoadResult::Loaded ? &now.Info : nullptr),
                                                 names.TemporaryPrefix, failure);
    if (!file || !file->Rename(names.File, failure) || !SyncFolder(place->Folder.Fd())) {
        ReportNotSaved(place->Path, failure.Why, failure.Error);
        return false;
    }
    return true;
}

} // namespace zanto
