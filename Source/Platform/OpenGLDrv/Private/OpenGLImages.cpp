/*
 * Keeps GPU textures in step with CPU texture images and turns float images into render targets.
 * Ensure makes a texture for an image, stores it in the image's GPUData, and uploads whenever the
 * GPU copy's Version differs from the image's revision and the GPU is not newer. UpdateRegions
 * uploads only the changed rectangles of a copy that was current, and drawing marks the GPU newer
 * so that ReadBack can copy it back. Destroyed FGLImages only queue their GL names under the
 * mutex, and DeletePending frees them later with GL calls.
 */
#include "OpenGLImages.h"

#include <algorithm>
#include <vector>

DEFINE_LOG_CATEGORY_STATIC(LogOpenGLImages, Log, All)

namespace
{
// How an image is stored in GL: its internal format, upload format and type, bytes per source
// pixel for offsets, and whether one channel is spread to grey.
struct FGLFormat
{
    GLenum Internal = 0;
    GLenum Format = 0;
    GLenum Type = 0;
    int32 BytesPerPixel = 0;
    bool bGray = false;
    // sRGB bytes, stored as linear floats decoded through the engine's table at upload.
    bool bDecodeSRGB = false;
};

// Half and float images come first, whatever their Format says, then sRGB bytes, and otherwise the
// byte format decides. False means the image cannot live on the GPU, and Ensure returns null for
// it.
bool FormatOf(const FTextureImage& Image, FGLFormat& Out)
{
    if (Image.IsHalf())
    {
        Out = {GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, 8, false};
        return true;
    }
    if (Image.IsFloat())
    {
        Out = {GL_RGBA32F, GL_RGBA, GL_FLOAT, 16, false};
        return true;
    }
    if (Image.bSRGB && (Image.Format == PF_B8G8R8A8 || Image.Format == PF_R8G8B8A8 || Image.Format == PF_G8))
    {
        // sRGB bytes are decoded once, at upload, through the engine's table (the sampler's own
        // sRGB decoding is approximate on some drivers), so shaders read the CPU's linear values
        // without a per-texel lookup.
        Out = {GL_RGBA32F, GL_RGBA, GL_FLOAT, 16, false, true};
        return true;
    }
    switch (Image.Format)
    {
    case PF_B8G8R8A8: Out = {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, 4, false}; return true;
    case PF_R8G8B8A8: Out = {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 4, false}; return true;
    case PF_A32B32G32R32F: Out = {GL_RGBA32F, GL_RGBA, GL_FLOAT, 16, false}; return true;
    case PF_FloatRGBA: Out = {GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, 8, false}; return true;
    // Gray bytes: one channel shown as grey and opaque.
    case PF_G8: Out = {GL_R8, GL_RED, GL_UNSIGNED_BYTE, 1, true}; return true;
    default: return false;
    }
}

// Rows Y..Y+H, columns X..X+W of sRGB byte image Image as linear RGBA floats, as the CPU sampler
// decodes them.
std::vector<float> DecodeSRGB(const FTextureImage& Image, int32 X, int32 Y, int32 W, int32 H)
{
    // Four floats per pixel whatever the source, so a 3 x 2 region gives 24 floats.
    std::vector<float> Out(static_cast<size_t>(W) * H * 4);
    const int32 PixelBytes = Image.Format == PF_G8 ? 1 : 4;
    float* To = Out.data();
    for (int32 Row = Y; Row < Y + H; ++Row)
    {
        // Byte offset of the region's first pixel in Row: with SizeX 100, X 10, Row 2 and 4-byte
        // pixels it is (2 * 100 + 10) * 4 = 840. The int64 keeps large images from overflowing.
        const uint8* P = Image.Bytes.GetData() + (int64(Row) * Image.SizeX + X) * PixelBytes;
        for (int32 Column = 0; Column < W; ++Column, P += PixelBytes, To += 4)
        {
            if (Image.Format == PF_G8)
            {
                To[0] = To[1] = To[2] = GSRGBToLinearTable[P[0]];
                To[3] = 1.0f;
                continue;
            }
            // BGRA bytes hold blue first, so red is read from byte 2 and blue from byte 0. Alpha
            // is linear and only scaled, so 255 gives 1.0.
            const bool bBGRA = Image.Format == PF_B8G8R8A8;
            To[0] = GSRGBToLinearTable[P[bBGRA ? 2 : 0]];
            To[1] = GSRGBToLinearTable[P[1]];
            To[2] = GSRGBToLinearTable[P[bBGRA ? 0 : 2]];
            To[3] = P[3] * (1.0f / 255.0f);
        }
    }
    return Out;
}

const void* PixelData(const FTextureImage& Image)
{
    if (Image.IsHalf())
    {
        return Image.HalfPixels.GetData();
    }
    return Image.IsFloat() ? static_cast<const void*>(Image.Pixels.GetData()) : static_cast<const void*>(Image.Bytes.GetData());
}
} // namespace

FGLImage::~FGLImage()
{
    // If the cache is already gone, the names are not queued. While Forget runs, the locked
    // pointer keeps the cache alive.
    if (std::shared_ptr<FOpenGLImages> Images = Owner.lock())
    {
        Images->Forget(this, Texture, Framebuffer, CompanionTexture);
    }
}

bool FOpenGLImages::IsSupported(const FTextureImage& Image)
{
    FGLFormat Format;
    return Image.SizeX > 0 && Image.SizeY > 0 && FormatOf(Image, Format);
}

GLenum FOpenGLImages::InternalFormatOf(const FTextureImage& Image)
{
    FGLFormat Format;
    return FormatOf(Image, Format) ? Format.Internal : 0;
}

void FOpenGLImages::Forget(FGLImage* Image, GLuint Texture, GLuint Framebuffer, GLuint CompanionTexture)
{
    std::lock_guard Lock(Mutex);
    // Ensure adds an image to Live only when it makes it, so each image appears at most once and
    // this removes that one entry.
    Live.erase(std::remove(Live.begin(), Live.end(), Image), Live.end());
    for (GLuint Name : {Texture, CompanionTexture})
    {
        if (Name != 0)
        {
            DeadTextures.push_back(Name);
        }
    }
    if (Framebuffer != 0)
    {
        DeadFramebuffers.push_back(Framebuffer);
    }
}

void FOpenGLImages::DeletePending()
{
    std::vector<GLuint> Textures;
    std::vector<GLuint> Framebuffers;
    {
        std::lock_guard Lock(Mutex);
        // Swapping the lists out under the lock lets other threads keep queueing names while the
        // GL deletes run unlocked.
        Textures.swap(DeadTextures);
        Framebuffers.swap(DeadFramebuffers);
    }
    if (!Framebuffers.empty())
    {
        GL.DeleteFramebuffers(static_cast<GLsizei>(Framebuffers.size()), Framebuffers.data());
    }
    if (!Textures.empty())
    {
        GL.DeleteTextures(static_cast<GLsizei>(Textures.size()), Textures.data());
    }
}

void FOpenGLImages::Upload(FGLImage& Data, const FTextureImage& Image, int32 X, int32 Y, int32 W, int32 H)
{
    FGLFormat Format;
    FormatOf(Image, Format);
    GL.BindTexture(GL_TEXTURE_2D, Data.Texture);
    // Rows are tightly packed, so byte alignment keeps GL from padding each row to four bytes, as
    // it would a 3-pixel PF_G8 row.
    GL.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (Format.bDecodeSRGB)
    {
        const std::vector<float> Linear = DecodeSRGB(Image, X, Y, W, H);
        GL.TexSubImage2D(GL_TEXTURE_2D, 0, X, Y, W, H, GL_RGBA, GL_FLOAT, Linear.data());
        return;
    }
    const uint8* Base = static_cast<const uint8*>(PixelData(Image));
    // The source is the whole CPU image, so rows are SizeX pixels apart even when W is smaller.
    // The row length is reset to 0 afterwards so later transfers read packed rows.
    GL.PixelStorei(GL_UNPACK_ROW_LENGTH, Image.SizeX);
    const uint8* First = Base + (int64(Y) * Image.SizeX + X) * Format.BytesPerPixel;
    GL.TexSubImage2D(GL_TEXTURE_2D, 0, X, Y, W, H, Format.Format, Format.Type, First);
    GL.PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

FGLImage* FOpenGLImages::Ensure(FTextureImage& Image, bool bUpload)
{
    FGLFormat Format;
    if (Image.SizeX <= 0 || Image.SizeY <= 0 || !FormatOf(Image, Format))
    {
        return nullptr;
    }
    FGLImage* Data = static_cast<FGLImage*>(Image.GPUData.get());
    if (Data != nullptr && (Data->SizeX != Image.SizeX || Data->SizeY != Image.SizeY))
    {
        // A CPU image never changes its size; a mismatch means a stale copy: made anew.
        Image.GPUData.reset();
        Data = nullptr;
    }
    if (Data == nullptr)
    {
        auto Made = std::make_unique<FGLImage>();
        Made->Owner = weak_from_this();
        Made->Image = &Image;
        Made->SizeX = Image.SizeX;
        Made->SizeY = Image.SizeY;
        GL.GenTextures(1, &Made->Texture);
        GL.BindTexture(GL_TEXTURE_2D, Made->Texture);
        // One level with nearest filtering and clamped edges, so no mipmaps need to be made and
        // lookups are never blended.
        GL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        GL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        GL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        GL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        GL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        if (Format.bGray)
        {
            // A PF_G8 texture returns its red value in red, green and blue, and 1 in alpha.
            GL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_G, GL_RED);
            GL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, GL_RED);
            GL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_ONE);
        }
        GL.TexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(Format.Internal), Image.SizeX, Image.SizeY, 0, Format.Format, Format.Type,
                      nullptr);
        Data = Made.get();
        {
            std::lock_guard Lock(Mutex);
            Live.push_back(Data);
        }
        Image.GPUData = std::move(Made);
    }
    // Uploads only when the GPU copy is behind. A GPU-newer image keeps what was drawn, and a copy
    // already at the image's revision is left alone.
    if (bUpload && !Image.bGPUNewer && Data->Version != Image.GetRevision())
    {
        // A fill the CPU pixels have not taken yet is cleared on the GPU: they need not be made.
        if (!Image.HasPendingFill() || !ClearToPendingFill(*Data, Image))
        {
            Upload(*Data, Image, 0, 0, Image.SizeX, Image.SizeY);
        }
        Data->Version = Image.GetRevision();
    }
    return Data;
}

bool FOpenGLImages::BindFramebuffer(FGLImage& Data, int32 SizeX, int32 SizeY)
{
    // Made once per image and kept for every later bind; the completeness check runs only when it
    // is made.
    if (Data.Framebuffer == 0)
    {
        GL.GenFramebuffers(1, &Data.Framebuffer);
        GL.BindFramebuffer(GL_FRAMEBUFFER, Data.Framebuffer);
        GL.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, Data.Texture, 0);
        if (GL.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        {
            UE_LOG(LogOpenGLImages, Error, TEXT("FOpenGLImages::PrepareTarget: a %d x %d float framebuffer is incomplete"), SizeX, SizeY);
            return false;
        }
    }
    GL.BindFramebuffer(GL_FRAMEBUFFER, Data.Framebuffer);
    return true;
}

bool FOpenGLImages::ClearToPendingFill(FGLImage& Data, const FTextureImage& Image)
{
    // Only float images are cleared here; for any other image false makes Ensure upload the pixels
    // instead.
    if (!Image.IsFloat() || !BindFramebuffer(Data, Image.SizeX, Image.SizeY))
    {
        return false;
    }
    const FLinearColor Color = Image.GetPendingFill();
    const GLfloat Value[4] = {Color.R, Color.G, Color.B, Color.A};
    // The scissor test would limit the clear, so it is turned off to clear every texel.
    GL.Disable(GL_SCISSOR_TEST);
    GL.ClearBufferfv(GL_COLOR, 0, Value);
    return true;
}

FGLImage* FOpenGLImages::Prepare(FTextureImage& Image)
{
    return Ensure(Image, true);
}

FGLImage* FOpenGLImages::PrepareTarget(FTextureImage& Image, bool bKeepContents)
{
    if (!Image.IsFloat())
    {
        return nullptr;
    }
    FGLImage* Data = Ensure(Image, bKeepContents);
    if (Data == nullptr)
    {
        return nullptr;
    }
    // With bKeepContents false, Ensure skipped the upload. Setting the version means a later
    // Prepare will not upload the old pixels either.
    if (!bKeepContents)
    {
        // Overwritten whole: the CPU contents need not be uploaded.
        Data->Version = Image.GetRevision();
    }
    return BindFramebuffer(*Data, Image.SizeX, Image.SizeY) ? Data : nullptr;
}

void FOpenGLImages::UpdateRegions(FTextureImage& Image, const FUpdateTextureRegion2D* Regions, uint32 NumRegions, uint64 RevisionBefore)
{
    FGLImage* Data = static_cast<FGLImage*>(Image.GPUData.get());
    // Only a copy that held everything before this update takes the regions; any other is
    // uploaded whole when it is next used.
    if (Data == nullptr || Image.bGPUNewer || Data->Version != RevisionBefore || Data->SizeX != Image.SizeX ||
        Data->SizeY != Image.SizeY)
    {
        return;
    }
    for (uint32 Index = 0; Index < NumRegions; ++Index)
    {
        const FUpdateTextureRegion2D& Region = Regions[Index];
        // Clamped to the image: with SizeX 100, DestX 90 and Width 20 give columns 90 to 100, 10
        // wide. DestX 120 gives 100 to 100, and the region is skipped.
        const int32 X0 = static_cast<int32>(std::min<uint32>(Region.DestX, static_cast<uint32>(Image.SizeX)));
        const int32 Y0 = static_cast<int32>(std::min<uint32>(Region.DestY, static_cast<uint32>(Image.SizeY)));
        const int32 X1 = static_cast<int32>(std::min<int64>(int64(Region.DestX) + Region.Width, Image.SizeX));
        const int32 Y1 = static_cast<int32>(std::min<int64>(int64(Region.DestY) + Region.Height, Image.SizeY));
        if (X0 < X1 && Y0 < Y1)
        {
            Upload(*Data, Image, X0, Y0, X1 - X0, Y1 - Y0);
        }
    }
    Data->Version = Image.GetRevision();
}

void FOpenGLImages::MarkDrawn(FTextureImage& Image, FGLImage& Data)
{
    // The GPU now holds the newest pixels. Its version follows the revision MarkWritten leaves, so
    // Ensure will not upload the stale CPU pixels over it.
    Image.bGPUNewer = true;
    Image.MarkWritten();
    Data.Version = Image.GetRevision();
}

void FOpenGLImages::ReadBack(FTextureImage& Image)
{
    FGLImage* Data = static_cast<FGLImage*>(Image.GPUData.get());
    if (Data == nullptr || Data->Framebuffer == 0 || !Image.IsFloat())
    {
        return;
    }
    GL.BindFramebuffer(GL_FRAMEBUFFER, Data->Framebuffer);
    GL.ReadBuffer(GL_COLOR_ATTACHMENT0);
    // RGBA float and half pixels are 16 and 8 bytes, both multiples of 4, so this alignment adds
    // no row padding.
    GL.PixelStorei(GL_PACK_ALIGNMENT, 4);
    // Every CPU pixel is overwritten: a fill they were still waiting for is void.
    Image.DropPendingFill();
    if (Image.IsHalf())
    {
        GL.ReadPixels(0, 0, Image.SizeX, Image.SizeY, GL_RGBA, GL_HALF_FLOAT, Image.HalfPixels.GetData());
    }
    else
    {
        GL.ReadPixels(0, 0, Image.SizeX, Image.SizeY, GL_RGBA, GL_FLOAT, Image.Pixels.GetData());
    }
    Data->Version = Image.GetRevision();
}

void FOpenGLImages::ReleaseAll()
{
    std::vector<FGLImage*> Images;
    {
        std::lock_guard Lock(Mutex);
        // Resetting GPUData runs each FGLImage destructor, which calls Forget, locks the mutex and
        // edits Live. Walking a copy taken under a lock that is released before the loop avoids
        // locking twice and changing the vector while it is walked.
        Images = Live;
    }
    for (FGLImage* Data : Images)
    {
        // Drawn pixels are copied to the CPU before the GPU copy goes, so nothing drawn is lost.
        FTextureImage& Image = *Data->Image;
        if (Image.bGPUNewer)
        {
            ReadBack(Image);
            Image.bGPUNewer = false;
        }
        Image.GPUData.reset();
    }
    // Frees the names that the destructors above just queued.
    DeletePending();
}
