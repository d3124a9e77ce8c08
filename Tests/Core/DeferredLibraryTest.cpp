#include "HAL/DeferredLibrary.h"
#include "Logging/LogCapture.h"
#include "Misc/Paths.h"

#include <gtest/gtest.h>

#include <memory>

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

TEST(DeferredLibrary, ABareNameIsNeverLookedForOnTheSystemsPathsWhenTheCallersFolderIsUnknown)
{
    // Addresses that no loaded module holds: the caller's folder cannot be found, so a bare name
    // must fail rather than be opened from LD_LIBRARY_PATH, the run paths or the loader's cache.
    const int32 OnTheStack = 0;
    const std::unique_ptr<int32> OnTheHeap = std::make_unique<int32>(0);
    for (const void* NextTo : {static_cast<const void*>(&OnTheStack), static_cast<const void*>(OnTheHeap.get())})
    {
        ASSERT_TRUE(FDeferredLibrary::FolderOf(NextTo).IsEmpty());
        FLogCapture Log;
        FDeferredLibrary Library(TEXT("libc.so.6"), "malloc", NextTo, TEXT("nothing works"));
        FString Error;
        EXPECT_EQ(Library.GetFunction(Error), nullptr) << "libc.so.6 was opened from the system's search paths";
        EXPECT_TRUE(Error.Contains(TEXT("libc.so.6"))) << Error.ToUTF8();
        EXPECT_TRUE(Error.Contains(TEXT("folder"))) << Error.ToUTF8();
        EXPECT_EQ(Log.Count(TEXT("nothing works")), 1);
    }
}
