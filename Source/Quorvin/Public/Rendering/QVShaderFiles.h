#pragma once

// The plugin's GPU shader sources, read from files under a virtual shader directory: a path such as
// "/Quorvin/QVCells.glsl" names a file in the folder the runtime module maps "/Quorvin" to at
// start-up (ShaderCore.h). A file pulls in others with lines `#include "/Quorvin/Name.glsl"`; each
// file goes in once, where it is first included. Each file's text is preceded by `#line 1 N`, so a
// GPU compiler's message gives the line within the file and N, the file's number in SourceNames.
// Safe to call from any thread; nothing is kept between calls.

#include "CoreMinimal.h"

#include <string>

/** A shader's text put together from its files, or why it could not be. */
struct QUORVIN_API FQVShaderSource
{
    /** The text with every include put in; empty when Error is set. */
    std::string Text;
    /** "1 = /Quorvin/Name.glsl, 2 = ..." for the files in Text, by their #line numbers. */
    std::string SourceNames;
    /** What went wrong, naming the file (and the file that included it); empty on success. */
    FString Error;

    bool IsValid() const { return Error.IsEmpty(); }
};

namespace QVShaderFiles
{
/** The virtual directory of the plugin's shaders. */
QUORVIN_API extern const TCHAR* const ShaderDirectory;

/**
 * The real path of a virtual shader path, through the longest mapped directory it lies under.
 * Where "/Quorvin" is not mapped (the runtime module was not started, as in tests and tools that
 * link the library) its files are the plugin's own: Shaders/Private beside the content folder.
 * Empty, with OutError naming the path, when no directory serves it.
 */
QUORVIN_API FString RealPath(const FString& VirtualPath, FString& OutError);

/** The shader whose main file is VirtualPath, with its includes put in. */
QUORVIN_API FQVShaderSource Load(const FString& VirtualPath);
} // namespace QVShaderFiles
