#pragma once

// The FreeType handle types the font classes name in their interfaces. They are the same
// declarations FreeType's own headers make, so code that does not call FreeType can include the
// font classes without FreeType's include path.
typedef struct FT_LibraryRec_* FT_Library;
typedef struct FT_FaceRec_* FT_Face;
typedef struct FT_GlyphSlotRec_* FT_GlyphSlot;
