/*
 * Maps asset paths under the /Quorvin/ mount to objects loaded from JSON files in a content
 * folder. Every loaded or registered object is cached in one process-wide table guarded by a
 * recursive mutex. StaticLoadObject parses the path to a canonical key and returns a cached object
 * of the right class. Otherwise it picks a factory by class (built in for data tables, registered
 * for others), runs it, roots the result and caches it. A Loading set catches an asset that asks
 * for itself while it loads. The content folder is found once, on first use, unless set
 * explicitly.
 */
#include "Engine/AssetLoading.h"

#include "Engine/AssetObjectName.h"

#include "CoreGlobals.h"
#include "Engine/DataTable.h"
#include "HAL/PlatformProcess.h"
#include "Misc/FileHelper.h"
#include "Misc/Paths.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <unistd.h>

DEFINE_LOG_CATEGORY_STATIC(LogAssetLoading, Log, All)

namespace
{
const FString MountPoint = TEXT("/Quorvin/");

// A factory applies when the requested class is a child of BaseClass.
struct FFactoryEntry
{
    UClass* BaseClass;
    FContentMount::FAssetFactory Factory;
};

struct FContentState
{
    // Loads may nest (a table refers to a font asset), so the lock is recursive.
    std::recursive_mutex Mutex;
    FString ContentDir;
    bool bContentDirSet = false;
    // Keyed by CanonicalPath; each object is rooted while it is in the table.
    TMap<FString, UObject*> Assets;
    // Keys whose factory is running now, used to refuse a load that reaches its own key again.
    TSet<FString> Loading;
    TArray<FFactoryEntry> Factories;
    // Moves on whenever Assets changes, so callers may keep what they found until it does.
    std::atomic<uint64> Serial{1};
};

FContentState& State()
{
    // A function-local static is built on first use, so the state exists before any caller reaches
    // it, whatever the static initialisation order.
    static FContentState Instance;
    return Instance;
}

FString ExecutableDir()
{
    char Buffer[4096];
    // Reads the /proc/self/exe link; readlink does not terminate the string, hence the reserved
    // byte and the explicit zero. A failure gives an empty folder, and FindContentDir then skips
    // its upward search.
    const ssize_t Length = readlink("/proc/self/exe", Buffer, sizeof(Buffer) - 1);
    if (Length <= 0)
    {
        return FString();
    }
    Buffer[Length] = 0;
    return FPaths::GetPath(FString(Buffer));
}

// The canonical key of an asset: "/Quorvin/<Dir>/<Name>.<Name>".
FString CanonicalPath(const FString& Dir, const FString& Name)
{
    // For example, Dir "UI/Fonts" and Name "Title" give "/Quorvin/UI/Fonts/Title.Title", whether
    // or not the caller wrote the object part.
    return MountPoint + Dir + TEXT("/") + Name + TEXT(".") + Name;
}

FString StripClassWrapper(const FString& Path)
{
    // Keeps what lies between the first and last single quote, as in
    // Class'/Quorvin/UI/Title.Title'; with fewer than two quotes, the path is returned unchanged.
    int32 First = INDEX_NONE;
    int32 Last = INDEX_NONE;
    if (Path.FindChar(TEXT('\''), First) && Path.FindLastChar(TEXT('\''), Last) && Last > First)
    {
        return Path.Mid(First + 1, Last - First - 1);
    }
    return Path;
}

UObject* LoadDataTable(UClass* Class, const FString& FilePath, FName ObjectName, FString& OutError)
{
    FString Json;
    if (!FFileHelper::LoadFileToString(Json, *FilePath))
    {
        OutError = FString::Printf(TEXT("cannot read %s"), *FilePath);
        return nullptr;
    }
    UDataTable* Table = NewObject<UDataTable>(GetTransientPackage(), Class, FreeAssetObjectName(ObjectName));
    if (Table == nullptr)
    {
        OutError = TEXT("cannot create the data table object");
        return nullptr;
    }
    // A table whose JSON fails is marked as garbage, and the reason stays in OutError.
    if (!Table->CreateTableFromJSONString(Json, FilePath, OutError))
    {
        Table->MarkAsGarbage();
        return nullptr;
    }
    return Table;
}
}

FString FContentMount::FindContentDir(const FString& ExecutableDir)
{
    // Order: a non-empty QUORVIN_CONTENT_DIR, then the configured folder if it exists, then a
    // Content folder beside the executable or in any folder above it, and last the relative path
    // Content.
    if (const char* FromEnvironment = std::getenv("QUORVIN_CONTENT_DIR"); FromEnvironment && *FromEnvironment)
    {
        return FString(FromEnvironment);
    }
#ifdef QV_CONTENT_DIR
    // The repository's content folder that the build was configured with: found wherever the
    // build folder lies, as long as the repository is still there.
    if (const FString Configured = FString(QV_CONTENT_DIR); FPaths::DirectoryExists(Configured))
    {
        return Configured;
    }
#endif
    // Beside the executable, or in a folder above it (a build tree inside a moved repository).
    FString Dir = ExecutableDir;
    while (!Dir.IsEmpty())
    {
        const FString Candidate = FPaths::Combine(Dir, TEXT("Content"));
        if (FPaths::DirectoryExists(Candidate))
        {
            return Candidate;
        }
        const FString Parent = FPaths::GetPath(Dir);
        // The climb stops once GetPath no longer shortens the folder or returns empty.
        if (Parent == Dir)
        {
            break;
        }
        Dir = Parent;
    }
    return TEXT("Content");
}

FString FContentMount::GetContentDir()
{
    FContentState& Content = State();
    std::lock_guard Lock(Content.Mutex);
    // Resolved on the first call unless SetContentDir came first; later calls return the stored
    // folder.
    if (!Content.bContentDirSet)
    {
        Content.ContentDir = FindContentDir(ExecutableDir());
        Content.bContentDirSet = true;
    }
    return Content.ContentDir;
}

void FContentMount::SetContentDir(const FString& Dir)
{
    FContentState& Content = State();
    std::lock_guard Lock(Content.Mutex);
    // Affects only files looked up afterwards; objects already cached stay.
    Content.ContentDir = Dir;
    Content.bContentDirSet = true;
}

void FContentMount::RegisterAssetFactory(UClass* BaseClass, FAssetFactory Factory)
{
    FContentState& Content = State();
    std::lock_guard Lock(Content.Mutex);
    // Appended in order; StaticLoadObject keeps the last matching entry, so a later registration
    // overrides an earlier one for the same classes.
    Content.Factories.Add({BaseClass, MoveTemp(Factory)});
}

bool FContentMount::ReadAssetFileStrings(const FString& FilePath, TMap<FString, FString>& OutStrings, FString& OutError)
{
    FString Json;
    if (!FFileHelper::LoadFileToString(Json, *FilePath))
    {
        OutError = FString::Printf(TEXT("cannot read %s"), *FilePath);
        return false;
    }
    // Parses without exceptions: bad JSON yields a discarded value that the next check rejects.
    const nlohmann::json Document = nlohmann::json::parse(Json.ToUTF8(), nullptr, false);
    if (Document.is_discarded() || !Document.is_object())
    {
        OutError = FString::Printf(TEXT("%s: not a JSON object"), *FilePath);
        return false;
    }
    OutStrings.Reset();
    // Only top-level string members are kept; numbers, arrays and nested objects are skipped.
    for (const auto& [Key, Value] : Document.items())
    {
        if (Value.is_string())
        {
            OutStrings.Add(FString::FromUTF8(Key), FString::FromUTF8(Value.get<std::string>()));
        }
    }
    return true;
}

bool FContentMount::ReadAssetFileReference(const FString& FilePath, const TCHAR* Field, const TCHAR* What, FString& OutReferencedPath,
                                           FString& OutError)
{
    TMap<FString, FString> Strings;
    if (!ReadAssetFileStrings(FilePath, Strings, OutError))
    {
        return false;
    }
    const FString* Name = Strings.Find(Field);
    if (Name == nullptr || Name->IsEmpty())
    {
        OutError = FString::Printf(TEXT("%s: %s names no file in \"%s\""), *FilePath, What, Field);
        return false;
    }
    // A relative name is taken from the referring file's folder; for example, "Font.ttf" in
    // Content/UI/Title.json gives Content/UI/Font.ttf.
    OutReferencedPath = FPaths::IsRelative(*Name) ? FPaths::Combine(FPaths::GetPath(FilePath), *Name) : *Name;
    return true;
}

bool FContentMount::RegisterAsset(const FString& AssetPath, UObject* Object)
{
    FString Dir;
    FString Name;
    if (Object == nullptr || !ParseAssetPath(AssetPath, Dir, Name))
    {
        UE_LOG(LogAssetLoading, Error, TEXT("RegisterAsset: cannot register '%s'"), *AssetPath);
        return false;
    }
    FContentState& Content = State();
    std::lock_guard Lock(Content.Mutex);
    // Rooted before any old entry is released; registering the same object again leaves it rooted
    // and only moves the serial on.
    Object->AddToRoot();
    if (UObject** Previous = Content.Assets.Find(CanonicalPath(Dir, Name)); Previous && *Previous != Object)
    {
        (*Previous)->RemoveFromRoot();
    }
    Content.Assets.Add(CanonicalPath(Dir, Name), Object);
    // The release increment pairs with the acquire load in GetAssetsSerial.
    Content.Serial.fetch_add(1, std::memory_order_release);
    return true;
}

UObject* FContentMount::FindRegisteredAsset(const FString& AssetPath)
{
    FString Dir;
    FString Name;
    if (!ParseAssetPath(AssetPath, Dir, Name))
    {
        return nullptr;
    }
    FContentState& Content = State();
    std::lock_guard Lock(Content.Mutex);
    UObject** Found = Content.Assets.Find(CanonicalPath(Dir, Name));
    return Found ? *Found : nullptr;
}

uint64 FContentMount::GetAssetsSerial()
{
    return State().Serial.load(std::memory_order_acquire);
}

void FContentMount::ForgetLoadedAssets()
{
    FContentState& Content = State();
    std::lock_guard Lock(Content.Mutex);
    for (auto& Pair : Content.Assets)
    {
        // The table no longer keeps these objects alive, and the next load of any path reads its
        // file again.
        Pair.Value->RemoveFromRoot();
    }
    Content.Assets.Empty();
    Content.Serial.fetch_add(1, std::memory_order_release);
}

bool FContentMount::ParseAssetPath(const FString& AssetPath, FString& OutDir, FString& OutName)
{
    // For example, '/Quorvin/UI/Title', '/Quorvin/UI/Title.Title' and '/Quorvin/UI/Title.Title_C'
    // all give Dir UI and Name Title, while '/Quorvin/Title' fails for lack of a folder.
    const FString Path = StripClassWrapper(AssetPath);
    if (!Path.StartsWith(MountPoint, ESearchCase::CaseSensitive))
    {
        return false;
    }
    FString Rest = Path.RightChop(MountPoint.Len());
    FString ObjectName;
    int32 Dot = INDEX_NONE;
    if (Rest.FindLastChar(TEXT('.'), Dot))
    {
        ObjectName = Rest.RightChop(Dot + 1);
        Rest = Rest.Left(Dot);
    }
    int32 Slash = INDEX_NONE;
    if (!Rest.FindLastChar(TEXT('/'), Slash))
    {
        return false;
    }
    const FString Dir = Rest.Left(Slash);
    const FString Name = Rest.RightChop(Slash + 1);
    // "<Name>_C" names the class generated from a blueprint asset; it is served under the asset.
    const bool bObjectNameFits = Dot == INDEX_NONE || ObjectName == Name || ObjectName == Name + TEXT("_C");
    if (Dir.IsEmpty() || Name.IsEmpty() || !bObjectNameFits)
    {
        return false;
    }
    // Every folder must be a plain name: no way out of the content folder.
    TArray<FString> Segments;
    // Empty segments are kept, so "UI//Fonts" and a slash before the name are refused.
    Dir.ParseIntoArray(Segments, TEXT("/"), false);
    for (const FString& Segment : Segments)
    {
        if (Segment.IsEmpty() || Segment == TEXT(".") || Segment == TEXT("..") || Segment.Contains(TEXT("\\")))
        {
            return false;
        }
    }
    if (Name.Contains(TEXT("\\")) || Name == TEXT("..") || Name == TEXT("."))
    {
        return false;
    }
    OutDir = Dir;
    OutName = Name;
    return true;
}

UObject* StaticLoadObject(UClass* Class, UObject* InOuter, const TCHAR* Name, const TCHAR* Filename, uint32 LoadFlags)
{
    const FString AssetPath = Name != nullptr ? FString(Name) : FString();
    // Loading makes objects, which only the game thread may do (see NewObject); a cached asset
    // is refused too, so that a load from a worker fails the same whether it is cached or not.
    checkf(IsInGameThread(), TEXT("StaticLoadObject: assets can only be loaded on the game thread ('%s')"), *AssetPath);
    if (Class == nullptr)
    {
        UE_LOG(LogAssetLoading, Error, TEXT("StaticLoadObject: no class given for '%s'"), *AssetPath);
        return nullptr;
    }
    FString Dir;
    FString AssetName;
    if (!FContentMount::ParseAssetPath(AssetPath, Dir, AssetName))
    {
        UE_LOG(LogAssetLoading, Error, TEXT("StaticLoadObject: '%s' is not an asset path under %s"), *AssetPath, *MountPoint);
        return nullptr;
    }
    const FString Key = CanonicalPath(Dir, AssetName);

    FContentState& Content = State();
    std::lock_guard Lock(Content.Mutex);
    // One key holds one object: a cached object of another class is an error, not a reload.
    if (UObject** Found = Content.Assets.Find(Key))
    {
        if (!(*Found)->IsA(Class))
        {
            UE_LOG(LogAssetLoading, Error, TEXT("StaticLoadObject: '%s' is a %s, not a %s"), *Key,
                   *(*Found)->GetClass()->GetName(), *Class->GetName());
            return nullptr;
        }
        return *Found;
    }
    // Reached when a factory's nested load asks for the key being loaded; the recursive mutex lets
    // that nested call in.
    if (Content.Loading.Contains(Key))
    {
        UE_LOG(LogAssetLoading, Error, TEXT("StaticLoadObject: '%s' refers to itself while it loads"), *Key);
        return nullptr;
    }

    // For example, /Quorvin/UI/Title.Title reads <content>/UI/Title.json.
    const FString FilePath = FPaths::Combine(FContentMount::GetContentDir(), Dir, AssetName + TEXT(".json"));
    if (!FPaths::FileExists(FilePath))
    {
        UE_LOG(LogAssetLoading, Error, TEXT("StaticLoadObject: failed to find asset '%s' (no file %s)"), *Key, *FilePath);
        return nullptr;
    }

    FContentMount::FAssetFactory Factory;
    // Data tables use the built-in loader; for other classes, every registered entry is checked
    // and the last whose base class matches wins.
    if (Class->IsChildOf(UDataTable::StaticClass()))
    {
        Factory = &LoadDataTable;
    }
    else
    {
        for (const FFactoryEntry& Entry : Content.Factories)
        {
            if (Class->IsChildOf(Entry.BaseClass))
            {
                Factory = Entry.Factory;
            }
        }
    }
    if (!Factory)
    {
        UE_LOG(LogAssetLoading, Error, TEXT("StaticLoadObject: no loader for %s assets ('%s')"), *Class->GetName(), *Key);
        return nullptr;
    }

    // The key stays in Loading only while the factory runs, and the mutex is held throughout, so
    // calls from other threads into the table wait for the whole load.
    Content.Loading.Add(Key);
    FString Error;
    UObject* Object = Factory(Class, FilePath, FName(*AssetName), Error);
    Content.Loading.Remove(Key);
    if (Object == nullptr)
    {
        UE_LOG(LogAssetLoading, Error, TEXT("StaticLoadObject: failed to load '%s': %s"), *Key, *Error);
        return nullptr;
    }
    // An object of the wrong class is discarded rather than cached.
    if (!Object->IsA(Class))
    {
        UE_LOG(LogAssetLoading, Error, TEXT("StaticLoadObject: '%s' loaded as a %s, not a %s"), *Key,
               *Object->GetClass()->GetName(), *Class->GetName());
        Object->MarkAsGarbage();
        return nullptr;
    }
    // Rooted, so the cache keeps it alive until ForgetLoadedAssets or a RegisterAsset that
    // replaces it.
    Object->AddToRoot();
    Content.Assets.Add(Key, Object);
    Content.Serial.fetch_add(1, std::memory_order_release);
    return Object;
}
