/*
 * Loads the plugin's media library table by its asset path and sets it on a terminal widget.
 */
#include "HostMediaLibrary.h"

#include "Engine/AssetLoading.h"
#include "Engine/DataTable.h"
#include "UserWidgets/QuorvinWidget.h"

void GiveHostMediaLibrary(UQuorvinWidget& Widget)
{
    Widget.SetMediaLibraryDataTable(
        LoadObject<UDataTable>(nullptr, TEXT("DataTable'/Quorvin/Media/DT_Quorvin_MediaLibrary.DT_Quorvin_MediaLibrary'")));
}
