/*
 * Path string helpers plus the process's launch, project and engine directories. The helpers work
 * on UTF-16 copies of FString and accept both '/' and '\\' as separators. A second character ':'
 * marks a drive. Relative paths are made full against a base, the launch directory by default, and
 * then Collapse folds "." and ".." parts. The three directories live in one heap object behind a
 * mutex; each setter resolves its input against LaunchDir and stores it with a trailing '/'.
 */
#include "Misc/Paths.h"

#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

namespace
{
using FPathString = std::u16string;

bool IsSeparator(char16_t Char)
{
    return Char == u'/' || Char == u'\\';
}

FPathString ToPath(const FString& Path)
{
    return FPathString(*Path, Path.Len());
}

FString FromPath(const FPathString& Path)
{
    return FString(std::u16string_view(Path));
}

// Rewrites each backslash to '/' in a copy; SplitParts and Collapse look only for '/', so their
// input must pass through here first.
FPathString Normalized(FPathString Path)
{
    for (char16_t& Char : Path)
    {
        if (Char == u'\\')
        {
            Char = u'/';
        }
    }
    return Path;
}

size_t LastSeparator(const FPathString& Path)
{
    for (size_t Index = Path.size(); Index > 0; --Index)
    {
        if (IsSeparator(Path[Index - 1]))
        {
            return Index - 1;
        }
    }
    return FPathString::npos;
}

FPathString CleanFilename(const FPathString& Path)
{
    const size_t Separator = LastSeparator(Path);
    return Separator == FPathString::npos ? Path : Path.substr(Separator + 1);
}

// The position of the extension's '.' in Path, or npos.
size_t ExtensionDot(const FPathString& Path)
{
    const size_t Separator = LastSeparator(Path);
    const size_t Dot = Path.rfind(u'.');
    // A dot before the last separator belongs to a directory, so "dir.v2/file" has no extension.
    if (Dot == FPathString::npos || (Separator != FPathString::npos && Dot < Separator))
    {
        return FPathString::npos;
    }
    return Dot;
}

bool IsRelativePath(const FPathString& Path)
{
    const bool bRooted = !Path.empty() && IsSeparator(Path[0]);
    // A leading separator or a second character ':' makes a path absolute, e.g. "/a", "C:" or
    // "C:foo".
    const bool bDrive = Path.size() >= 2 && Path[1] == u':';
    return !bRooted && !bDrive;
}

std::vector<FPathString> SplitParts(const FPathString& Path)
{
    std::vector<FPathString> Parts;
    size_t Start = 0;
    // Using <= lets the part after the last '/' be taken; empty parts from "//" or a leading or
    // trailing '/' are skipped. E.g. "/a//b/" gives "a", "b".
    while (Start <= Path.size())
    {
        size_t End = Path.find(u'/', Start);
        if (End == FPathString::npos)
        {
            End = Path.size();
        }
        if (End > Start)
        {
            Parts.push_back(Path.substr(Start, End - Start));
        }
        Start = End + 1;
    }
    return Parts;
}

// Normalized path with "." and "dir/.." folded; false when ".." climbs above the start.
bool Collapse(const FPathString& InPath, FPathString& OutPath)
{
    const FPathString Path = Normalized(InPath);
    const bool bRooted = !Path.empty() && Path[0] == u'/';
    const bool bTrailing = Path.size() > 1 && Path.back() == u'/';
    std::vector<FPathString> Kept;
    for (FPathString& Part : SplitParts(Path))
    {
        if (Part == u".")
        {
            continue;
        }
        if (Part == u"..")
        {
            // A ".." with nothing left to drop, or with only a drive such as "C:" left, would
            // climb above the start, so the whole collapse fails and callers keep the uncollapsed
            // path. E.g. "a/../../b" fails at the second "..".
            if (Kept.empty() || (Kept.size() == 1 && Kept[0].size() == 2 && Kept[0][1] == u':'))
            {
                return false;
            }
            Kept.pop_back();
            continue;
        }
        Kept.push_back(std::move(Part));
    }
    OutPath.clear();
    // The leading '/' and, for inputs longer than one character, the trailing '/' are put back
    // around the rejoined parts: "/a/./b/../c/" becomes "/a/c/".
    if (bRooted)
    {
        OutPath += u'/';
    }
    for (size_t Index = 0; Index < Kept.size(); ++Index)
    {
        OutPath += Kept[Index];
        if (Index + 1 < Kept.size() || bTrailing)
        {
            OutPath += u'/';
        }
    }
    return true;
}

FPathString FullPath(const FPathString& Base, const FPathString& Path)
{
    FPathString Combined = Normalized(Path);
    // Only relative input gets Base prepended, with a '/' added between them when Base lacks one.
    if (IsRelativePath(Combined))
    {
        FPathString Prefix = Normalized(Base);
        if (!Prefix.empty() && Prefix.back() != u'/')
        {
            Prefix += u'/';
        }
        Combined = Prefix + Combined;
    }
    FPathString Collapsed;
    // If collapsing fails, the joined path comes back with its ".." parts intact.
    return Collapse(Combined, Collapsed) ? Collapsed : Combined;
}

FPathString WithTrailingSlash(FPathString Path)
{
    if (Path.empty() || Path.back() != u'/')
    {
        Path += u'/';
    }
    return Path;
}

// Never destroyed, so paths stay usable from static destructors.
struct FDirectories
{
    std::mutex Mutex;
    FPathString LaunchDir;
    FPathString ProjectDir;
    FPathString EngineDir;

    static FDirectories& Get()
    {
        // Built on the first call: all three directories start as the current working directory
        // with a trailing '/', or "/" if it cannot be read.
        static FDirectories* Dirs = []
        {
            FDirectories* Created = new FDirectories;
            std::error_code Error;
            const std::filesystem::path Current = std::filesystem::current_path(Error);
            const std::string Utf8 = Error ? std::string("/") : Current.string();
            Created->LaunchDir = WithTrailingSlash(ToPath(FString::FromUTF8(Utf8)));
            Created->ProjectDir = Created->LaunchDir;
            Created->EngineDir = Created->LaunchDir;
            return Created;
        }();
        return *Dirs;
    }

    // The member pointer picks which string to copy out under the lock.
    FString Read(const FPathString FDirectories::*Member)
    {
        std::lock_guard Lock(Mutex);
        return FromPath(this->*Member);
    }

    void Write(FPathString FDirectories::*Member, const FString& Dir)
    {
        std::lock_guard Lock(Mutex);
        // Relative input is resolved against the current LaunchDir, so setting LaunchDir to "sub"
        // gives "<old launch>/sub/".
        this->*Member = WithTrailingSlash(FullPath(LaunchDir, ToPath(Dir)));
    }
};

// Records the launch directory when the library loads, before anyone can change directory.
[[maybe_unused]] const bool bLaunchDirCaptured = (FDirectories::Get(), true);
} // namespace

FString FPaths::LaunchDir() { return FDirectories::Get().Read(&FDirectories::LaunchDir); }
FString FPaths::ProjectDir() { return FDirectories::Get().Read(&FDirectories::ProjectDir); }
FString FPaths::EngineDir() { return FDirectories::Get().Read(&FDirectories::EngineDir); }
// Appends to whatever ProjectDir or EngineDir hold at call time; both always end in '/'.
FString FPaths::ProjectContentDir() { return ProjectDir() + TEXT("Content/"); }
FString FPaths::ProjectPluginsDir() { return ProjectDir() + TEXT("Plugins/"); }
FString FPaths::ProjectSavedDir() { return ProjectDir() + TEXT("Saved/"); }
FString FPaths::EnginePluginsDir() { return EngineDir() + TEXT("Plugins/"); }
void FPaths::SetLaunchDir(const FString& Dir) { FDirectories::Get().Write(&FDirectories::LaunchDir, Dir); }
void FPaths::SetProjectDir(const FString& Dir) { FDirectories::Get().Write(&FDirectories::ProjectDir, Dir); }
void FPaths::SetEngineDir(const FString& Dir) { FDirectories::Get().Write(&FDirectories::EngineDir, Dir); }

FString FPaths::CombineInternal(const TCHAR* const* Parts, int32 NumParts)
{
    FPathString Result;
    for (int32 Index = 0; Index < NumParts; ++Index)
    {
        FPathString Part(Parts[Index]);
        if (Part.empty())
        {
            continue;
        }
        // Separators at each join are trimmed on both sides and replaced by one '/', while the
        // first part is kept as given. E.g. "a/", "/b", "c" gives "a/b/c". Empty parts are
        // skipped.
        if (!Result.empty())
        {
            while (!Result.empty() && IsSeparator(Result.back()))
            {
                Result.pop_back();
            }
            size_t Skip = 0;
            while (Skip < Part.size() && IsSeparator(Part[Skip]))
            {
                ++Skip;
            }
            Result += u'/';
            Result.append(Part, Skip);
        }
        else
        {
            Result = std::move(Part);
        }
    }
    return FromPath(Result);
}

FString FPaths::GetPath(const FString& InPath)
{
    const FPathString Path = ToPath(InPath);
    const size_t Separator = LastSeparator(Path);
    // No separator gives an empty path; otherwise the result is everything before the last one, so
    // "a/b/c.txt" gives "a/b".
    return Separator == FPathString::npos ? FString() : FromPath(Path.substr(0, Separator));
}

FString FPaths::GetCleanFilename(const FString& InPath)
{
    return FromPath(CleanFilename(ToPath(InPath)));
}

FString FPaths::GetBaseFilename(const FString& InPath, bool bRemovePath)
{
    FPathString Path = bRemovePath ? CleanFilename(ToPath(InPath)) : ToPath(InPath);
    const size_t Dot = ExtensionDot(Path);
    return FromPath(Dot == FPathString::npos ? Path : Path.substr(0, Dot));
}

FString FPaths::GetExtension(const FString& InPath, bool bIncludeDot)
{
    const FPathString Name = CleanFilename(ToPath(InPath));
    // Searches only the clean filename, so a dot in a directory never counts; "archive.tar.gz"
    // gives "gz".
    const size_t Dot = Name.rfind(u'.');
    return Dot == FPathString::npos ? FString() : FromPath(Name.substr(bIncludeDot ? Dot : Dot + 1));
}

FString FPaths::ChangeExtension(const FString& InPath, const FString& InNewExtension)
{
    const FPathString Path = ToPath(InPath);
    const size_t Dot = ExtensionDot(Path);
    if (Dot == FPathString::npos)
    {
        return InPath;
    }
    FPathString Result = Path.substr(0, Dot);
    FPathString Extension = ToPath(InNewExtension);
    if (!Extension.empty())
    {
        // The new extension may come with or without its dot; an empty one strips the extension,
        // turning "a.txt" into "a".
        if (Extension[0] != u'.')
        {
            Result += u'.';
        }
        Result += Extension;
    }
    return FromPath(Result);
}

void FPaths::Split(const FString& InPath, FString& PathPart, FString& FilenamePart, FString& ExtensionPart)
{
    PathPart = GetPath(InPath);
    FilenamePart = GetBaseFilename(InPath);
    ExtensionPart = GetExtension(InPath);
}

bool FPaths::FileExists(const FString& InPath)
{
    std::error_code Error;
    return std::filesystem::is_regular_file(InPath.ToUTF8(), Error);
}

bool FPaths::DirectoryExists(const FString& InPath)
{
    std::error_code Error;
    return std::filesystem::is_directory(InPath.ToUTF8(), Error);
}

bool FPaths::IsRelative(const FString& InPath)
{
    return IsRelativePath(ToPath(InPath));
}

void FPaths::NormalizeFilename(FString& InPath)
{
    InPath = FromPath(Normalized(ToPath(InPath)));
}

void FPaths::NormalizeDirectoryName(FString& InPath)
{
    FPathString Path = Normalized(ToPath(InPath));
    // Trailing slashes are trimmed, but a lone "/" and a drive root such as "C:/" are kept.
    while (Path.size() > 1 && Path.back() == u'/' && !(Path.size() == 3 && Path[1] == u':'))
    {
        Path.pop_back();
    }
    InPath = FromPath(Path);
}

bool FPaths::CollapseRelativeDirectories(FString& InPath)
{
    FPathString Collapsed;
    if (!Collapse(ToPath(InPath), Collapsed))
    {
        return false;
    }
    InPath = FromPath(Collapsed);
    return true;
}

FString FPaths::ConvertRelativePathToFull(const FString& InPath)
{
    return ConvertRelativePathToFull(LaunchDir(), InPath);
}

FString FPaths::ConvertRelativePathToFull(const FString& BasePath, const FString& InPath)
{
    return FromPath(FullPath(ToPath(BasePath), ToPath(InPath)));
}

void FPaths::MakeStandardFilename(FString& InPath)
{
    InPath = ConvertRelativePathToFull(InPath);
}

bool FPaths::MakePathRelativeTo(FString& InPath, const TCHAR* InRelativeTo)
{
    const FPathString Launch = ToPath(LaunchDir());
    const FPathString Target = FullPath(Launch, ToPath(InPath));
    FPathString Base = FullPath(Launch, InRelativeTo ? FPathString(InRelativeTo) : FPathString());
    // A base without a trailing '/' is treated as a file and cut back to its directory:
    // "/p/x/file.txt" becomes "/p/x/". A null InRelativeTo resolves to the launch directory.
    if (Base.empty() || Base.back() != u'/')
    {
        const size_t Separator = LastSeparator(Base);
        Base = Separator == FPathString::npos ? FPathString() : Base.substr(0, Separator + 1);
    }
    const std::vector<FPathString> TargetParts = SplitParts(Target);
    const std::vector<FPathString> BaseParts = SplitParts(Base);
    // Paths on different drives have no relative form.
    const auto Drive = [](const std::vector<FPathString>& Parts)
    {
        return !Parts.empty() && Parts[0].size() == 2 && Parts[0][1] == u':' ? Parts[0] : FPathString();
    };
    if (Drive(TargetParts) != Drive(BaseParts))
    {
        return false;
    }
    // Past the shared leading parts, each remaining base part becomes "../" and the remaining
    // target parts follow. E.g. target "/p/a/b.txt" from base "/p/c/" gives "../a/b.txt".
    size_t Common = 0;
    while (Common < TargetParts.size() && Common < BaseParts.size() && TargetParts[Common] == BaseParts[Common])
    {
        ++Common;
    }
    FPathString Result;
    for (size_t Index = Common; Index < BaseParts.size(); ++Index)
    {
        Result += u"../";
    }
    for (size_t Index = Common; Index < TargetParts.size(); ++Index)
    {
        Result += TargetParts[Index];
        if (Index + 1 < TargetParts.size())
        {
            Result += u'/';
        }
    }
    // A trailing '/' on the target, meaning a directory, is carried over to the result.
    if (!Target.empty() && Target.back() == u'/' && !Result.empty() && Result.back() != u'/')
    {
        Result += u'/';
    }
    InPath = FromPath(Result);
    return true;
}

bool FPaths::IsSamePath(const FString& PathA, const FString& PathB)
{
    FString FullA = ConvertRelativePathToFull(PathA);
    FString FullB = ConvertRelativePathToFull(PathB);
    NormalizeDirectoryName(FullA);
    NormalizeDirectoryName(FullB);
    // Both paths are made full and stripped of trailing slashes first, so "dir/" and "./dir"
    // match; letter case still matters.
    return FullA.Equals(FullB, ESearchCase::CaseSensitive);
}
