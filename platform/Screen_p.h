#pragma once

// The screen the application shows its window on: a top-level desktop window the size of a
// phone's screen, with the status strip across its top and the launch picture over everything
// while the application launches.

#include "Geometry.h"

#include <QLabel>
#include <QPointer>
#include <QWidget>

#include <map>
#include <string>

class QTimer;

namespace platform {

class Application;
class View;
class Window;

class StatusStrip : public QWidget {
public:
    explicit StatusStrip(QWidget* parent);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void scheduleNextMinute();
    QTimer* m_minuteTimer;
};

class Screen {
public:
    static constexpr float width = 320.0f;
    static constexpr float height = 480.0f;
    static constexpr float statusStripHeight = 20.0f;

    explicit Screen(Application& application);
    ~Screen();

    QWidget* widget() const { return m_widget; }

    void show();
    void showLaunchPicture(const QPixmap& picture);
    void hideLaunchPicture();
    bool isShowingLaunchPicture() const;

    bool isStatusStripHidden() const { return m_statusStripHidden; }
    void setStatusStripHidden(bool hidden);
    QWidget* statusStrip() const { return m_statusStrip; }

    // Shows `window` on the screen, below the status strip.
    void setWindow(Window& window);
    Window* window() const { return m_window; }
    void releaseWindow();

    // A message about an unexpected error, across the top of the screen above everything else,
    // until it is clicked or the next one replaces it.
    void showErrorMessage(const std::string& message);
    QLabel* errorMessage() const { return m_errorMessage; }

    // Keeps the status strip, the error message and the launch picture above whatever is shown.
    void raiseOverlays();

    // After the screen changed: the keyboard focus, and with it a screen reader, moves into
    // the frontmost screen-sized view, back to where it was when that view was last left.
    void moveFocusToFrontmostScreen();
    // The frontmost view of the window that fills (most of) the screen.
    View* frontmostScreenView() const;

private:
    QWidget* m_widget; // owned
    StatusStrip* m_statusStrip;
    QLabel* m_launchPicture;
    QLabel* m_errorMessage;
    Window* m_window = nullptr;
    bool m_statusStripHidden = true;
    std::map<const View*, QPointer<QWidget>> m_focusWhenLeft;
};

} // namespace platform
