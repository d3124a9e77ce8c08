/*
 * Axis bindings record every incoming value and forward it only while the bound object lives.
 */
#include "Components/InputComponent.h"

void FInputAxisBinding::Execute(float Value)
{
    AxisValue = Value;
    if (Object.IsValid() && Handler)
    {
        Handler(Value);
    }
}

void UInputComponent::ClearBindingValues()
{
    for (FInputAxisBinding& Binding : AxisBindings)
    {
        Binding.AxisValue = 0.0f;
    }
}
