#pragma once

// Objects for the garbage collection tests: a holder that references others in every way the
// collector follows (and one way it does not), and a tracked object that counts its destruction.

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "UObject/GCObject.h"
#include "GarbageTestObjects.generated.h"

UCLASS()
class UQvGcTracked : public UObject
{
    GENERATED_BODY()

public:
    ~UQvGcTracked() override;
    void BeginDestroy() override;
    void FinishDestroy() override;

    void Handle(int32 Value) { LastValue = Value; ++Calls; }

    UPROPERTY()
    int32 LastValue = 0;

    int32 Calls = 0;

    static int32 NumBeginDestroy;
    static int32 NumFinishDestroy;
    static int32 NumDestructed;
};

USTRUCT()
struct FQvGcLeaf
{
    GENERATED_BODY()

    UPROPERTY()
    UObject* Ref = nullptr;
};

USTRUCT()
struct FQvGcBranch
{
    GENERATED_BODY()

    UPROPERTY()
    TArray<FQvGcLeaf> Leaves;

    UPROPERTY()
    TMap<int32, FQvGcLeaf> LeavesByKey;
};

UCLASS()
class UQvGcHolder : public UObject
{
    GENERATED_BODY()

public:
    UPROPERTY()
    UObject* Direct = nullptr;

    UPROPERTY()
    TArray<TObjectPtr<UObject>> ArrayRefs;

    UPROPERTY()
    TMap<FString, UObject*> MapValueRefs;

    UPROPERTY()
    TMap<TObjectPtr<UObject>, int32> MapKeyRefs;

    UPROPERTY()
    TSet<UObject*> SetRefs;

    UPROPERTY()
    FQvGcBranch Branch;

    UPROPERTY()
    TArray<TArray<TObjectPtr<UObject>>> NestedArrays;

    // Not reflected: the collector does not see it.
    UObject* Hidden = nullptr;

    // Reported by AddReferencedObjects instead.
    TObjectPtr<UObject> Manual;

    static void AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector);

    // Removes Child from ArrayRefs from inside a call on Child, and keeps using it.
    UFUNCTION()
    void DropChild(UObject* Child);
};

UCLASS()
class UQvGcSelfRemover : public UObject
{
    GENERATED_BODY()

public:
    UPROPERTY()
    TObjectPtr<UQvGcHolder> Owner;

    // Asks the owner to drop this object, then reads its own state: it must still be alive.
    int32 RemoveSelfAndReport();

    UPROPERTY()
    int32 Payload = 42;
};

// Not ready to finish its destruction until told: the collector parks it after BeginDestroy.
UCLASS()
class UQvGcSlowDestroy : public UObject
{
    GENERATED_BODY()

public:
    bool IsReadyForFinishDestroy() override { return bReadyToFinish; }

    static bool bReadyToFinish;
};

// Hands its children, in its BeginDestroy, to a live holder: a fault the collector reports.
UCLASS()
class UQvGcBequeather : public UObject
{
    GENERATED_BODY()

public:
    void BeginDestroy() override;

    UPROPERTY()
    TArray<TObjectPtr<UObject>> Children;

    static UQvGcHolder* Heir;
};

// Makes an object in its BeginDestroy, which the collector refuses.
UCLASS()
class UQvGcMakerInDestroy : public UObject
{
    GENERATED_BODY()

public:
    void BeginDestroy() override;
};

// An external referencer holding one tracked object.
class FQvTestReferencer : public FGCObject
{
public:
    void AddReferencedObjects(FReferenceCollector& Collector) override { Collector.AddReferencedObject(Held); }
    FString GetReferencerName() const override { return TEXT("FQvTestReferencer"); }

    UQvGcTracked* Held = nullptr;
};
