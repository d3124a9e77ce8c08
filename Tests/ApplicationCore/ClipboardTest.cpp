/*
 * Checks where clipboard calls go: to an in-process store while no desktop clipboard is installed,
 * to the installed clipboard alone once one is set, and back to the untouched store when it is
 * removed.
 */
#include "HAL/PlatformApplicationMisc.h"

#include <gtest/gtest.h>

namespace
{
// Keeps each copied text and answers every paste with a fixed text, so a paste shows which
// clipboard served it.
class FRecordingClipboard final : public IPlatformClipboard
{
public:
    void Copy(const FString& Text) override { Copied.Add(Text); }
    FString Paste() override { return TEXT("from the desktop"); }
    TArray<FString> Copied;
};
} // namespace

TEST(ClipboardTest, CopiesAndPastesInProcessUntilADesktopClipboardIsInstalled)
{
    FPlatformApplicationMisc::ClipboardCopy(TEXT("a\r\nb"));
    FString Pasted;
    FPlatformApplicationMisc::ClipboardPaste(Pasted);
    EXPECT_EQ(Pasted, TEXT("a\r\nb"));
    EXPECT_FALSE(FPlatformApplicationMisc::HasDesktopClipboard());

    TSharedRef<FRecordingClipboard> Desktop = MakeShared<FRecordingClipboard>();
    FPlatformApplicationMisc::SetClipboard(Desktop);
    FPlatformApplicationMisc::ClipboardCopy(TEXT("x"));
    FPlatformApplicationMisc::ClipboardPaste(Pasted);
    EXPECT_EQ(Pasted, TEXT("from the desktop"));
    ASSERT_EQ(Desktop->Copied.Num(), 1);
    EXPECT_EQ(Desktop->Copied[0], TEXT("x"));

    // The copy of x went only to the desktop clipboard, so the store still holds the first text.
    FPlatformApplicationMisc::SetClipboard(nullptr);
    FPlatformApplicationMisc::ClipboardPaste(Pasted);
    EXPECT_EQ(Pasted, TEXT("a\r\nb")) << "the in-process clipboard kept its text";
    // Copying a null text leaves the store empty.
    FPlatformApplicationMisc::ClipboardCopy(nullptr);
    FPlatformApplicationMisc::ClipboardPaste(Pasted);
    EXPECT_TRUE(Pasted.IsEmpty());
}
