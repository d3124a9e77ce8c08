#pragma once

#include "CoreMinimal.h"
#include "QVLayerKey.generated.h"

// A screen object's place among its siblings: higher keys lie in front of lower ones.
// The smallest int32 means "no key" and lies below every real key.
struct QUORVIN_API FQVLayerKey
{
    static constexpr int32 NoKey = static_cast<int32>(0x80000000u);

    int32 Value = NoKey;

    FQVLayerKey() = default;
    FQVLayerKey(int32 InValue) : Value(InValue) {}

    bool operator==(const FQVLayerKey& Other) const { return Value == Other.Value; }
    bool operator!=(const FQVLayerKey& Other) const { return Value != Other.Value; }
    bool operator<(const FQVLayerKey& Other) const { return Value < Other.Value; }
};

inline uint32 GetTypeHash(const FQVLayerKey& Key) { return GetTypeHash(Key.Value); }

// One step of a key chain: the root screen, the screen object and that object's layer key.
struct QUORVIN_API FQVLayerKeyLink
{
    int32 RootID = -1;
    int32 ScreenObjectID = -1;
    FQVLayerKey Key;

    FQVLayerKeyLink() = default;
    FQVLayerKeyLink(int32 InRootID, int32 InScreenObjectID, FQVLayerKey InKey)
        : RootID(InRootID), ScreenObjectID(InScreenObjectID), Key(InKey) {}

    static FQVLayerKeyLink Invalid() { return FQVLayerKeyLink(); }
};

// The address of a layer in the cell buffer: the links from the root screen down to the object.
// Chains are values, copied between the game thread and the screen worker, never shared.
USTRUCT(BlueprintType, meta = (ToolTip = "LAYER KEY CHAIN"))
struct QUORVIN_API FQVLayerKeyChain
{
    GENERATED_BODY()

    int32 RootID = -1;
    TArray<FQVLayerKeyLink> Links;

    FQVLayerKeyChain() = default;
    explicit FQVLayerKeyChain(const FQVLayerKeyLink& Link);
    FQVLayerKeyChain(const FQVLayerKeyChain& Chain, const FQVLayerKeyLink& Link);

    void AddKey(const FQVLayerKeyLink& Link) { Links.Add(Link); }
    bool IsValid() const { return RootID != -1 && Links.Num() > 0; }
    int32 Num() const { return Links.Num(); }
    int32 GetMaxIndex() const { return Links.Num() - 1; }

    // Copies the link at Index into OutLink; false (and OutLink untouched) when out of range.
    bool GetLink(int32 Index, FQVLayerKeyLink& OutLink) const;
    void SetLink(int32 Index, const FQVLayerKeyLink& Link);
    void ReplaceLastKey(const FQVLayerKeyLink& Link);

    FQVLayerKeyLink GetRootLink() const;
    FQVLayerKeyChain GetRootChain() const;

    // A copy without the last N links; N < 1 keeps every link, RootID is always kept.
    FQVLayerKeyChain Chop(int32 N) const;
    void ChopInline(int32 N);

    FString ToString() const;

    // Chains are equal when their keys are equal link by link; identifiers are not compared.
    bool operator==(const FQVLayerKeyChain& Other) const;
    bool operator!=(const FQVLayerKeyChain& Other) const { return !(*this == Other); }
};
