/*
 * A file media source is valid only when its path is non-empty and names an existing file.
 */
#include "FileMediaSource.h"

#include "Misc/Paths.h"

bool UFileMediaSource::Validate() const
{
    return !FilePath.IsEmpty() && FPaths::FileExists(FilePath);
}
