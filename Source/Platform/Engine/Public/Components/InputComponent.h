#pragma once

// UInputComponent: the handlers a pawn binds to named input axes. Each frame the owning player's
// controller reads every bound axis from its player input and calls the handler with the value
// (0 included). A handler bound to an object is skipped once that object is gone.

#include "CoreMinimal.h"
#include "Components/ActorComponent.h"
#include "Templates/Function.h"
#include "UObject/WeakObjectPtrTemplates.h"
#include <type_traits>
#include "InputComponent.generated.h"

struct ENGINE_API FInputAxisBinding
{
    FName AxisName;
    /** The value the handler was last called with. */
    float AxisValue = 0.0f;
    TWeakObjectPtr<UObject> Object;
    TFunction<void(float)> Handler;

    /** Calls the handler with Value while its object lives. */
    void Execute(float Value);
};

UCLASS()
class ENGINE_API UInputComponent : public UActorComponent
{
    GENERATED_BODY()

public:
    template <class UserClass>
    FInputAxisBinding& BindAxis(FName AxisName, UserClass* Object, std::type_identity_t<void (UserClass::*)(float)> Func)
    {
        FInputAxisBinding Binding;
        Binding.AxisName = AxisName;
        Binding.Object = Object;
        Binding.Handler = [Object, Func](float Value) { (Object->*Func)(Value); };
        return AxisBindings[AxisBindings.Add(MoveTemp(Binding))];
    }

    bool HasBindings() const { return AxisBindings.Num() > 0; }
    void ClearBindingValues();

    TArray<FInputAxisBinding> AxisBindings;
};
