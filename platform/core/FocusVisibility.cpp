/*
 * Keeps one flag that key presses turn on and pointer presses turn off, and calls back only when
 * it really flips.
 */
#include "platform/core/FocusVisibility.h"

#include "platform/View.h"

namespace platform {

FocusVisibility::FocusVisibility(std::function<void()> changed)
    : m_changed(std::move(changed))
{
}

void FocusVisibility::setVisible(bool visible)
{
    if (visible == m_visible)
        return;
    // Stored before the call, so a callback that asks isVisible() gets the new state.
    m_visible = visible;
    if (m_changed)
        m_changed();
}

void FocusVisibility::keyPressed(const KeyEvent& key)
{
    if (key.key != KeyEvent::Key::Modifier)
        setVisible(true);
}

void FocusVisibility::pointer(const PointerEvent& event)
{
    if (event.kind == PointerEvent::Kind::Down)
        setVisible(false);
}

} // namespace platform
