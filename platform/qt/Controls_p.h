#pragma once

#include "platform/qt/BackedWidget_p.h"

#include <QPushButton>

class QKeyEvent;

namespace platform {

// A button's widget. Return presses a focused button as Space does. A locked (disabled) button
// keeps its place in the focus chain and ignores presses; a screen reader hears it as unavailable.
class PushButton : public QPushButton, public BackedWidget {
public:
    using QPushButton::QPushButton;

    bool isLocked() const { return m_locked; }
    void setLocked(bool locked);

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    static bool pressesButton(const QKeyEvent* e);

    bool m_locked = false;
};

// Whether `widget` is a locked button.
inline bool isLockedButton(const QWidget* widget)
{
    const auto* button = dynamic_cast<const PushButton*>(widget);
    return button && button->isLocked();
}

} // namespace platform
