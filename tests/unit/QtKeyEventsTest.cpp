// The desktop's keys as the core hears them: each Qt key event made into the one typed key event,
// and nothing decided on the way.

#include "platform/qt/KeyEvents_p.h"

#include <QKeyEvent>

#include <gtest/gtest.h>

namespace {

using platform::KeyEvent;
using Key = KeyEvent::Key;

// One row of the table: `qtKey`, `modifiers` and `text` build the Qt event, and the fields after
// them are what the core should hear. `typed` stays empty unless `key` is Character, even where Qt
// supplies a text, as it does for Return and Space.
struct QtKeyCase {
    const char* name;
    int qtKey;
    Qt::KeyboardModifiers modifiers;
    const char* text;
    Key key;
    const char* typed; // what a Character key types
    bool shift;
    // Set by Control or Alt, whether held or, for Control, pressed alone. Shift has its own field,
    // and the keypad flag counts as neither.
    bool otherModifiers;
};

// The names appear in failure messages, so each says what its row shows. For example, ShiftTab
// arrives as Key_Backtab and must come out as Tab with `shift` true, while Delete carries the text
// 0x7f and must come out as Other with no text.
const QtKeyCase cases[] = {
    {"LeftArrow", Qt::Key_Left, Qt::NoModifier, "", Key::Left, "", false, false},
    {"ShiftRightArrow", Qt::Key_Right, Qt::ShiftModifier, "", Key::Right, "", true, false},
    {"UpArrow", Qt::Key_Up, Qt::NoModifier, "", Key::Up, "", false, false},
    {"DownArrowOnTheKeypadIsAPlainArrow", Qt::Key_Down, Qt::KeypadModifier, "", Key::Down, "", false, false},
    {"PageUp", Qt::Key_PageUp, Qt::NoModifier, "", Key::PageUp, "", false, false},
    {"PageDown", Qt::Key_PageDown, Qt::NoModifier, "", Key::PageDown, "", false, false},
    {"Home", Qt::Key_Home, Qt::NoModifier, "", Key::Home, "", false, false},
    {"ControlEnd", Qt::Key_End, Qt::ControlModifier, "", Key::End, "", false, true},
    {"Return", Qt::Key_Return, Qt::NoModifier, "\r", Key::Return, "", false, false},
    {"EnterOnTheKeypadIsReturn", Qt::Key_Enter, Qt::KeypadModifier, "\r", Key::Return, "", false, false},
    {"SpaceIsNamedNotTyped", Qt::Key_Space, Qt::NoModifier, " ", Key::Space, "", false, false},
    {"Tab", Qt::Key_Tab, Qt::NoModifier, "\t", Key::Tab, "", false, false},
    {"ShiftTabIsTabWithShift", Qt::Key_Backtab, Qt::ShiftModifier, "", Key::Tab, "", true, false},
    {"Escape", Qt::Key_Escape, Qt::NoModifier, "\x1b", Key::Escape, "", false, false},
    {"LetterTypesItself", Qt::Key_T, Qt::NoModifier, "t", Key::Character, "t", false, false},
    {"ShiftedLetterTypesTheCapital", Qt::Key_H, Qt::ShiftModifier, "H", Key::Character, "H", true, false},
    {"AltLetterKeepsItsModifier", Qt::Key_T, Qt::AltModifier, "t", Key::Character, "t", false, true},
    // As the window system gives a modifier pressed alone: the state before it, which Qt turns into the
    // state after.
    {"ShiftAlone", Qt::Key_Shift, Qt::NoModifier, "", Key::Modifier, "", true, false},
    {"ControlAlone", Qt::Key_Control, Qt::NoModifier, "", Key::Modifier, "", false, true},
    {"CapsLockAlone", Qt::Key_CapsLock, Qt::NoModifier, "", Key::Modifier, "", false, false},
    {"AFunctionKeyIsOther", Qt::Key_F5, Qt::NoModifier, "", Key::Other, "", false, false},
    {"DeleteTypesNothing", Qt::Key_Delete, Qt::NoModifier, "\x7f", Key::Other, "", false, false},
};

// Each event is built by hand and passed straight to keyEventOf, with no widget or focus involved,
// so a failure points at the conversion itself.
TEST(QtKeyEvents, EachKeyBecomesTheCoresKeyEvent)
{
    // The checks are EXPECTs, so one wrong row doesn't hide those after it, and the trace names
    // the row that failed.
    for (const QtKeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QKeyEvent event(QEvent::KeyPress, c.qtKey, c.modifiers, QString::fromUtf8(c.text));
        const KeyEvent key = platform::keyEventOf(event);
        EXPECT_EQ(key.key, c.key);
        EXPECT_EQ(key.text, c.typed);
        EXPECT_EQ(key.shift, c.shift);
        EXPECT_EQ(key.otherModifiers, c.otherModifiers);
    }
}

} // namespace
