/*
 * Arranges terminals in a three-coordinate address space. Each Z key holds a child layer, which is
 * a 2D grid, and each X,Y cell of a layer holds a tab box of applets. Opening an address finds or
 * makes the layer and the tab box, hides the other layers, shows the target and records the
 * address; the previous address is kept for End, and each change pops a fading corner note.
 * Ctrl+Alt with the arrows, PageUp, PageDown, Home and End moves between addresses, and moving to
 * an address with nothing in it opens a floating shell on a reserved layer. That shell is placed
 * into a tab box at its address once a key is handled by something that is neither a tab box nor a
 * layer.
 */
#include "ScreenObjects/QuorvinScreen3DWorkspace.h"

#include "Debug/QVLogUtils.h"
#include "Gadgets/QVFadeOpacityGadget.h"
#include "ScreenObjects/Apps/QuorvinApp.h"
#include "ScreenObjects/Elements/QVTabBox.h"
#include "ScreenObjects/Elements/QVTextElement.h"
#include "ScreenObjects/Elements/QVWorkspaceGrid2D.h"
#include "UserWidgets/QuorvinWidget.h"

// UQuorvinApp::Open creates the floating shell from this command name.
const FName UQuorvinScreen3DWorkspace::ShellCmdName(TEXT("QUORSHELL"));
// The two highest layer keys belong to the shell and the corner note. OpenAppAtTerminalAddress
// refuses any layer for which IsReservedLayer is true.
const int32 UQuorvinScreen3DWorkspace::FloatingShellLayer = MAX_int32 - 1;
const int32 UQuorvinScreen3DWorkspace::CornerNoteLayer = MAX_int32;

UQuorvinScreen3DWorkspace::UQuorvinScreen3DWorkspace() = default;

namespace
{
FString AddressToString(const FIntVector& Address)
{
    // Dotted form, for example (2,-1,0) becomes "2.-1.0".
    return FString::Printf(TEXT("%d.%d.%d"), Address.X, Address.Y, Address.Z);
}
} // namespace

// -------------------------------------------------------------------------------------------------
// Layers and addresses

UQVWorkspaceGrid2D* UQuorvinScreen3DWorkspace::GetLayer(int32 Z) const
{
    // Null when nothing is at Z or when the child there is not a grid.
    return Cast<UQVWorkspaceGrid2D>(GetChildScreenObjectAtLayer(Z));
}

UQVTabBox* UQuorvinScreen3DWorkspace::GetTabBoxAt(const FIntVector& Address) const
{
    const UQVWorkspaceGrid2D* Layer = GetLayer(Address.Z);
    return Layer != nullptr ? Cast<UQVTabBox>(Layer->GetGridObj(FQVCoord(Address.X, Address.Y))) : nullptr;
}

void UQuorvinScreen3DWorkspace::ShowTabBoxLayer(UQVTabBox* TabBox)
{
    UQuorvinScreenObject* Layer = TabBox->GetParentScreenObject();
    // Shows the tab box only when its parent is a direct layer of this workspace.
    if (Layer != nullptr && Layer->GetParentScreenObject() == this)
    {
        Layer->Show();
        TabBox->Show();
    }
}

void UQuorvinScreen3DWorkspace::SetTerminalAddress(const FIntVector& Address)
{
    if (Address == TerminalAddress)
    {
        return;
    }
    // An unchanged address returns early above, so it shows no note and leaves
    // PreviousTerminalAddress as it was. That saved address is End's target.
    PreviousTerminalAddress = TerminalAddress;
    TerminalAddress = Address;
    CreateTermAddressNote();
}

void UQuorvinScreen3DWorkspace::HideAllLayers()
{
    for (UQuorvinScreenObject* Child : GetChildScreenObjects(false))
    {
        if (UQVWorkspaceGrid2D* Layer = Cast<UQVWorkspaceGrid2D>(Child))
        {
            // Only grid layers are hidden; the shell and the note stay as they are.
            Layer->Hide();
        }
    }
}

bool UQuorvinScreen3DWorkspace::OpenTerminalAddress(FIntVector OpenAddress)
{
    UQVTabBox* TabBox = GetTabBoxAt(OpenAddress);
    if (TabBox == nullptr)
    {
        return false;
    }
    SetTerminalAddress(OpenAddress);
    HideAllLayers();
    TabBox->Focus();
    // Focus arriving shows the branch it arrives on; when the tab's content held the focus
    // already (going to the address shown), none arrives, so the layer is shown here.
    ShowTabBoxLayer(TabBox);
    // Going to an existing address discards any floating shell without placing it.
    DestroyFloatingShell();
    return true;
}

UQuorvinApp* UQuorvinScreen3DWorkspace::OpenTerminalAddress_(FIntVector OpenAddress, TSubclassOf<UQuorvinApp> AppClass,
                                                              FString AppArgs, bool bCreateIfEmpty)
{
    return OpenAppAtTerminalAddress(OpenAddress, UQuorvinApp::Open(ParentWidget, AppClass, AppArgs), bCreateIfEmpty);
}

UQuorvinApp* UQuorvinScreen3DWorkspace::OpenCmdAtTerminalAddress(FIntVector OpenAddress, const FString& CommandLine,
                                                                 bool bCreateIfEmpty)
{
    return OpenAppAtTerminalAddress(OpenAddress, UQuorvinApp::Open(ParentWidget, CommandLine), bCreateIfEmpty);
}

UQVWorkspaceGrid2D* UQuorvinScreen3DWorkspace::FindOrAddLayer(int32 Z, bool bCreateIfEmpty)
{
    if (UQVWorkspaceGrid2D* Layer = GetLayer(Z))
    {
        return Layer;
    }
    // A child at Z that is not a grid is removed even when bCreateIfEmpty is false.
    if (UQuorvinScreenObject* Occupant = GetChildScreenObjectAtLayer(Z))
    {
        RemoveScreenObject(Occupant);
    }
    if (!bCreateIfEmpty)
    {
        return nullptr;
    }
    UQVWorkspaceGrid2D* Layer = NewObject<UQVWorkspaceGrid2D>(GetTransientPackage());
    if (!AddScreenObject(Layer, Z, false))
    {
        return nullptr;
    }
    Layer->bMakeOrphanWhenEmpty = true;
    return Layer;
}

UQuorvinApp* UQuorvinScreen3DWorkspace::OpenAppAtTerminalAddress(FIntVector OpenAddress, UQuorvinApp* App,
                                                                 bool bCreateIfEmpty)
{
    // If Open failed, this returns null before any layer or address is touched.
    if (App == nullptr)
    {
        return nullptr;
    }
    if (IsReservedLayer(OpenAddress.Z))
    {
        // Whatever holds these keys is the workspace's own floating shell or corner note, which a
        // layer must not replace.
        QVLogUtils::Error(FString::Printf(
            TEXT("ERROR :: UQuorvinScreen3DWorkspace::OpenTerminalAddress() :: Layer %d is kept for the floating shell "
                 "and the corner note. Applet not opened."),
            OpenAddress.Z));
        return nullptr;
    }
    UQVWorkspaceGrid2D* Layer = FindOrAddLayer(OpenAddress.Z, bCreateIfEmpty);
    if (Layer == nullptr)
    {
        return nullptr;
    }
    const FQVCoord Loc(OpenAddress.X, OpenAddress.Y);
    UQVTabBox* TabBox = Cast<UQVTabBox>(Layer->GetGridObj(Loc));
    // An existing tab box gets the app as a new tab. An empty cell gets a new tab box only with
    // bCreateIfEmpty; otherwise the result is null and the address is unchanged.
    if (TabBox != nullptr)
    {
        SetTerminalAddress(OpenAddress);
        HideAllLayers();
        TabBox->AddTab(App, true);
    }
    else
    {
        if (!bCreateIfEmpty)
        {
            return nullptr;
        }
        SetTerminalAddress(OpenAddress);
        HideAllLayers();
        TabBox = NewObject<UQVTabBox>(GetTransientPackage());
        TabBox->bMakeOrphanWhenEmpty = true;
        // The new tab box is initialised with the parent widget before it receives a tab.
        TabBox->ScreenObjectInit(ParentWidget);
        TabBox->AddTab(App, true);
        Layer->AddToGrid(Loc, TabBox, true);
    }
    // An applet that cannot take the focus sends none up the tree to show its layer.
    ShowTabBoxLayer(TabBox);
    DestroyFloatingShell();
    return App;
}

UQuorvinApp* UQuorvinScreen3DWorkspace::OpenApplet(TSubclassOf<UQuorvinApp> AppClass, FString AppArgs)
{
    // Opens at the current address, creating the layer and tab box when needed.
    return OpenAppAtTerminalAddress(TerminalAddress, UQuorvinApp::Open(ParentWidget, AppClass, AppArgs), true);
}

UQuorvinApp* UQuorvinScreen3DWorkspace::OpenAppletCmd(const FString& CommandLine)
{
    return OpenCmdAtTerminalAddress(TerminalAddress, CommandLine, true);
}

bool UQuorvinScreen3DWorkspace::ScreenIsEmpty() const
{
    if (FloatingShell != nullptr)
    {
        return false;
    }
    // The screen is empty when there is no shell and no grid layer; the corner note does not
    // count.
    return GetChildScreenObjectsOfClass<UQVWorkspaceGrid2D>(false).Num() == 0;
}

FString UQuorvinScreen3DWorkspace::TerminalAddressesToString() const
{
    FString Text;
    for (const UQVWorkspaceGrid2D* Layer : GetChildScreenObjectsOfClass<UQVWorkspaceGrid2D>(false))
    {
        const int32 Z = Layer->GetLayerKey_();
        for (const TPair<FQVCoord, UQuorvinScreenObject*>& Entry : Layer->GetGridMap())
        {
            if (Entry.Value == nullptr)
            {
                continue;
            }
            const FIntVector Address(Entry.Key.X, Entry.Key.Y, Z);
            // The address is padded to 12 characters and followed by the tab name. The current
            // address is marked.
            Text += AddressToString(Address).RightPad(12) + Entry.Value->GetTabName();
            if (Address == TerminalAddress)
            {
                Text += TEXT(" [YOU ARE HERE]");
            }
            Text += TEXT("\n");
        }
    }
    return Text;
}

// -------------------------------------------------------------------------------------------------
// The corner note

void UQuorvinScreen3DWorkspace::CreateTermAddressNote()
{
    // A one-shot skip, used up by the next address change.
    if (bSkipNextAddressNote)
    {
        bSkipNextAddressNote = false;
        return;
    }
    // The note shows the address, waits 0.5 seconds, then fades over 1 second.
    SetCornerNote(AddressToString(TerminalAddress), 1.0f, 0.5f);
}

void UQuorvinScreen3DWorkspace::SetCornerNote(const FString& Text, float FadeTime, float StartDelay)
{
    if (CornerNote != nullptr)
    {
        // The old note is orphaned, so only one note is live at a time.
        CornerNote->MakeOrphan();
    }
    CornerNote = NewObject<UQVTextElement>(GetTransientPackage());
    AddScreenObject(CornerNote, CornerNoteLayer, false);
    CornerNote->SetWrapMode(EQuorvinTextWrapMode::None);
    CornerNote->SetVerticalAlign(EQuorvinVerticalAlign::Bottom);
    CornerNote->SetHorizontalAlign(EQuorvinHorizontalAlign::Left);
    CornerNote->SetHorizontalSizingMode(EQuorvinSizingMode::Auto);
    CornerNote->SetVerticalSizingMode(EQuorvinSizingMode::Auto);
    CornerNote->Invert();
    CornerNote->SetTicksWhenHidden(true);
    // The text gets a space on each side and is drawn inverted at the bottom left. It keeps
    // ticking while hidden so the fade still runs.
    CornerNote->AddText(TEXT(" ") + Text + TEXT(" "));

    UQVFadeOpacityGadget* Fade = CornerNote->AddNewGadget<UQVFadeOpacityGadget>();
    Fade->TargetOpacity = 0.0f;
    Fade->FadeTime = FadeTime;
    Fade->StartDelay = StartDelay;
    // After fading to zero the note orphans itself, and OnRemoveScreenObject then clears
    // CornerNote.
    Fade->bMakeOrphanWhenDone = true;
}

// -------------------------------------------------------------------------------------------------
// The floating shell

void UQuorvinScreen3DWorkspace::CreateFloatingShell()
{
    // Layers are hidden even when a shell already exists; an existing shell is just focused again.
    HideAllLayers();
    if (FloatingShell == nullptr)
    {
        UQuorvinApp* Shell = UQuorvinApp::Open(ParentWidget, ShellCmdName);
        if (Shell == nullptr)
        {
            QVLogUtils::Error(FString::Printf(
                TEXT("ERROR :: UQuorvinScreen3DWorkspace::CreateFloatingShell() :: No applet is registered under the "
                     "command name '%s'. No floating shell."),
                *ShellCmdName.ToString()));
            return;
        }
        // FloatingShell is set only if the add succeeded.
        if (AddScreenObject(Shell, FloatingShellLayer, false))
        {
            FloatingShell = Shell;
        }
    }
    if (FloatingShell != nullptr)
    {
        FloatingShell->Focus();
    }
}

void UQuorvinScreen3DWorkspace::CommitFloatingShell()
{
    if (FloatingShell == nullptr)
    {
        return;
    }
    UQuorvinApp* Shell = FloatingShell;
    // Cleared before orphaning, so the removal and the focus change it causes already see no
    // floating shell.
    FloatingShell = nullptr;
    // Orphaning the shell hands the focus back to the terminal focused before it, which moves the
    // address there for a moment; the shell then opens at the address it floated on. Neither move
    // is the user's, so neither shows a note, and the skip does not outlive the commit (it would
    // swallow the note of the next real move).
    const FIntVector Address = TerminalAddress;
    const FIntVector Previous = PreviousTerminalAddress;
    bSkipNextAddressNote = true;
    Shell->MakeOrphan();
    bSkipNextAddressNote = true;
    OpenAppAtTerminalAddress(Address, Shell, true);
    bSkipNextAddressNote = false;
    // The two internal moves overwrite PreviousTerminalAddress. Restoring it keeps End pointing
    // where it pointed before the commit.
    PreviousTerminalAddress = Previous;
}

void UQuorvinScreen3DWorkspace::DestroyFloatingShell()
{
    if (FloatingShell == nullptr)
    {
        return;
    }
    UQuorvinApp* Shell = FloatingShell;
    FloatingShell = nullptr;
    // Discarded outright, not placed into a tab box as CommitFloatingShell does.
    Shell->MakeOrphan();
}

// -------------------------------------------------------------------------------------------------
// Focus and keys

void UQuorvinScreen3DWorkspace::OnTryFocus_Implementation()
{
    // Prefers the layer of the current address, then the first grid layer. With no layers, nothing
    // is focused.
    if (UQVWorkspaceGrid2D* Layer = GetLayer(TerminalAddress.Z))
    {
        Layer->Focus();
        return;
    }
    const TArray<UQVWorkspaceGrid2D*> Layers = GetChildScreenObjectsOfClass<UQVWorkspaceGrid2D>(false);
    if (Layers.Num() > 0)
    {
        Layers[0]->Focus();
    }
}

void UQuorvinScreen3DWorkspace::ExtraOnChildScreenObjectReceiveFocus_Implementation(UQuorvinScreenObject* CallingChild,
                                                                                    UQuorvinScreenObject* FocusedChildObject)
{
    if (CallingChild == nullptr)
    {
        return;
    }
    if (UQuorvinWidget* Widget = ParentWidget.Get())
    {
        Widget->SetWindowTitle(CallingChild->GetWindowTitle());
    }
    UQVWorkspaceGrid2D* FocusedLayer = Cast<UQVWorkspaceGrid2D>(CallingChild);
    if (FocusedLayer == nullptr)
    {
        return;
    }
    for (UQuorvinScreenObject* Child : GetChildScreenObjects(false))
    {
        // The other grid layers are hidden; the shell and the note are left alone.
        if (Child != FocusedLayer && Cast<UQVWorkspaceGrid2D>(Child) != nullptr)
        {
            Child->Hide();
        }
    }
    const FQVCoord& Loc = FocusedLayer->GetGridLoc();
    // The address follows the focus to the focused layer's grid location and Z key.
    SetTerminalAddress(FIntVector(Loc.X, Loc.Y, FocusedLayer->GetLayerKey_()));
}

void UQuorvinScreen3DWorkspace::OnRemoveScreenObject_Implementation(UQuorvinScreenObject* RemovingObject)
{
    // A floating shell that closes itself (Ctrl+C) is no longer offered: the screen may be empty
    // again and the next empty address opens a new one. A faded note is forgotten likewise.
    if (RemovingObject == FloatingShell)
    {
        FloatingShell = nullptr;
    }
    if (RemovingObject == CornerNote)
    {
        CornerNote = nullptr;
    }
}

bool UQuorvinScreen3DWorkspace::GetNavigationTarget(const FQVKeyEvent& KeyEvent, FIntVector& OutTarget,
                                                    bool& bOutReachable) const
{
    const FKey& Key = KeyEvent.Key;
    // Worked in int64 so a step past the int32 range can be detected. For example, X at MAX_int32
    // with Right gives MAX_int32+1, which is out of range, so the target is unreachable.
    int64 X = TerminalAddress.X;
    int64 Y = TerminalAddress.Y;
    int64 Z = TerminalAddress.Z;
    if (Key == EKeys::PageUp)
    {
        ++Z;
    }
    else if (Key == EKeys::PageDown)
    {
        --Z;
    }
    else if (Key == EKeys::Home)
    {
        // Home goes to 0.0.0, and End (below) goes back to the previous address.
        X = Y = Z = 0;
    }
    else if (Key == EKeys::End)
    {
        X = PreviousTerminalAddress.X;
        Y = PreviousTerminalAddress.Y;
        Z = PreviousTerminalAddress.Z;
    }
    else if (Key == EKeys::Up)
    {
        ++Y;
    }
    else if (Key == EKeys::Down)
    {
        --Y;
    }
    else if (Key == EKeys::Left)
    {
        --X;
    }
    else if (Key == EKeys::Right)
    {
        ++X;
    }
    else
    {
        // Any other key is not a navigation key and is left unhandled.
        return false;
    }
    const auto InRange = [](int64 Value) { return Value >= MIN_int32 && Value <= MAX_int32; };
    // A target on a reserved layer is unreachable too, so navigation never lands on the shell's or
    // the note's layer.
    bOutReachable = InRange(X) && InRange(Y) && InRange(Z) && !IsReservedLayer(static_cast<int32>(Z));
    if (bOutReachable)
    {
        OutTarget = FIntVector(static_cast<int32>(X), static_cast<int32>(Y), static_cast<int32>(Z));
    }
    return true;
}

bool UQuorvinScreen3DWorkspace::OnKeyDown_Implementation(const FQVKeyEvent& KeyEvent)
{
    const UQuorvinWidget* Widget = ParentWidget.Get();
    // Only Ctrl+Alt without Shift counts, and only when the widget's default key bindings are
    // enabled.
    if (Widget == nullptr || !Widget->bEnableDefaultKeyBindings || !KeyEvent.bAnyCtrl || !KeyEvent.bAnyAlt ||
        KeyEvent.bAnyShift)
    {
        return false;
    }
    FIntVector Target;
    bool bReachable = false;
    if (!GetNavigationTarget(KeyEvent, Target, bReachable))
    {
        return false;
    }
    // At the edge of the addresses the key is taken and nothing moves.
    if (bReachable && !OpenTerminalAddress(Target))
    {
        // An address with no tab box is recorded first, so the new floating shell floats at it and
        // a later commit places it there.
        SetTerminalAddress(Target);
        CreateFloatingShell();
    }
    return true;
}

void UQuorvinScreen3DWorkspace::OnChildHandledKeyDown_Implementation(const FQVKeyEvent& KeyEvent,
                                                                     UQuorvinScreenObject* Handler)
{
    // A key handled by anything other than a tab box or a layer, such as the shell itself, commits
    // the shell into the current address.
    if (FloatingShell != nullptr && Cast<UQVTabBox>(Handler) == nullptr && Cast<UQVWorkspaceGrid2D>(Handler) == nullptr)
    {
        CommitFloatingShell();
    }
}
