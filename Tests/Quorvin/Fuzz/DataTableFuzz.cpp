// libFuzzer target for the JSON data-table reader: any input either loads a whole table or fails
// with an error that names the source, and never crashes or leaks (under the sanitizers).
//
//   clang++ -fsanitize=fuzzer,address,undefined ... DataTableFuzz.cpp -lQuorvin -lEngine ...
//   ./DataTableFuzz Content/Themes/   (the shipped tables make a good seed corpus)

#include "Engine/AssetLoading.h"
#include "Engine/DataTable.h"
#include "Themes/QuorvinTheme.h"
#include "UObject/WeakObjectPtrTemplates.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    static const bool bInitialised = []
    {
        // Asset references in the input resolve against an empty folder.
        FContentMount::SetContentDir(TEXT("/nonexistent-quorvin-fuzz-content"));
        // Make sure the theme row struct is registered.
        return FQuorvinTheme::StaticStruct() != nullptr;
    }();
    if (!bInitialised)
    {
        std::abort();
    }

    // FString holds no NUL: the text ends at the first one.
    const std::string Text(reinterpret_cast<const char*>(Data), Size);
    const FString Json(Text.c_str());

    UDataTable* Table = NewObject<UDataTable>();
    FString Error;
    if (Table->CreateTableFromJSONString(Json, TEXT("Fuzz.json"), Error))
    {
        for (const FName& Name : Table->GetRowNames())
        {
            if (Table->FindRowUnchecked(Name) == nullptr)
            {
                std::abort();
            }
        }
    }
    else if (!Error.StartsWith(TEXT("Fuzz.json: ")) || Table->NumRows() != 0)
    {
        std::abort();
    }
    // The table is freed before the input ends: libFuzzer scans the whole heap for leaks after every
    // input that ends with more allocations than frees, so what an input makes must go with it.
    const TWeakObjectPtr<UDataTable> Made(Table);
    Table->MarkAsGarbage();
    CollectGarbage();
    if (Made.IsValid(true))
    {
        std::abort();
    }
    return 0;
}
