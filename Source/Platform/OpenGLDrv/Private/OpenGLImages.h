#pragma once

// The GL copies of texture images: one texture per image (and a framebuffer for render targets),
// uploaded from the CPU image when its CPU version moved on. GL names of images destroyed on other
// threads wait in a queue until the render thread deletes them.

#include "CoreMinimal.h"
#include "OpenGLFunctions.h"
#include "TextureImage.h"
#include "TextureResource.h"

#include <memory>
#include <mutex>
#include <vector>

class FOpenGLImages;

struct FGLImage final : FGPUImageData
{
    ~FGLImage() override;

    std::weak_ptr<FOpenGLImages> Owner;
    FTextureImage* Image = nullptr;
    GLuint Texture = 0;
    GLuint Framebuffer = 0;
    int32 SizeX = 0;
    int32 SizeY = 0;
    // The image revision the GL texture holds.
    uint64 Version = 0;
    // A companion result drawn beside the image's own (OpenGLCompanions.h): its texture, the
    // image revision it goes with (0 once taken or never drawn), its kind, and whether the last
    // one was taken (so the next draw writes one again).
    GLuint CompanionTexture = 0;
    uint64 CompanionVersion = 0;
    const struct FMaterialCompanion* CompanionKind = nullptr;
    bool bCompanionWanted = true;
};

class FOpenGLImages : public std::enable_shared_from_this<FOpenGLImages>
{
public:
    explicit FOpenGLImages(const FOpenGLFunctions& InGL) : GL(InGL) {}

    // Whether images of this kind can live on the GPU here.
    static bool IsSupported(const FTextureImage& Image);
    // The GL internal format of an image's texture (0 for an unsupported format).
    static GLenum InternalFormatOf(const FTextureImage& Image);

    // The image's GL texture, current with its CPU pixels unless the GPU holds newer drawing; null
    // for an unsupported format.
    FGLImage* Prepare(FTextureImage& Image);
    // Like Prepare, for a float image drawn into: its texture and framebuffer. Without
    // bKeepContents a new texture is not filled from the CPU (the caller overwrites it all).
    FGLImage* PrepareTarget(FTextureImage& Image, bool bKeepContents);
    // Copies regions of the CPU bytes into the texture (when it holds every earlier change).
    void UpdateRegions(FTextureImage& Image, const FUpdateTextureRegion2D* Regions, uint32 NumRegions, uint64 RevisionBefore);
    // After a draw into Image's GPU copy: the copy holds newer pixels than the CPU, and the image
    // takes a new revision (so whoever shows it sees the change) that the copy already holds.
    void MarkDrawn(FTextureImage& Image, FGLImage& Data);
    // Reads the framebuffer of a float image back into its CPU pixels.
    void ReadBack(FTextureImage& Image);

    // Deletes the GL names of images destroyed since the last call.
    void DeletePending();
    // Reads back every image whose GPU copy is newer and drops all GL copies (before the context
    // goes away).
    void ReleaseAll();

    void Forget(FGLImage* Image, GLuint Texture, GLuint Framebuffer, GLuint CompanionTexture = 0);

private:
    FGLImage* Ensure(FTextureImage& Image, bool bUpload);
    // Binds the image's framebuffer, made on first use; false when it is incomplete.
    bool BindFramebuffer(FGLImage& Data, int32 SizeX, int32 SizeY);
    // Clears the GL texture of a float image to the fill its CPU pixels have not taken yet.
    bool ClearToPendingFill(FGLImage& Data, const FTextureImage& Image);
    void Upload(FGLImage& Data, const FTextureImage& Image, int32 X, int32 Y, int32 W, int32 H);

    const FOpenGLFunctions& GL;
    std::mutex Mutex;
    std::vector<FGLImage*> Live;
    std::vector<GLuint> DeadTextures;
    std::vector<GLuint> DeadFramebuffers;
};
