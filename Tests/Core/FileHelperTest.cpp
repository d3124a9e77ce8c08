/*
 * Exercises FFileHelper's load and save functions against real files in a scratch directory per
 * test. SetUp builds that directory from the process id and the test name and empties it, and
 * TearDown deletes it again. The fixture's raw byte helpers read and write with plain standard
 * streams, so tests can check the exact bytes on disk without going through FFileHelper. The cases
 * cover byte-array round trips, each text encoding, UTF-16 files made by other tools, line
 * splitting, and how failures are reported through FLogCapture.
 */
#include "Logging/LogCapture.h"
#include "Misc/FileHelper.h"
#include "Misc/Paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace
{
// A fresh directory per test, removed afterwards.
class FileHelperTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id keeps concurrent runs of the suite apart, and the test name keeps tests
        // within one run apart.
        Root = std::filesystem::temp_directory_path() /
               ("qv_filehelper_" + std::to_string(getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A crashed earlier run with the same id and name may have left files here, so the
        // directory is cleared before it is recreated.
        std::filesystem::remove_all(Root);
        std::filesystem::create_directories(Root);
    }

    void TearDown() override { std::filesystem::remove_all(Root); }

    // The name may hold slashes, such as "nested/dir/bytes.bin", which resolve under Root.
    FString PathOf(const char* Name) const { return FString::FromUTF8((Root / Name).string()); }

    void WriteBytes(const char* Name, const std::string& Bytes) const
    {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // the next call reads it. Binary mode writes "\r\n" exactly as given.
        std::ofstream(Root / Name, std::ios::binary) << Bytes;
    }

    std::string ReadBytes(const char* Name) const
    {
        std::ifstream Stream(Root / Name, std::ios::binary);
        // Reads every byte to end of stream. A missing file gives an empty string rather than an
        // error.
        return std::string(std::istreambuf_iterator<char>(Stream), {});
    }

    std::filesystem::path Root;
};
} // namespace

TEST_F(FileHelperTest, ArrayRoundTripKeepsEveryByte)
{
    TArray<uint8> Bytes;
    // All 256 byte values go through, so any byte that a text conversion altered would make the
    // comparison fail.
    for (int32 Value = 0; Value < 256; ++Value)
    {
        Bytes.Add(static_cast<uint8>(Value));
    }
    const FString File = PathOf("nested/dir/bytes.bin"); // parent directories are created
    ASSERT_TRUE(FFileHelper::SaveArrayToFile(Bytes, *File));
    TArray<uint8> Loaded;
    ASSERT_TRUE(FFileHelper::LoadFileToArray(Loaded, *File));
    EXPECT_EQ(Loaded, Bytes);

    // Saving an empty array must still succeed and replace the earlier 256 bytes. Loading it must
    // then give zero elements, not a failure.
    ASSERT_TRUE(FFileHelper::SaveArrayToFile(TArray<uint8>(), *File));
    ASSERT_TRUE(FFileHelper::LoadFileToArray(Loaded, *File));
    EXPECT_EQ(Loaded.Num(), 0);
}

TEST_F(FileHelperTest, StringRoundTripInEveryEncoding)
{
    const FString Text = FString::FromUTF8("Gr\xC3\xBC\xC3\x9F" "e \xF0\x9F\x98\x80\nline two");
    const struct
    {
        FFileHelper::EEncodingOptions Encoding;
        std::string ExpectedStart;
    } Cases[] = {
        {FFileHelper::EEncodingOptions::AutoDetect, "Gr\xC3\xBC"},
        {FFileHelper::EEncodingOptions::ForceUTF8WithoutBOM, "Gr\xC3\xBC"},
        {FFileHelper::EEncodingOptions::ForceUTF8, "\xEF\xBB\xBFGr"},
        {FFileHelper::EEncodingOptions::ForceUnicode, std::string("\xFF\xFEG\0r\0", 6)},
    };
    // Every case overwrites the same file, so each load reads only that case's output.
    for (const auto& Case : Cases)
    {
        ASSERT_TRUE(FFileHelper::SaveStringToFile(Text, *PathOf("text.txt"), Case.Encoding));
        // Only the leading bytes are compared. ForceUTF8 must start with the UTF-8 byte order
        // mark, ForceUnicode with the little-endian UTF-16 mark and two-byte units, and the other
        // two cases with no mark.
        EXPECT_EQ(ReadBytes("text.txt").substr(0, Case.ExpectedStart.size()), Case.ExpectedStart);
        FString Loaded;
        ASSERT_TRUE(FFileHelper::LoadFileToString(Loaded, *PathOf("text.txt")));
        // The streamed enum value identifies which encoding failed.
        EXPECT_TRUE(Loaded.Equals(Text, ESearchCase::CaseSensitive)) << static_cast<int32>(Case.Encoding);
    }
}

TEST_F(FileHelperTest, LoadsUtf16FilesWrittenElsewhere)
{
    WriteBytes("le.txt", std::string("\xFF\xFE" "A\0\xAC\x20", 6));  // "A€"
    // These are the same characters in big-endian order, so the loader must take the byte order
    // from the leading mark.
    WriteBytes("be.txt", std::string("\xFE\xFF\0A\x20\xAC", 6));
    for (const char* Name : {"le.txt", "be.txt"})
    {
        FString Loaded;
        ASSERT_TRUE(FFileHelper::LoadFileToString(Loaded, *PathOf(Name)));
        EXPECT_TRUE(Loaded.Equals(FString(TEXT("A\u20AC")), ESearchCase::CaseSensitive)) << Name;
    }
}

TEST_F(FileHelperTest, StringArraySplitsLinesOfEitherEnding)
{
    // The input mixes "\r\n" and "\n" line endings, has a blank line, and has no final newline.
    // This gives four lines, with the empty one kept.
    WriteBytes("lines.txt", "one\r\ntwo\n\nfour");
    TArray<FString> Lines;
    ASSERT_TRUE(FFileHelper::LoadFileToStringArray(Lines, *PathOf("lines.txt")));
    ASSERT_EQ(Lines.Num(), 4);
    EXPECT_TRUE(Lines[0].Equals(TEXT("one"), ESearchCase::CaseSensitive));
    EXPECT_TRUE(Lines[1].Equals(TEXT("two"), ESearchCase::CaseSensitive));
    EXPECT_TRUE(Lines[2].IsEmpty());
    EXPECT_TRUE(Lines[3].Equals(TEXT("four"), ESearchCase::CaseSensitive));
}

TEST_F(FileHelperTest, FailuresReturnFalseAndLogTheFile)
{
    FLogCapture Capture;
    TArray<uint8> Bytes;
    FString Text = TEXT("untouched");
    EXPECT_FALSE(FFileHelper::LoadFileToArray(Bytes, *PathOf("missing.bin")));
    EXPECT_FALSE(FFileHelper::LoadFileToString(Text, *PathOf("missing.txt")));
    // A failed load leaves the output string as it was.
    EXPECT_TRUE(Text.Equals(TEXT("untouched")));
    // Root is a directory, which must fail with its own message (checked below as "it is a
    // directory").
    EXPECT_FALSE(FFileHelper::LoadFileToString(Text, *FString::FromUTF8(Root.string())));
    // A regular file where a parent directory should be.
    WriteBytes("blocker", "x");
    // The parent directory cannot be created because "blocker" is a regular file, so the save
    // fails.
    EXPECT_FALSE(FFileHelper::SaveStringToFile(TEXT("data"), *PathOf("blocker/child.txt")));

    // Messages carry the category, the verbosity, the path in single quotes, and the system's
    // error text.
    EXPECT_TRUE(Capture.Contains(TEXT("LogFileHelper: Error: Cannot open '")));
    EXPECT_TRUE(Capture.Contains(TEXT("missing.bin' for reading: No such file or directory")));
    EXPECT_TRUE(Capture.Contains(TEXT("missing.txt")));
    EXPECT_TRUE(Capture.Contains(TEXT("it is a directory")));
    EXPECT_TRUE(Capture.Contains(TEXT("child.txt' for writing")));
}
