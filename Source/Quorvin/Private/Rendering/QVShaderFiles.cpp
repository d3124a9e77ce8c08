/*
 * Loads a shader file by virtual path and inlines its includes into one text. RealPath turns a
 * virtual path into a file path by the longest mapped directory prefix, adding a fallback for
 * ShaderDirectory. FComposer reads each file once, copies its rows, and recurses on each include,
 * writing #line directives that name every file by its order of first inclusion; SourceNames lists
 * those numbers with their paths. Any failure clears the text and the names and leaves only Error
 * set.
 */
#include "Rendering/QVShaderFiles.h"

#include "Engine/AssetLoading.h"
#include "Misc/Paths.h"
#include "ShaderCore.h"

#include <cctype>
#include <fstream>
#include <iterator>
#include <set>

const TCHAR* const QVShaderFiles::ShaderDirectory = TEXT("/Quorvin");

namespace
{
// The plugin's shader folder when the module has not mapped it: the plugin keeps its content and
// its shaders side by side.
FString UnmappedPluginShaders()
{
    // Example: a content dir of "A/B/Content/" loses its trailing slash, GetPath gives "A/B", and
    // the result is "A/B/Shaders/Private". The loop stops at one character, so a root "/" is not
    // emptied.
    FString Content = FContentMount::GetContentDir();
    while (Content.EndsWith(TEXT("/")) && Content.Len() > 1)
    {
        Content.LeftChopInline(1);
    }
    return FPaths::Combine(FPaths::GetPath(Content), TEXT("Shaders/Private"));
}

// Where Row is an include directive ("#include" with any spaces around the '#'), what follows it,
// trimmed; else false.
bool IncludeTarget(const std::string& Row, std::string& OutTarget)
{
    const char* const Spaces = " \t\r\n";
    const size_t Hash = Row.find_first_not_of(Spaces);
    if (Hash == std::string::npos || Row[Hash] != '#')
    {
        return false;
    }
    const size_t Word = Row.find_first_not_of(Spaces, Hash + 1);
    const std::string Include = "include";
    if (Word == std::string::npos || Row.compare(Word, Include.size(), Include) != 0)
    {
        return false;
    }
    const size_t After = Word + Include.size();
    // Rejects words that only start with include, such as #includes or #include_x.
    if (After < Row.size() && (std::isalnum(static_cast<unsigned char>(Row[After])) || Row[After] == '_'))
    {
        return false;
    }
    const size_t First = Row.find_first_not_of(Spaces, After);
    // Trims both ends. A bare #include still counts, with an empty target that Add then refuses.
    // Example: '  # include "/Q/A.glsl" \r\n' gives '"/Q/A.glsl"'.
    OutTarget = First == std::string::npos ? std::string() : Row.substr(First, Row.find_last_not_of(Spaces) + 1 - First);
    return true;
}

// State of one load: the text built so far, the virtual paths already put in, and a running file
// number.
struct FComposer
{
    FQVShaderSource Out;
    std::set<std::string> Included;
    int32 NumFiles = 0;

    // Appends the file at VirtualPath (named in errors with the file that included it); false with
    // Out.Error set when it or a file it includes cannot be put in.
    bool Add(const FString& VirtualPath, const FString& IncludedBy)
    {
        // A path seen before adds nothing and succeeds, so a file included twice appears once and
        // an include cycle stops instead of recursing.
        if (!Included.insert(VirtualPath.ToUTF8()).second)
        {
            return true;
        }
        const FString Named = IncludedBy.IsEmpty() ? FString::Printf(TEXT("shader file %s"), *VirtualPath)
                                                   : FString::Printf(TEXT("shader file %s (included by %s)"), *VirtualPath, *IncludedBy);
        FString Error;
        const FString Path = QVShaderFiles::RealPath(VirtualPath, Error);
        if (Path.IsEmpty())
        {
            return Fail(FString::Printf(TEXT("%s: %s"), *Named, *Error));
        }
        if (!FPaths::FileExists(Path))
        {
            return Fail(FString::Printf(TEXT("%s: %s does not exist"), *Named, *Path));
        }
        std::ifstream Stream(Path.ToUTF8(), std::ios::binary);
        std::string Text((std::istreambuf_iterator<char>(Stream)), std::istreambuf_iterator<char>());
        // eof alone is the normal end of reading to the end, so only other stream failures count
        // as unreadable.
        if (!Stream.good() && !Stream.eof())
        {
            return Fail(FString::Printf(TEXT("%s: %s cannot be read"), *Named, *Path));
        }
        // A file of only whitespace is an error, as is one holding a NUL byte below.
        if (Text.find_first_not_of(" \t\r\n") == std::string::npos)
        {
            return Fail(FString::Printf(TEXT("%s: %s is empty"), *Named, *Path));
        }
        if (Text.find('\0') != std::string::npos)
        {
            return Fail(FString::Printf(TEXT("%s: %s is not text"), *Named, *Path));
        }
        // Numbered on first inclusion: a root that includes one file gives SourceNames "1 =
        // /Q/Root.glsl, 2 = /Q/Lib.glsl".
        const int32 Number = ++NumFiles;
        Out.SourceNames += (Out.SourceNames.empty() ? "" : ", ") + std::to_string(Number) + " = " + VirtualPath.ToUTF8();
        Out.Text += "#line 1 " + std::to_string(Number) + "\n";
        int32 Line = 0;
        for (size_t Start = 0; Start < Text.size();)
        {
            size_t End = Text.find('\n', Start);
            End = End == std::string::npos ? Text.size() : End + 1;
            const std::string Row = Text.substr(Start, End - Start);
            Start = End;
            ++Line;
            std::string Target;
            if (!IncludeTarget(Row, Target))
            {
                // Rows keep their own line endings, so copied text matches the file.
                Out.Text += Row;
                continue;
            }
            // Accepts only a quoted virtual path that starts with '/' and has no inner quote; the
            // shortest accepted target is four characters, such as "/a" with its quotes.
            const bool bQuoted = Target.size() > 3 && Target.front() == '"' && Target.back() == '"' && Target[1] == '/' &&
                                 Target.find('"', 1) == Target.size() - 1;
            if (!bQuoted)
            {
                return Fail(FString::Printf(TEXT("shader file %s, line %d: an include names a file as \"/Directory/Name.glsl\", not %s"),
                                            *VirtualPath, Line, *FString::FromUTF8(Target)));
            }
            // The quotes are stripped and the include row is replaced by the included text. A
            // nested failure has already set Error through Fail, so false is just passed up.
            if (!Add(FString::FromUTF8(Target.substr(1, Target.size() - 2)), VirtualPath))
            {
                return false;
            }
            // Back in this file, at the line after the include (which is not in the text).
            Out.Text += "#line " + std::to_string(Line + 1) + " " + std::to_string(Number) + "\n";
        }
        // Ends the text with a newline so the next #line directive starts on its own row.
        if (!Out.Text.empty() && Out.Text.back() != '\n')
        {
            Out.Text += '\n';
        }
        return true;
    }

    // Leaves only the error: a partly built text is never returned.
    bool Fail(const FString& Error)
    {
        Out.Error = Error;
        Out.Text.clear();
        Out.SourceNames.clear();
        return false;
    }
};
} // namespace

FString QVShaderFiles::RealPath(const FString& VirtualPath, FString& OutError)
{
    // Engine mappings first; the fallback is added only when ShaderDirectory is not already
    // mapped.
    TMap<FString, FString> Mappings = AllShaderSourceDirectoryMappings();
    if (!Mappings.Contains(ShaderDirectory))
    {
        Mappings.Add(ShaderDirectory, UnmappedPluginShaders());
    }
    const TPair<FString, FString>* Best = nullptr;
    for (const TPair<FString, FString>& Mapping : Mappings)
    {
        // The longest key wins, and the key must be followed by '/', case-sensitively, so
        // "/QuorvinX/A" does not match "/Quorvin".
        if (VirtualPath.StartsWith(Mapping.Key + TEXT("/"), ESearchCase::CaseSensitive) && (Best == nullptr || Mapping.Key.Len() > Best->Key.Len()))
        {
            Best = &Mapping;
        }
    }
    // Paths holding /../ are refused with the same message as unmapped ones.
    if (Best == nullptr || VirtualPath.Contains(TEXT("/../"), ESearchCase::CaseSensitive))
    {
        OutError = FString::Printf(TEXT("no shader directory is mapped for %s"), *VirtualPath);
        return FString();
    }
    // Example: "/Quorvin/Lib/A.glsl" under the key "/Quorvin" becomes the mapped folder joined
    // with "Lib/A.glsl".
    return FPaths::Combine(Best->Value, VirtualPath.Mid(Best->Key.Len() + 1));
}

FQVShaderSource QVShaderFiles::Load(const FString& VirtualPath)
{
    FComposer Composer;
    // Add's result is not needed here: a failure shows as Error set, with Text and SourceNames
    // cleared.
    Composer.Add(VirtualPath, FString());
    return MoveTemp(Composer.Out);
}
