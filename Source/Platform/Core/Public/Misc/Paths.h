#pragma once

// Path strings. Separators are '/' (a '\\' is accepted on input and turned into '/' by the
// Normalize functions). Directory getters return full paths ending in '/'.
//
// The directories are set by the host: LaunchDir is the working directory when the process
// started; ProjectDir and EngineDir default to LaunchDir and can be replaced with SetProjectDir
// and SetEngineDir. Relative paths are resolved against LaunchDir.

#include "Containers/UnrealString.h"
#include "HAL/Platform.h"

#include <type_traits>

class CORE_API FPaths
{
public:
    static FString LaunchDir();
    static FString ProjectDir();
    static FString ProjectContentDir();
    static FString ProjectPluginsDir();
    static FString ProjectSavedDir();
    static FString EngineDir();
    static FString EnginePluginsDir();
    static void SetLaunchDir(const FString& Dir);
    static void SetProjectDir(const FString& Dir);
    static void SetEngineDir(const FString& Dir);

    // Joins the parts with exactly one '/' between neighbours; empty parts are skipped.
    template <typename... PathTypes>
    static FString Combine(const PathTypes&... Paths)
    {
        const TCHAR* Parts[] = {ToTCHAR(Paths)...};
        return CombineInternal(Parts, sizeof...(Paths));
    }

    // Everything before the last separator ("a/b/c.txt" -> "a/b").
    static FString GetPath(const FString& InPath);
    // After the last separator ("a/b/c.txt" -> "c.txt").
    static FString GetCleanFilename(const FString& InPath);
    // The file name without its extension, and without the path when bRemovePath.
    static FString GetBaseFilename(const FString& InPath, bool bRemovePath = true);
    // The text after the last '.' of the file name ("" when there is none).
    static FString GetExtension(const FString& InPath, bool bIncludeDot = false);
    // Replaces (or removes, with an empty InNewExtension) the file name's extension.
    static FString ChangeExtension(const FString& InPath, const FString& InNewExtension);
    static void Split(const FString& InPath, FString& PathPart, FString& FilenamePart, FString& ExtensionPart);

    static bool FileExists(const FString& InPath);
    static bool DirectoryExists(const FString& InPath);

    static bool IsRelative(const FString& InPath);
    // '\\' -> '/'.
    static void NormalizeFilename(FString& InPath);
    // '\\' -> '/' and no trailing '/' (except for the root "/").
    static void NormalizeDirectoryName(FString& InPath);
    // Removes "." parts and folds "dir/.." pairs. Returns false, leaving InPath unchanged, when a
    // ".." would climb above the start of the path.
    static bool CollapseRelativeDirectories(FString& InPath);
    // Full, normalized and collapsed; relative paths are taken relative to LaunchDir.
    static FString ConvertRelativePathToFull(const FString& InPath);
    static FString ConvertRelativePathToFull(const FString& BasePath, const FString& InPath);
    // The full, normalized and collapsed form of the path.
    static void MakeStandardFilename(FString& InPath);
    // Rewrites InPath relative to InRelativeTo -- a directory when it ends in '/', otherwise a
    // file whose directory is used. Both are made full first. Returns false when no relative path
    // exists.
    static bool MakePathRelativeTo(FString& InPath, const TCHAR* InRelativeTo);
    static bool IsSamePath(const FString& PathA, const FString& PathB);

private:
    static FString CombineInternal(const TCHAR* const* Parts, int32 NumParts);
    static const TCHAR* ToTCHAR(const FString& Path) { return *Path; }
    static const TCHAR* ToTCHAR(const TCHAR* Path) { return Path ? Path : TEXT(""); }
};
