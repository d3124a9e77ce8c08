// Terminal widget: the media library, a data table of named images and videos that elements and
// the background look up by name.

#include "UserWidgets/QuorvinWidget.h"

#include "Debug/QVLogUtils.h"
#include "Engine/DataTable.h"

namespace
{
// This returns true, after logging a warning, when the table is missing; callers return their
// empty result. It warns on every such call.
bool WarnIfNoMediaLibrary(const UDataTable* Table)
{
    if (Table == nullptr)
    {
        QVLogUtils::Warning(TEXT("Quorvin MediaLibrary DataTable is nullptr! Please set a MediaLibrary DataTable in widget."));
        return true;
    }
    return false;
}

/** The media library's rows in table order; empty when the table holds other rows. */
TArray<FQuorvinMediaLibrary*> MediaRows(const UDataTable* Table)
{
    TArray<FQuorvinMediaLibrary*> Rows;
    // GetAllRows fills Rows with pointers into the table's own row data.
    Table->GetAllRows<FQuorvinMediaLibrary>(TEXT("QuorvinWidget media library"), Rows);
    return Rows;
}

const FQuorvinVideoSource& EmptyVideoSource()
{
    // Being static, it keeps the returned reference valid after the call; callers get a
    // default-constructed source when nothing is found.
    static const FQuorvinVideoSource Empty;
    return Empty;
}
} // namespace

UTexture2D* UQuorvinWidget::GetImageFromMediaLibrary(FName ImageName) const
{
    if (WarnIfNoMediaLibrary(MediaLibraryDataTable))
    {
        return nullptr;
    }
    // Rows are searched in order and the first row holding the name wins, so the same name in a
    // later row is never returned.
    for (const FQuorvinMediaLibrary* Row : MediaRows(MediaLibraryDataTable))
    {
        if (UTexture2D* const* Found = Row->ImageMap.Find(ImageName))
        {
            return *Found;
        }
    }
    return nullptr;
}

const FQuorvinVideoSource& UQuorvinWidget::GetVideoFromMediaLibrary(FName VideoName) const
{
    if (WarnIfNoMediaLibrary(MediaLibraryDataTable))
    {
        return EmptyVideoSource();
    }
    for (const FQuorvinMediaLibrary* Row : MediaRows(MediaLibraryDataTable))
    {
        if (const FQuorvinVideoSource* Found = Row->VideoMap.Find(VideoName))
        {
            return *Found;
        }
    }
    return EmptyVideoSource();
}

// Names from every row are appended, so a name present in several rows appears more than once.
TArray<FName> UQuorvinWidget::GetAllImageNamesInMediaLibrary() const
{
    TArray<FName> Names;
    if (!WarnIfNoMediaLibrary(MediaLibraryDataTable))
    {
        for (const FQuorvinMediaLibrary* Row : MediaRows(MediaLibraryDataTable))
        {
            for (const TPair<FName, UTexture2D*>& Entry : Row->ImageMap)
            {
                Names.Add(Entry.Key);
            }
        }
    }
    return Names;
}

TArray<FName> UQuorvinWidget::GetAllVideoNamesInMediaLibrary() const
{
    TArray<FName> Names;
    if (!WarnIfNoMediaLibrary(MediaLibraryDataTable))
    {
        for (const FQuorvinMediaLibrary* Row : MediaRows(MediaLibraryDataTable))
        {
            for (const TPair<FName, FQuorvinVideoSource>& Entry : Row->VideoMap)
            {
                Names.Add(Entry.Key);
            }
        }
    }
    return Names;
}
