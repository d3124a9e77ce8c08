/*
 * Loads whole files as bytes, a string or lines, and saves bytes or strings, all through ReadAll
 * and WriteAll over C stdio. Text loading picks the encoding from a leading byte-order mark:
 * UTF-16 little- or big-endian, otherwise UTF-8 with any UTF-8 mark skipped. Saving a string
 * writes UTF-16LE with a mark, UTF-8 with a mark, or plain UTF-8. Failures are logged and returned
 * as false.
 */
#include "Misc/FileHelper.h"

#include "Logging/LogMacros.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

DEFINE_LOG_CATEGORY_STATIC(LogFileHelper, Log, All)

namespace
{
struct FFileCloser
{
    void operator()(std::FILE* File) const { std::fclose(File); }
};
using FFilePtr = std::unique_ptr<std::FILE, FFileCloser>;

bool ReadAll(const TCHAR* Filename, std::string& OutBytes)
{
    const std::string Path = FString(Filename ? Filename : TEXT("")).ToUTF8();
    std::error_code Error;
    // The error_code overload makes a missing or unreadable path yield false here instead of
    // throwing, so fopen below reports it.
    if (std::filesystem::is_directory(Path, Error))
    {
        UE_LOG(LogFileHelper, Error, TEXT("Cannot read '%s': it is a directory"), Filename);
        return false;
    }
    FFilePtr File(std::fopen(Path.c_str(), "rb"));
    if (!File)
    {
        UE_LOG(LogFileHelper, Error, TEXT("Cannot open '%s' for reading: %hs"), Filename, std::strerror(errno));
        return false;
    }
    // Cleared only once the open succeeds, so a failed open leaves the caller's buffer untouched,
    // while a read error leaves it partly filled.
    OutBytes.clear();
    char Buffer[65536];
    size_t Read;
    while ((Read = std::fread(Buffer, 1, sizeof(Buffer), File.get())) > 0)
    {
        OutBytes.append(Buffer, Read);
    }
    if (std::ferror(File.get()))
    {
        UE_LOG(LogFileHelper, Error, TEXT("Failed while reading '%s'"), Filename);
        return false;
    }
    return true;
}

bool WriteAll(const TCHAR* Filename, const void* Data, size_t Size)
{
    const std::string Path = FString(Filename ? Filename : TEXT("")).ToUTF8();
    const std::filesystem::path Parent = std::filesystem::path(Path).parent_path();
    std::error_code Error;
    if (!Parent.empty())
    {
        // Missing parent directories are created; a failure here is ignored and shows up as fopen
        // failing.
        std::filesystem::create_directories(Parent, Error);
    }
    FFilePtr File(std::fopen(Path.c_str(), "wb"));
    if (!File)
    {
        UE_LOG(LogFileHelper, Error, TEXT("Cannot open '%s' for writing: %hs"), Filename, std::strerror(errno));
        return false;
    }
    // An empty payload skips fwrite and still leaves an empty file; fflush makes buffered write
    // errors appear before true is returned.
    if ((Size > 0 && std::fwrite(Data, 1, Size, File.get()) != Size) || std::fflush(File.get()) != 0)
    {
        UE_LOG(LogFileHelper, Error, TEXT("Failed while writing '%s': %hs"), Filename, std::strerror(errno));
        return false;
    }
    return true;
}

FString DecodeUTF16(const std::string& Bytes, size_t Offset, bool bBigEndian)
{
    std::u16string Units;
    // Each unit needs two bytes, so an odd trailing byte is dropped: a 5-byte file with a 2-byte
    // mark yields one unit and ignores its last byte.
    Units.reserve((Bytes.size() - Offset) / 2);
    for (size_t Index = Offset; Index + 1 < Bytes.size(); Index += 2)
    {
        const uint8 First = static_cast<uint8>(Bytes[Index]);
        const uint8 Second = static_cast<uint8>(Bytes[Index + 1]);
        Units.push_back(static_cast<char16_t>(bBigEndian ? (First << 8) | Second : (Second << 8) | First));
    }
    return FString(std::u16string_view(Units));
}

FString DecodeText(const std::string& Bytes)
{
    const auto StartsWith = [&](std::initializer_list<uint8> Mark)
    {
        return Bytes.size() >= Mark.size() && std::equal(Mark.begin(), Mark.end(), Bytes.begin(),
                                                         [](uint8 A, char B) { return A == static_cast<uint8>(B); });
    };
    // The UTF-16 marks are tested before the UTF-8 one; bytes with no mark are decoded as UTF-8.
    if (StartsWith({0xFF, 0xFE}))
    {
        return DecodeUTF16(Bytes, 2, false);
    }
    if (StartsWith({0xFE, 0xFF}))
    {
        return DecodeUTF16(Bytes, 2, true);
    }
    const size_t Skip = StartsWith({0xEF, 0xBB, 0xBF}) ? 3 : 0;
    return FString::FromUTF8(std::string_view(Bytes).substr(Skip));
}
} // namespace

bool FFileHelper::LoadFileToArray(TArray<uint8>& Result, const TCHAR* Filename, uint32 /*Flags*/)
{
    std::string Bytes;
    if (!ReadAll(Filename, Bytes))
    {
        return false;
    }
    Result.Empty(static_cast<int32>(Bytes.size()));
    for (const char Byte : Bytes)
    {
        Result.Add(static_cast<uint8>(Byte));
    }
    return true;
}

bool FFileHelper::LoadFileToString(FString& Result, const TCHAR* Filename)
{
    std::string Bytes;
    if (!ReadAll(Filename, Bytes))
    {
        return false;
    }
    Result = DecodeText(Bytes);
    return true;
}

bool FFileHelper::LoadFileToStringArray(TArray<FString>& Result, const TCHAR* Filename)
{
    FString Text;
    if (!LoadFileToString(Text, Filename))
    {
        return false;
    }
    Result.Empty();
    // Splits on '\n' and strips one trailing '\r', so CRLF and LF files give the same lines; a
    // final newline adds no empty line. E.g. "a\n\nb" gives "a", "", "b".
    const std::u16string_view View(*Text, Text.Len());
    size_t Start = 0;
    while (Start < View.size())
    {
        size_t End = View.find(u'\n', Start);
        if (End == std::u16string_view::npos)
        {
            End = View.size();
        }
        std::u16string_view Line = View.substr(Start, End - Start);
        if (!Line.empty() && Line.back() == u'\r')
        {
            Line.remove_suffix(1);
        }
        Result.Add(FString(Line));
        Start = End + 1;
    }
    return true;
}

bool FFileHelper::SaveArrayToFile(const TArray<uint8>& Array, const TCHAR* Filename)
{
    return WriteAll(Filename, Array.GetData(), static_cast<size_t>(Array.Num()));
}

bool FFileHelper::SaveStringToFile(const FString& String, const TCHAR* Filename, EEncodingOptions EncodingOptions)
{
    std::string Bytes;
    if (EncodingOptions == EEncodingOptions::ForceUnicode)
    {
        // UTF-16LE: mark FF FE, then each code unit low byte first, the layout DecodeText reads
        // back.
        Bytes = "\xFF\xFE";
        for (const TCHAR Unit : std::u16string_view(*String, String.Len()))
        {
            Bytes.push_back(static_cast<char>(Unit & 0xFF));
            Bytes.push_back(static_cast<char>(Unit >> 8));
        }
    }
    else
    {
        // Only ForceUTF8 adds the UTF-8 mark; any other option writes UTF-8 without one.
        if (EncodingOptions == EEncodingOptions::ForceUTF8)
        {
            Bytes = "\xEF\xBB\xBF";
        }
        Bytes += String.ToUTF8();
    }
    return WriteAll(Filename, Bytes.data(), Bytes.size());
}
