#pragma once

// Shader source directories. A module maps a virtual directory such as "/Quorvin" to the real
// folder that holds its shader sources; shader paths under the virtual directory are then found
// in that folder. The table is process-wide and safe to use from any thread.

#include "Containers/Map.h"
#include "Containers/UnrealString.h"

// Maps VirtualShaderDirectory (it must start with '/' and must not end with one) to
// RealShaderDirectory. A bad virtual directory or one that is already mapped is refused with a
// logged error; a real directory that does not exist is accepted with a logged warning (shader
// lookups under it will fail).
RENDERCORE_API void AddShaderSourceDirectoryMapping(const FString& VirtualShaderDirectory, const FString& RealShaderDirectory);

// Forgets every mapping.
RENDERCORE_API void ResetAllShaderSourceDirectoryMappings();

// A copy of the mappings, virtual directory to real directory.
RENDERCORE_API TMap<FString, FString> AllShaderSourceDirectoryMappings();
