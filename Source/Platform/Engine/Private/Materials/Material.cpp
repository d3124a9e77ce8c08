/*
 * Stores named scalar, vector and texture parameters on base materials and on dynamic instances,
 * and resolves them by name. A base material holds defaults. An instance holds its own overrides
 * plus a parent, and each lookup, snapshot or texture list consults the instance and the parent
 * chain. GatherParameters fills a snapshot parent first so that the child's values overwrite. The
 * Find methods return the child's entry before the parent's. Base materials come from
 * RegisterMaterial, which binds a row kernel and a prepare callback to an asset path.
 */
#include "Materials/Material.h"

#include "Engine/AssetLoading.h"
#include "Engine/Texture.h"
#include "Materials/MaterialInstanceDynamic.h"

DEFINE_LOG_CATEGORY_STATIC(LogMaterial, Log, All)

namespace
{
// Linear search where the first match wins; SetByName keeps names unique within an array, so at
// most one entry can match.
template <typename EntryType>
EntryType* FindByName(TArray<EntryType>& Entries, FName Name)
{
    for (EntryType& Entry : Entries)
    {
        if (Entry.ParameterName == Name)
        {
            return &Entry;
        }
    }
    return nullptr;
}

template <typename EntryType>
const EntryType* FindByName(const TArray<EntryType>& Entries, FName Name)
{
    // The const overload reuses the mutable search; nothing is written through the result.
    return FindByName(const_cast<TArray<EntryType>&>(Entries), Name);
}

template <typename EntryType, typename ValueType>
void SetByName(TArray<EntryType>& Entries, FName Name, const ValueType& Value)
{
    // An existing name is overwritten in place; a new name appends a default entry and names it,
    // so entries keep the order of their first setting.
    EntryType* Entry = FindByName(Entries, Name);
    if (Entry == nullptr)
    {
        Entry = &Entries.AddDefaulted_GetRef();
        Entry->ParameterName = Name;
    }
    Entry->ParameterValue = Value;
}

void AddTextures(const TArray<FTextureParameterValue>& Entries, TArray<UTexture*>& OutTextures)
{
    for (const FTextureParameterValue& Entry : Entries)
    {
        if (Entry.ParameterValue != nullptr)
        {
            // AddUnique skips a texture already listed, for example one set on both parent and
            // instance; null entries are left out.
            OutTextures.AddUnique(Entry.ParameterValue);
        }
    }
}
} // namespace

// OutValue is left untouched when the name is not found, so a caller's preset fallback survives;
// the same holds for the vector and texture getters.
bool UMaterialInterface::GetScalarParameterValue(FName ParameterName, float& OutValue) const
{
    const FScalarParameterValue* Found = FindScalar(ParameterName);
    if (Found != nullptr)
    {
        OutValue = Found->ParameterValue;
    }
    return Found != nullptr;
}

bool UMaterialInterface::GetVectorParameterValue(FName ParameterName, FLinearColor& OutValue) const
{
    const FVectorParameterValue* Found = FindVector(ParameterName);
    if (Found != nullptr)
    {
        OutValue = Found->ParameterValue;
    }
    return Found != nullptr;
}

bool UMaterialInterface::GetTextureParameterValue(FName ParameterName, UTexture*& OutValue) const
{
    const FTextureParameterValue* Found = FindTexture(ParameterName);
    if (Found != nullptr)
    {
        OutValue = Found->ParameterValue;
    }
    return Found != nullptr;
}

// Snapshot setters replace by name, so a later call overwrites values an earlier call (such as the
// parent's) wrote under the same names.
void UMaterialInterface::AddToSnapshot(FMaterialParameterSnapshot& Snapshot, const TArray<FScalarParameterValue>& Scalars,
                                       const TArray<FVectorParameterValue>& Vectors, const TArray<FTextureParameterValue>& Textures)
{
    for (const FScalarParameterValue& Entry : Scalars)
    {
        Snapshot.SetScalar(Entry.ParameterName, Entry.ParameterValue);
    }
    for (const FVectorParameterValue& Entry : Vectors)
    {
        Snapshot.SetVector(Entry.ParameterName, Entry.ParameterValue);
    }
    for (const FTextureParameterValue& Entry : Textures)
    {
        // A texture collected since it was set, or never set, samples nothing.
        Snapshot.SetTexture(Entry.ParameterName, IsValid(Entry.ParameterValue) ? Entry.ParameterValue->MakeSampler() : FTextureSampler());
    }
}

UMaterial* UMaterial::RegisterMaterial(const FString& AssetPath, FMaterialRowKernel InKernel, FMaterialDrawPrepare InPrepare)
{
    FString Dir;
    FString Name;
    // Fails without a kernel or when the path does not parse into a folder and name; Dir is not
    // used further.
    if (InKernel == nullptr || !FContentMount::ParseAssetPath(AssetPath, Dir, Name))
    {
        UE_LOG(LogMaterial, Error, TEXT("UMaterial::RegisterMaterial: cannot register '%s' (bad path or no kernel)"), *AssetPath);
        return nullptr;
    }
    // Named after the asset unless a material of that name still lives (then the name is made up).
    const bool bNameFree = StaticFindObject(UObject::StaticClass(), GetTransientPackage(), *Name) == nullptr;
    UMaterial* Material = NewObject<UMaterial>(GetTransientPackage(), UMaterial::StaticClass(), bNameFree ? FName(*Name) : FName(NAME_None));
    Material->Kernel = InKernel;
    Material->Prepare = InPrepare;
    // When the asset path cannot be registered, the new object is marked as garbage and the caller
    // gets null.
    if (!FContentMount::RegisterAsset(AssetPath, Material))
    {
        Material->MarkAsGarbage();
        return nullptr;
    }
    return Material;
}

void UMaterial::GatherParameters(FMaterialParameterSnapshot& Snapshot) const
{
    AddToSnapshot(Snapshot, ScalarDefaults, VectorDefaults, TextureDefaults);
}

void UMaterial::GetUsedTextures(TArray<UTexture*>& OutTextures) const
{
    AddTextures(TextureDefaults, OutTextures);
}

void UMaterial::SetDefaultScalar(FName ParameterName, float Value)
{
    SetByName(ScalarDefaults, ParameterName, Value);
}

void UMaterial::SetDefaultVector(FName ParameterName, const FLinearColor& Value)
{
    SetByName(VectorDefaults, ParameterName, Value);
}

void UMaterial::SetDefaultTexture(FName ParameterName, UTexture* Value)
{
    SetByName(TextureDefaults, ParameterName, Value);
}

const FScalarParameterValue* UMaterial::FindScalar(FName ParameterName) const
{
    return FindByName(ScalarDefaults, ParameterName);
}

const FVectorParameterValue* UMaterial::FindVector(FName ParameterName) const
{
    return FindByName(VectorDefaults, ParameterName);
}

const FTextureParameterValue* UMaterial::FindTexture(FName ParameterName) const
{
    return FindByName(TextureDefaults, ParameterName);
}

UMaterialInstanceDynamic* UMaterialInstanceDynamic::Create(UMaterialInterface* ParentMaterial, UObject* InOuter, FName Name)
{
    if (ParentMaterial == nullptr)
    {
        UE_LOG(LogMaterial, Error, TEXT("UMaterialInstanceDynamic::Create: no parent material"));
        return nullptr;
    }
    // A null outer places the instance in the transient package, the same place RegisterMaterial
    // uses.
    UMaterialInstanceDynamic* Instance = NewObject<UMaterialInstanceDynamic>(InOuter ? InOuter : GetTransientPackage(),
                                                                             UMaterialInstanceDynamic::StaticClass(), Name);
    if (Instance != nullptr)
    {
        // The parent is stored only when NewObject returned an object; a null result is passed
        // straight to the caller.
        Instance->Parent = ParentMaterial;
    }
    return Instance;
}

void UMaterialInstanceDynamic::SetScalarParameterValue(FName ParameterName, float Value)
{
    SetByName(ScalarParameterValues, ParameterName, Value);
}

void UMaterialInstanceDynamic::SetVectorParameterValue(FName ParameterName, FLinearColor Value)
{
    SetByName(VectorParameterValues, ParameterName, Value);
}

void UMaterialInstanceDynamic::SetTextureParameterValue(FName ParameterName, UTexture* Value)
{
    SetByName(TextureParameterValues, ParameterName, Value);
}

void UMaterialInstanceDynamic::GatherParameters(FMaterialParameterSnapshot& Snapshot) const
{
    if (Parent != nullptr)
    {
        // Parent first, then this instance's values overwrite matching names. Example: parent
        // Roughness 0.8 and instance Roughness 0.2 give 0.2 in the snapshot.
        Parent->GatherParameters(Snapshot);
    }
    AddToSnapshot(Snapshot, ScalarParameterValues, VectorParameterValues, TextureParameterValues);
}

void UMaterialInstanceDynamic::GetUsedTextures(TArray<UTexture*>& OutTextures) const
{
    if (Parent != nullptr)
    {
        // Parent textures are listed first; a parent texture the instance has overridden is still
        // listed.
        Parent->GetUsedTextures(OutTextures);
    }
    AddTextures(TextureParameterValues, OutTextures);
}

const FScalarParameterValue* UMaterialInstanceDynamic::FindScalar(FName ParameterName) const
{
    const FScalarParameterValue* Own = FindByName(ScalarParameterValues, ParameterName);
    // Own entries shadow the parent's; otherwise the search walks up the chain and ends in null
    // when no level has the name.
    return Own ? Own : (Parent ? Parent->FindScalar(ParameterName) : nullptr);
}

const FVectorParameterValue* UMaterialInstanceDynamic::FindVector(FName ParameterName) const
{
    const FVectorParameterValue* Own = FindByName(VectorParameterValues, ParameterName);
    return Own ? Own : (Parent ? Parent->FindVector(ParameterName) : nullptr);
}

const FTextureParameterValue* UMaterialInstanceDynamic::FindTexture(FName ParameterName) const
{
    const FTextureParameterValue* Own = FindByName(TextureParameterValues, ParameterName);
    return Own ? Own : (Parent ? Parent->FindTexture(ParameterName) : nullptr);
}
