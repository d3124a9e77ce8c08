/*
 * Checks that input events, geometry and replies report back what they were built with. The
 * modifier test builds nine states with one flag set each, and checks every left, right and
 * combined query. The geometry test uses a local size of 100 x 50 at absolute (10, 20) with scale
 * 2, and checks conversions both ways and the edges of the hit test. A death test requires a zero
 * scale to stop with a fatal message.
 */
#include "Input/Events.h"
#include "Input/Reply.h"
#include "Layout/Geometry.h"

#include <gtest/gtest.h>

TEST(InputEvents, ModifierKeysKeepLeftAndRightApartAndCombineThem)
{
    // Each modifier on its own: left shift, right shift, left control, right control, left alt,
    // right alt, left command, right command, caps lock.
    for (int32 Bit = 0; Bit < 9; ++Bit)
    {
        // On(Which) is true only for the flag that this pass sets.
        const auto On = [Bit](int32 Which) { return Which == Bit; };
        const FModifierKeysState State(On(0), On(1), On(2), On(3), On(4), On(5), On(6), On(7), On(8));
        // The arguments are the key, the modifiers, user index 0, not a repeat, character 'a' and
        // key code 65, in the order the next test confirms through its getters.
        const FKeyEvent Event(EKeys::A, State, 0, false, 'a', 65);
        EXPECT_EQ(Event.IsLeftShiftDown(), On(0)) << Bit;
        EXPECT_EQ(Event.IsRightShiftDown(), On(1)) << Bit;
        EXPECT_EQ(Event.IsShiftDown(), On(0) || On(1)) << Bit;
        EXPECT_EQ(Event.IsLeftControlDown(), On(2)) << Bit;
        EXPECT_EQ(Event.IsRightControlDown(), On(3)) << Bit;
        EXPECT_EQ(Event.IsControlDown(), On(2) || On(3)) << Bit;
        EXPECT_EQ(Event.IsLeftAltDown(), On(4)) << Bit;
        EXPECT_EQ(Event.IsRightAltDown(), On(5)) << Bit;
        EXPECT_EQ(Event.IsAltDown(), On(4) || On(5)) << Bit;
        EXPECT_EQ(Event.IsLeftCommandDown(), On(6)) << Bit;
        EXPECT_EQ(Event.IsRightCommandDown(), On(7)) << Bit;
        EXPECT_EQ(Event.IsCommandDown(), On(6) || On(7)) << Bit;
        EXPECT_EQ(Event.AreCapsLocked(), On(8)) << Bit;
        // Only the last pass, Bit 8, sets caps lock alone, so that pass is the only one with no
        // modifier held.
        EXPECT_EQ(State.AnyModifiersDown(), Bit < 8) << "caps lock is not a held modifier";
    }
}

TEST(InputEvents, KeyCharacterAndPointerEventsCarryWhatTheyWereMadeWith)
{
    const FModifierKeysState Ctrl(false, false, true, false, false, false, false, false, false);
    const FKeyEvent Key(EKeys::Enter, Ctrl, 2, true, 13, 36);
    EXPECT_EQ(Key.GetKey(), EKeys::Enter);
    EXPECT_EQ(Key.GetCharacter(), 13u);
    EXPECT_EQ(Key.GetKeyCode(), 36u);
    EXPECT_TRUE(Key.IsRepeat());
    EXPECT_EQ(Key.GetUserIndex(), 2u);
    EXPECT_TRUE(Key.GetModifierKeys().IsLeftControlDown());

    const FCharacterEvent Character(TCHAR(0x00E9), FModifierKeysState(), 0, false);
    EXPECT_EQ(Character.GetCharacter(), TCHAR(0x00E9));
    EXPECT_FALSE(Character.IsRepeat());
    EXPECT_FALSE(Character.GetModifierKeys().AnyModifiersDown());

    const TSet<FKey> Pressed = {EKeys::LeftMouseButton};
    // The arguments are pointer index 0, the screen position (30, 40), the last position (25, 44),
    // the pressed buttons, no effecting button, a wheel delta of -2 and the modifiers.
    const FPointerEvent Wheel(0, FVector2D(30.0, 40.0), FVector2D(25.0, 44.0), Pressed, FKey(), -2.0f, Ctrl);
    EXPECT_EQ(Wheel.GetScreenSpacePosition(), FVector2D(30.0, 40.0));
    // The delta is the current position minus the last one: (30 - 25, 40 - 44) = (5, -4).
    EXPECT_EQ(Wheel.GetCursorDelta(), FVector2D(5.0, -4.0));
    EXPECT_TRUE(Wheel.IsMouseButtonDown(EKeys::LeftMouseButton));
    EXPECT_FALSE(Wheel.IsMouseButtonDown(EKeys::RightMouseButton));
    EXPECT_FALSE(Wheel.GetEffectingButton().IsValid());
    EXPECT_EQ(Wheel.GetWheelDelta(), -2.0f);
    EXPECT_TRUE(Wheel.IsControlDown());
}

TEST(Geometry, ConvertsBetweenAbsoluteAndLocalSpace)
{
    const FGeometry Geometry(FVector2D(100.0, 50.0), FVector2D(10.0, 20.0), 2.0f);
    EXPECT_EQ(Geometry.GetLocalSize(), FVector2D(100.0, 50.0));
    // The absolute size is the local size times the scale: (100 * 2, 50 * 2).
    EXPECT_EQ(Geometry.GetAbsoluteSize(), FVector2D(200.0, 100.0));
    EXPECT_EQ(Geometry.GetAbsolutePosition(), FVector2D(10.0, 20.0));
    EXPECT_EQ(Geometry.AbsoluteToLocal(FVector2D(10.0, 20.0)), FVector2D(0.0, 0.0));
    // Local is (absolute - position) / scale: ((30 - 10) / 2, (0 - 20) / 2) = (10, -10).
    EXPECT_EQ(Geometry.AbsoluteToLocal(FVector2D(30.0, 0.0)), FVector2D(10.0, -10.0));
    EXPECT_EQ(Geometry.LocalToAbsolute(Geometry.AbsoluteToLocal(FVector2D(123.0, 77.0))), FVector2D(123.0, 77.0));

    struct FCase { FVector2D Absolute; bool bUnder; };
    // The window covers x from 10 up to 210 and y from 20 up to 120. So 209.9 is inside, while 210
    // on the right edge, 120 on the bottom edge and 9.9 left of the start are outside.
    for (const FCase& Case : {FCase{{10.0, 20.0}, true}, FCase{{209.9, 119.9}, true}, FCase{{210.0, 50.0}, false},
                              FCase{{50.0, 120.0}, false}, FCase{{9.9, 50.0}, false}})
    {
        EXPECT_EQ(Geometry.IsUnderLocation(Case.Absolute), Case.bUnder) << Case.Absolute.ToString().ToUTF8();
    }
}

TEST(GeometryDeathTest, NonPositiveScaleIsFatal)
{
    // EXPECT_DEATH runs the construction in a child process and matches its error output against
    // "scale must be positive".
    EXPECT_DEATH(FGeometry(FVector2D(1.0, 1.0), FVector2D(0.0, 0.0), 0.0f), "scale must be positive");
}

TEST(Reply, HandledAndUnhandled)
{
    EXPECT_TRUE(FReply::Handled().IsEventHandled());
    EXPECT_FALSE(FReply::Unhandled().IsEventHandled());
}
