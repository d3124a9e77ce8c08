#include "HAL/DeferredLibrary.h"
#include "Logging/LogCapture.h"
#include "Misc/Paths.h"

#include <gtest/gtest.h>

namespace
{
const void* InCore()
{
    return reinterpret_cast<const void*>(&FDeferredLibrary::FolderOf);
}
} // namespace

TEST(DeferredLibrary, FindsTheFolderOfTheModuleHoldingAnAddress)
{
    const FString Folder = FDeferredLibrary::FolderOf(InCore());
    ASSERT_FALSE(Folder.IsEmpty());
    EXPECT_TRUE(Folder.StartsWith(TEXT("/")));
    EXPECT_TRUE(Folder.EndsWith(TEXT("/")));
    // The folder is libCore's own, not the test program's.
    EXPECT_TRUE(FPaths::FileExists(Folder + TEXT("libCore.so"))) << Folder.ToUTF8();
}

TEST(DeferredLibrary, AMissingLibraryOrFunctionFailsWithItsReasonLoggedOnce)
{
    struct FCase
    {
        FString Library;
        const char* Symbol;
        const TCHAR* Reason;
    };
    const FCase Cases[] = {
        // A bare name is looked for next to libCore only: a name the system's paths hold is not found there.
        {TEXT("libQvNoSuchLibrary.so"), "Anything", TEXT("cannot be loaded")},
        {TEXT("libc.so.6"), "malloc", TEXT("cannot be loaded")},
        {TEXT("/nonexistent/folder/libX.so"), "Anything", TEXT("cannot be loaded")},
        // libCore exists next to itself but exports no such function.
        {TEXT("libCore.so"), "QvNoSuchFunction", TEXT("has no function QvNoSuchFunction")},
    };
    for (const FCase& Case : Cases)
    {
        FLogCapture Log;
        FDeferredLibrary Library(Case.Library, Case.Symbol, InCore(), TEXT("nothing works"));
        for (int32 Call = 0; Call < 3; ++Call)
        {
            FString Error;
            EXPECT_EQ(Library.GetFunction(Error), nullptr) << Case.Library.ToUTF8();
            EXPECT_TRUE(Error.Contains(Case.Reason)) << Error.ToUTF8();
            EXPECT_TRUE(Error.Contains(Case.Library)) << Error.ToUTF8();
        }
        EXPECT_EQ(Log.Count(TEXT("nothing works")), 1) << Case.Library.ToUTF8();
        EXPECT_EQ(Log.Count(TEXT("Error")), 1) << Case.Library.ToUTF8();
    }
}
