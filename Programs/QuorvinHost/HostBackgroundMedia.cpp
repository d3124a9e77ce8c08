/*
 * Creates the player and its texture once, owned by the widget, opens each file to play at once,
 * and shows the texture through the member brush the image points at.
 */
#include "HostBackgroundMedia.h"

#include "MediaPlayer.h"
#include "MediaTexture.h"
#include "Widgets/Images/SImage.h"

bool UQuorvinHostBackgroundMedia::Open(const FString& Path, bool bLoop)
{
    // Later opens reuse this same player and texture.
    if (Player == nullptr)
    {
        Player = NewObject<UMediaPlayer>(this);
        Texture = NewObject<UMediaTexture>(this);
        Texture->SetMediaPlayer(Player);
    }
    Player->PlayOnOpen = true;
    Player->SetLooping(bLoop);
    return Player->OpenFile(Path);
}

TSharedRef<SWidget> UQuorvinHostBackgroundMedia::RebuildWidget()
{
    Brush.DrawAs = ESlateBrushDrawType::Image;
    Brush.SetResourceObject(Texture);
    return SNew(SImage).Image(&Brush);
}
