/*
 * Saves the renderer's published master screen render target as a PNG file. It logs an error and
 * returns false when there is no target or the export fails.
 */
#include "Rendering/QVMasterScreenImage.h"

#include "Debug/QVLogUtils.h"
#include "Engine/TextureRenderTarget2D.h"
#include "ImageUtils.h"
#include "Rendering/QuorvinRenderer.h"
#include "RenderingThread.h"

bool QVMasterScreenImage::WritePNG(const UQuorvinRenderer* Renderer, const FString& FilePath)
{
    UTextureRenderTarget2D* Target = Renderer != nullptr ? Renderer->GetMasterScreenTexture() : nullptr;
    if (Target == nullptr)
    {
        QVLogUtils::Error(TEXT("ERROR :: QVMasterScreenImage::WritePNG() :: No master screen has been published."));
        return false;
    }
    // Queued rendering commands finish first, so the file holds the last image drawn and not one
    // still being drawn.
    FlushRenderingCommands();
    if (!FImageUtils::ExportRenderTargetToPNG(Target, FilePath))
    {
        QVLogUtils::Error(FString(TEXT("ERROR :: QVMasterScreenImage::WritePNG() :: Could not write ")) + FilePath);
        return false;
    }
    return true;
}
