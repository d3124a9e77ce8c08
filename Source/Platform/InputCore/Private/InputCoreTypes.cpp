/*
 * Defines every EKeys member and a lookup of each key's display name and modifier flag from one
 * X-macro list, so each KEY entry produces both. Each Member in the list must also be declared as
 * a static member of EKeys. IsValid, IsModifierKey and GetDisplayName all read the same lazily
 * built map, keyed by key name.
 */
#include "InputCoreTypes.h"

// Every known key: member of EKeys, key name, display name, modifier flag.
#define QV_FOR_EACH_KEY(KEY)                                                             \
    KEY(A, "A", "A", false) KEY(B, "B", "B", false) KEY(C, "C", "C", false)               \
    KEY(D, "D", "D", false) KEY(E, "E", "E", false) KEY(F, "F", "F", false)               \
    KEY(G, "G", "G", false) KEY(H, "H", "H", false) KEY(I, "I", "I", false)               \
    KEY(J, "J", "J", false) KEY(K, "K", "K", false) KEY(L, "L", "L", false)               \
    KEY(M, "M", "M", false) KEY(N, "N", "N", false) KEY(O, "O", "O", false)               \
    KEY(P, "P", "P", false) KEY(Q, "Q", "Q", false) KEY(R, "R", "R", false)               \
    KEY(S, "S", "S", false) KEY(T, "T", "T", false) KEY(U, "U", "U", false)               \
    KEY(V, "V", "V", false) KEY(W, "W", "W", false) KEY(X, "X", "X", false)               \
    KEY(Y, "Y", "Y", false) KEY(Z, "Z", "Z", false)                                       \
    KEY(Zero, "Zero", "0", false) KEY(One, "One", "1", false) KEY(Two, "Two", "2", false) \
    KEY(Three, "Three", "3", false) KEY(Four, "Four", "4", false)                         \
    KEY(Five, "Five", "5", false) KEY(Six, "Six", "6", false)                             \
    KEY(Seven, "Seven", "7", false) KEY(Eight, "Eight", "8", false)                       \
    KEY(Nine, "Nine", "9", false)                                                         \
    KEY(F1, "F1", "F1", false) KEY(F2, "F2", "F2", false) KEY(F3, "F3", "F3", false)      \
    KEY(F4, "F4", "F4", false) KEY(F5, "F5", "F5", false) KEY(F6, "F6", "F6", false)      \
    KEY(F7, "F7", "F7", false) KEY(F8, "F8", "F8", false) KEY(F9, "F9", "F9", false)      \
    KEY(F10, "F10", "F10", false) KEY(F11, "F11", "F11", false)                           \
    KEY(F12, "F12", "F12", false)                                                         \
    KEY(Enter, "Enter", "Enter", false) KEY(Escape, "Escape", "Escape", false)            \
    KEY(BackSpace, "BackSpace", "Backspace", false) KEY(Tab, "Tab", "Tab", false)         \
    KEY(SpaceBar, "SpaceBar", "Space Bar", false)                                         \
    KEY(Left, "Left", "Left", false) KEY(Right, "Right", "Right", false)                  \
    KEY(Up, "Up", "Up", false) KEY(Down, "Down", "Down", false)                           \
    KEY(Home, "Home", "Home", false) KEY(End, "End", "End", false)                        \
    KEY(PageUp, "PageUp", "Page Up", false) KEY(PageDown, "PageDown", "Page Down", false) \
    KEY(Insert, "Insert", "Insert", false) KEY(Delete, "Delete", "Delete", false)         \
    KEY(LeftShift, "LeftShift", "Left Shift", true)                                       \
    KEY(RightShift, "RightShift", "Right Shift", true)                                    \
    KEY(LeftControl, "LeftControl", "Left Ctrl", true)                                    \
    KEY(RightControl, "RightControl", "Right Ctrl", true)                                 \
    KEY(LeftAlt, "LeftAlt", "Left Alt", true) KEY(RightAlt, "RightAlt", "Right Alt", true) \
    KEY(LeftMouseButton, "LeftMouseButton", "Left Mouse Button", false)                   \
    KEY(RightMouseButton, "RightMouseButton", "Right Mouse Button", false)                \
    KEY(MiddleMouseButton, "MiddleMouseButton", "Middle Mouse Button", false)             \
    KEY(ThumbMouseButton, "ThumbMouseButton", "Thumb Mouse Button", false)                \
    KEY(ThumbMouseButton2, "ThumbMouseButton2", "Thumb Mouse Button 2", false)            \
    KEY(MouseScrollUp, "MouseScrollUp", "Mouse Wheel Up", false)                          \
    KEY(MouseScrollDown, "MouseScrollDown", "Mouse Wheel Down", false)                    \
    KEY(MouseWheelAxis, "MouseWheelAxis", "Mouse Wheel Axis", false)                      \
    KEY(MouseX, "MouseX", "Mouse X", false) KEY(MouseY, "MouseY", "Mouse Y", false)       \
    KEY(Comma, "Comma", ",", false)                                                       \
    KEY(Gamepad_LeftX, "Gamepad_LeftX", "Gamepad Left Thumbstick X-Axis", false)          \
    KEY(Gamepad_LeftY, "Gamepad_LeftY", "Gamepad Left Thumbstick Y-Axis", false)          \
    KEY(Gamepad_RightX, "Gamepad_RightX", "Gamepad Right Thumbstick X-Axis", false)       \
    KEY(Gamepad_RightY, "Gamepad_RightY", "Gamepad Right Thumbstick Y-Axis", false)       \
    KEY(Gamepad_LeftThumbstick, "Gamepad_LeftThumbstick", "Gamepad Left Thumbstick Button", false) \
    KEY(Gamepad_RightThumbstick, "Gamepad_RightThumbstick", "Gamepad Right Thumbstick Button", false) \
    KEY(Gamepad_FaceButton_Bottom, "Gamepad_FaceButton_Bottom", "Gamepad Face Button Bottom", false)

// The EKeys members are namespace-scope statics built from their name strings. The details map
// uses the same strings directly rather than these members, so it does not depend on their
// construction order.
const FKey EKeys::Invalid;

// Expands to one definition per KEY entry, for example EKeys::LeftShift built from the name
// "LeftShift".
#define QV_DEFINE_KEY(Member, Name, Display, bModifier) const FKey EKeys::Member(TEXT(Name));
QV_FOR_EACH_KEY(QV_DEFINE_KEY)
#undef QV_DEFINE_KEY

namespace
{
// The per-key data that an FName alone does not carry. DisplayName points to a string literal, so
// the pointer stays valid for the whole process.
struct FKeyDetails
{
    const TCHAR* DisplayName = nullptr;
    bool bModifier = false;
};

// The map is a function-local static, built on the first call with the initialisation the language
// makes thread-safe, and then shared by every FKey query.
const TMap<FName, FKeyDetails>& GetKeyDetails()
{
    static const TMap<FName, FKeyDetails> Details = []
    {
        TMap<FName, FKeyDetails> Result;
// Each entry is keyed by the key-name string, so a KEY entry whose name repeated an earlier one
// would replace that entry's details.
#define QV_ADD_KEY(Member, Name, Display, bModifier) Result.Add(FName(TEXT(Name)), FKeyDetails{TEXT(Display), bModifier});
        QV_FOR_EACH_KEY(QV_ADD_KEY)
#undef QV_ADD_KEY
        return Result;
    }();
    return Details;
}
} // namespace

// A name outside the list is invalid even when it is not NAME_None, and the default-constructed
// EKeys::Invalid fails as well unless its name is listed.
bool FKey::IsValid() const
{
    return KeyName != NAME_None && GetKeyDetails().Contains(KeyName);
}

// Only the entries flagged true in the list count. Unlisted names give false rather than failing.
bool FKey::IsModifierKey() const
{
    const FKeyDetails* Details = GetKeyDetails().Find(KeyName);
    return Details && Details->bModifier;
}

// Listed keys show their display text, so LeftControl gives "Left Ctrl". An unlisted name such as
// "Foo" shows as its own name, "Foo".
FText FKey::GetDisplayName() const
{
    const FKeyDetails* Details = GetKeyDetails().Find(KeyName);
    return FText::FromString(Details ? FString(Details->DisplayName) : KeyName.ToString());
}
