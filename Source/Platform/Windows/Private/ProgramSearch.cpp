#include "Windows/ProgramSearch.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Where a path given to exec lands, seen from this process: exec runs after the change of folder.
std::string SeenFromHere(const std::string& Path, const std::string& WorkingDirectory)
{
    if (Path.starts_with('/') || WorkingDirectory.empty())
    {
        return Path;
    }
    return WorkingDirectory + "/" + Path;
}

bool IsFolder(const std::string& Path)
{
    struct stat Status;
    return ::stat(Path.c_str(), &Status) == 0 && S_ISDIR(Status.st_mode);
}

// The folder a missing file would be in, seen from this process.
std::string FolderOf(const std::string& Here)
{
    const size_t Slash = Here.rfind('/');
    if (Slash == std::string::npos)
    {
        return ".";
    }
    return Slash == 0 ? std::string("/") : Here.substr(0, Slash);
}

// What exec would make of the file at Path.
FProgramSearch Check(const std::string& Path, const std::string& WorkingDirectory)
{
    FProgramSearch Result;
    Result.Path = Path;
    const std::string Here = SeenFromHere(Path, WorkingDirectory);
    struct stat Status;
    if (::stat(Here.c_str(), &Status) != 0)
    {
        Result.Errno = errno;
        switch (Result.Errno)
        {
        case ENOENT: Result.Fault = IsFolder(FolderOf(Here)) ? EProgramFault::NotFound : EProgramFault::NoSuchFolder; break;
        case ENOTDIR: Result.Fault = EProgramFault::NoSuchFolder; break;
        case EACCES: Result.Fault = EProgramFault::AccessDenied; break;
        default: Result.Fault = EProgramFault::Other; break;
        }
        return Result;
    }
    // exec refuses folders and anything but a regular file with EACCES, as it does a file without
    // the right to execute it (which a file system mounted without execution denies to everyone).
    Result.Errno = EACCES;
    if (S_ISDIR(Status.st_mode))
    {
        Result.Fault = EProgramFault::IsFolder;
    }
    else if (!S_ISREG(Status.st_mode) || ::faccessat(AT_FDCWD, Here.c_str(), X_OK, AT_EACCESS) != 0)
    {
        Result.Fault = EProgramFault::NotExecutable;
    }
    else
    {
        Result.Fault = EProgramFault::None;
        Result.Errno = 0;
    }
    return Result;
}

std::string SearchFolders()
{
    if (const char* Path = std::getenv("PATH"))
    {
        return Path;
    }
    char Default[256];
    const size_t Length = ::confstr(_CS_PATH, Default, sizeof(Default));
    return Length > 0 && Length <= sizeof(Default) ? std::string(Default) : std::string("/bin:/usr/bin");
}
} // namespace

std::string FProgramSearch::PathSeenFrom(const std::string& WorkingDirectory) const
{
    return SeenFromHere(Path, WorkingDirectory);
}

FProgramSearch FProgramSearch::Find(const std::string& Name, const std::string& WorkingDirectory)
{
    if (Name.empty())
    {
        FProgramSearch Nothing;
        Nothing.Errno = ENOENT;
        return Nothing;
    }
    if (Name.find('/') != std::string::npos)
    {
        return Check(Name, WorkingDirectory);
    }
    const std::string Folders = SearchFolders();
    // The first file or folder passed over is the fault given; an error that says nothing of what
    // is there (a link loop) only when there is none.
    FProgramSearch PassedOver;
    bool bPassedOver = false;
    FProgramSearch Unreadable;
    bool bUnreadable = false;
    size_t Start = 0;
    while (true)
    {
        const size_t End = Folders.find(':', Start);
        const std::string Folder = Folders.substr(Start, End == std::string::npos ? std::string::npos : End - Start);
        // An empty entry is the working directory.
        FProgramSearch Candidate = Check(Folder.empty() ? Name : Folder + "/" + Name, WorkingDirectory);
        // As the shells do, whatever stands in the way in one folder (a link loop as much as a
        // file that may not be executed) only passes that folder over.
        switch (Candidate.Fault)
        {
        case EProgramFault::None: return Candidate;
        case EProgramFault::NotFound:
        case EProgramFault::NoSuchFolder: break;
        case EProgramFault::IsFolder:
        case EProgramFault::NotExecutable:
        case EProgramFault::AccessDenied:
            if (!bPassedOver)
            {
                PassedOver = Candidate;
                bPassedOver = true;
            }
            break;
        case EProgramFault::Other:
            if (!bUnreadable)
            {
                Unreadable = Candidate;
                bUnreadable = true;
            }
            break;
        }
        if (End == std::string::npos)
        {
            break;
        }
        Start = End + 1;
    }
    if (bPassedOver || bUnreadable)
    {
        return bPassedOver ? PassedOver : Unreadable;
    }
    FProgramSearch Missing;
    Missing.Path = Name;
    Missing.Errno = ENOENT;
    return Missing;
}
