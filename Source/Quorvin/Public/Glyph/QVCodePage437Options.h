/*
 * Holds five switches for the ANSI file renderer. Four choose whether the bytes HT, LF, CR and SUB
 * act as ASCII controls or print as their code page 437 pictures. The fifth puts a carriage return
 * before every linefeed. By default tab, linefeed and carriage return act as controls, while SUB
 * is drawn as a glyph.
 */
#pragma once

#include "CoreMinimal.h"
#include "QVCodePage437Options.generated.h"

/** How the ANSI file renderer reads the code page 437 bytes that double as ASCII controls. */
USTRUCT(BlueprintType, meta = (Category = "CodePage437Options"))
struct QUORVIN_API FQVCodePage437Options
{
    GENERATED_BODY()

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "CodePage437Options",
              meta = (ToolTip = "If true TAB/HT characters will be parsed as ASCII Horizontal Tab instead of the Code Page 437 character '○'"))
    bool bParseTab = true;

    /* With this false an LF byte is drawn as a picture, so lines do not break on it. */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "CodePage437Options",
              meta = (ToolTip = "If true LF characters will be parsed as ASCII Linefeed instead of the Code Page 437 character '◙'"))
    bool bParseLinefeed = true;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "CodePage437Options",
              meta = (ToolTip = "If true CR characters will be parsed as ASCII Carriage Return instead of the Code Page 437 character '♪'"))
    bool bParseCarriageReturn = true;

    /* Left false by default, so a SUB byte is drawn rather than taken as a control. */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "CodePage437Options",
              meta = (ToolTip = "If true SUB characters will be parsed as ASCII Substitute instead of the Code Page 437 character '&'\n\nNOTE: SUB is also the same as EOF (End Of File)"))
    bool bParseSubstitute = false;

    /* Adds a CR before each LF even when the data has none, for files whose carriage returns were
       stripped. */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "CodePage437Options",
              meta = (ToolTip = "If true then all linefeed characters will be preceded by a carriage return (even if there isn't one in the data stream).\nCan be useful if some well-meaning program stripped the carriage return chars from the file for some reason."))
    bool bForceWindowsLineEndings = false;
};
