#pragma once

// A material parameter name made once per call site. The chain's links set dozens of parameters
// every frame, and making an FName from text looks the text up in the name table each time.

#include "UObject/NameTypes.h"

#define QV_PARAM_NAME(Text) ([]() -> const FName& { static const FName Made(TEXT(Text)); return Made; }())
