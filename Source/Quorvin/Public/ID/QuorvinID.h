#pragma once

#include "CoreMinimal.h"
#include "QuorvinID.generated.h"

/**
 * A 32-bit identifier handed out by one process-wide counter; -1 means none.
 * A default-constructed identifier draws a fresh value; owners that want to draw lazily start
 * with FQuorvinID(-1) and call NextID when the identifier is first needed.
 */
USTRUCT(BlueprintType, meta = (ToolTip = "QUORVIN ID"))
struct QUORVIN_API FQuorvinID
{
    GENERATED_BODY()

public:
    FQuorvinID();
    explicit FQuorvinID(int32 InID) : ID(InID) {}

    /**
     * Draws the next identifier: 0, 1, ... 0xFFFFFFFE, then 0 again. 0xFFFFFFFF (-1 as int32) is
     * never handed out, and two threads never receive the same value within one run.
     */
    static uint32 NextID();

    /** Sets the value the next NextID call starts from; the wrap rule still applies. Tests only. */
    static void SetNextIDForTesting(uint32 Value);

    bool IsValid() const { return ID != -1; }
    int32 GetID() const { return ID; }

    bool operator==(const FQuorvinID& Other) const { return ID == Other.ID; }
    bool operator!=(const FQuorvinID& Other) const { return ID != Other.ID; }

    friend uint32 GetTypeHash(const FQuorvinID& Value) { return GetTypeHash(Value.ID); }

private:
    UPROPERTY(BlueprintReadOnly, Category = "FQuorvinID", meta = (AllowPrivateAccess = "true"))
    int32 ID = -1;
};
