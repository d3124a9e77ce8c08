#pragma once

// Loading the plugin's content assets by path. An asset path "/Quorvin/<Dir>/<Name>.<Name>",
// with or without a "Class'...'" wrapper and with or without the ".<Name>" suffix, names the file
// <content folder>/<Dir>/<Name>.json. Data tables load from such files; other asset classes load
// through factories registered for them, and code-defined assets (materials, widget blueprints)
// are registered under their paths. A loaded asset is rooted and the same object is returned
// for the same path until the loaded assets are forgotten.

#include "CoreMinimal.h"
#include "UObject/Object.h"

class ENGINE_API FContentMount
{
public:
    /**
     * Makes a loaded asset of Class (or of a child class) from its file. Returns null and fills
     * OutError when the file is bad. Outer is the package the object should live in.
     */
    using FAssetFactory = TFunction<UObject*(UClass* Class, const FString& FilePath, FName ObjectName, FString& OutError)>;

    /**
     * The folder asset paths map into: the one set with SetContentDir, else
     * FindContentDir(the running executable's folder), found on first use.
     */
    static FString GetContentDir();
    /**
     * The default content folder for an executable in ExecutableDir: the QUORVIN_CONTENT_DIR
     * environment variable when set, else the content folder the build was configured with when
     * it exists, else the first "Content" folder beside ExecutableDir or above it, else "Content".
     */
    static FString FindContentDir(const FString& ExecutableDir);
    static void SetContentDir(const FString& Dir);

    /** Loads files of BaseClass and its children with Factory. */
    static void RegisterAssetFactory(UClass* BaseClass, FAssetFactory Factory);

    /**
     * For factories whose asset file is a JSON object of names: each field of the object whose
     * value is a string, by field name (other fields are left out). False, with OutError naming the
     * file, when it cannot be read or is not a JSON object.
     */
    static bool ReadAssetFileStrings(const FString& FilePath, TMap<FString, FString>& OutStrings, FString& OutError);

    /**
     * For factories whose asset file names one other file in its string field Field: that file,
     * the name itself when it is an absolute path, else the name in the asset file's folder. False,
     * with OutError naming the asset file, as ReadAssetFileStrings, or when the field is missing or
     * empty (What, "a texture" for example, names the asset in that message).
     */
    static bool ReadAssetFileReference(const FString& FilePath, const TCHAR* Field, const TCHAR* What, FString& OutReferencedPath,
                                       FString& OutError);

    /** Serves Object (rooted) for AssetPath from now on, without reading a file. */
    static bool RegisterAsset(const FString& AssetPath, UObject* Object);

    /** The asset served for AssetPath (registered or loaded), without loading anything; else null. */
    static UObject* FindRegisteredAsset(const FString& AssetPath);
    /**
     * A number that changes whenever an asset is registered, loaded or forgotten: an asset found
     * for a path stays the one served while the number stays the same.
     */
    static uint64 GetAssetsSerial();
    /** Unroots and forgets every loaded or registered asset; the next load reads its file again. */
    static void ForgetLoadedAssets();

    /**
     * Splits an asset path into the content-relative folder and the asset name ("Themes" and
     * "DT_Foo" for "DataTable'/Quorvin/Themes/DT_Foo.DT_Foo'"). False for a path outside
     * "/Quorvin/", with a "." or ".." segment, or whose object name is neither the asset name nor
     * the asset name with "_C" (the class generated from a blueprint asset).
     */
    static bool ParseAssetPath(const FString& AssetPath, FString& OutDir, FString& OutName);
};

/**
 * The asset of Class at Name (an asset path, see above); loads it on first use. Null, with a
 * logged error, when the path is bad, the asset is missing or bad, or it is not a Class. Game
 * thread only (a fatal error elsewhere); hand loaded assets to other threads in a TStrongObjectPtr.
 */
ENGINE_API UObject* StaticLoadObject(UClass* Class, UObject* InOuter, const TCHAR* Name, const TCHAR* Filename = nullptr,
                                     uint32 LoadFlags = 0);

template <typename T>
T* LoadObject(UObject* Outer, const TCHAR* Name, const TCHAR* Filename = nullptr, uint32 LoadFlags = 0)
{
    return static_cast<T*>(StaticLoadObject(T::StaticClass(), Outer, Name, Filename, LoadFlags));
}
