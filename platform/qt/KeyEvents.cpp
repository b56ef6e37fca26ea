/*
 * Turns a Qt key event into the core's KeyEvent in two independent steps: the switch picks the
 * key, then the modifier flags are read whichever case ran.
 */
#include "platform/qt/KeyEvents_p.h"

#include <QKeyEvent>

namespace platform {

KeyEvent keyEventOf(const QKeyEvent& event)
{
    using Key = KeyEvent::Key;
    KeyEvent key;
    switch (event.key()) {
    case Qt::Key_Left:
        key.key = Key::Left;
        break;
    case Qt::Key_Right:
        key.key = Key::Right;
        break;
    case Qt::Key_Up:
        key.key = Key::Up;
        break;
    case Qt::Key_Down:
        key.key = Key::Down;
        break;
    case Qt::Key_PageUp:
        key.key = Key::PageUp;
        break;
    case Qt::Key_PageDown:
        key.key = Key::PageDown;
        break;
    case Qt::Key_Home:
        key.key = Key::Home;
        break;
    case Qt::Key_End:
        key.key = Key::End;
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        key.key = Key::Return;
        break;
    // Named before the default case, since a space is printable text and would otherwise come out
    // as a Character.
    case Qt::Key_Space:
        key.key = Key::Space;
        break;
    // Qt reports Shift+Tab as Key_Backtab, so both become Tab and the shift flag tells them apart.
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        key.key = Key::Tab;
        break;
    case Qt::Key_Escape:
        key.key = Key::Escape;
        break;
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_unknown:
        key.key = Key::Modifier;
        break;
    default:
        // Only the first UTF-16 unit is tested, but the whole text is copied. A key with no text,
        // such as F5, keeps the key KeyEvent starts with.
        if (!event.text().isEmpty() && event.text().at(0).isPrint()) {
            key.key = Key::Character;
            key.text = event.text().toStdString();
        }
        break;
    }
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    key.shift = modifiers & Qt::ShiftModifier;
    key.otherModifiers = modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    return key;
}

} // namespace platform
