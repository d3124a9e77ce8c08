#pragma once

// An ANSI file renderer filling an 80 x 24 root object hosted by a real widget, with helpers to
// draw bytes from memory, write temporary files and read the glyphs of the recorded edits.

#include "Logging/LogCapture.h"
#include "Support/QVRecordingScreenObject.h"
#include "ANSI/QVTestANSIFileRenderer.h"
#include "UObject/UObjectGlobals.h"
#include "UserWidgets/QuorvinWidget.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class FQVANSIRendererTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    /** Makes Bytes the file shown and draws it from memory; the edits stay pending. */
    void Draw(const std::string& Bytes);
    /** The glyph codes of the pending SetCell edits, in order. */
    std::vector<int32> Glyphs() const;
    /** A new temporary file holding Bytes; removed when the test ends. */
    FString WriteTempFile(const std::string& Bytes);

    FLogCapture Log;
    UQuorvinWidget* Widget = nullptr;
    UQVRecordingScreenObject* Root = nullptr;
    UQVTestANSIFileRenderer* Renderer = nullptr;
    std::vector<std::string> TempFiles;
};
