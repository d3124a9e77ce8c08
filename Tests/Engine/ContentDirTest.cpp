/*
 * Checks how the content folder is found. The QUORVIN_CONTENT_DIR variable wins when set, and an
 * executable with no Content folder nearby falls back to the configured QV_CONTENT_DIR. A scoped
 * guard changes the variable for one test only.
 */
#include "Engine/AssetLoading.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace
{
// Unsets QUORVIN_CONTENT_DIR (or sets it to Value) for one test and restores it afterwards.
class FScopedContentDirVariable
{
public:
    explicit FScopedContentDirVariable(const char* Value)
    {
        // Saves any prior value for the destructor to put back; an unset variable is unset again
        // afterwards.
        if (const char* Previous = std::getenv(Name))
        {
            Saved = std::string(Previous);
        }
        if (Value)
        {
            // The final 1 overwrites an existing value.
            setenv(Name, Value, 1);
        }
        else
        {
            unsetenv(Name);
        }
    }
    ~FScopedContentDirVariable()
    {
        if (Saved)
        {
            setenv(Name, Saved->c_str(), 1);
        }
        else
        {
            unsetenv(Name);
        }
    }

private:
    static constexpr const char* Name = "QUORVIN_CONTENT_DIR";
    std::optional<std::string> Saved;
};

// No "Content" folder lies beside this or above it.
const FString OutsideTheRepository = TEXT("/nonexistent-quorvin-build/bin");
} // namespace

TEST(ContentDir, ExecutableOutsideTheRepositoryFindsTheConfiguredFolder)
{
    const FScopedContentDirVariable Unset(nullptr);
    EXPECT_EQ(FContentMount::FindContentDir(OutsideTheRepository), FString(QV_CONTENT_DIR));
}

TEST(ContentDir, EnvironmentVariableComesFirst)
{
    const FScopedContentDirVariable Set("/somewhere/else/Content");
    EXPECT_EQ(FContentMount::FindContentDir(OutsideTheRepository), FString(TEXT("/somewhere/else/Content")));
}
