#pragma once

// What a view's backing reaches beyond its own widget and layer. Only the platform layer
// includes this.

#include <functional>
#include <string>

class QObject;
class QWidget;

namespace platform {

class Animator;
class RunLoop;

// The screen that shows a hierarchy of views hands this to each view in it as the view comes in,
// and takes it back as the view leaves: a view outside any such hierarchy has none, and then
// frames apply at once and the keyboard focus and a screen reader are left alone.
class ViewServices {
public:
    // The animation block that frames set now take part in.
    virtual Animator& animator() = 0;
    virtual RunLoop& runLoop() = 0;

    // `widget`, which holds the keyboard focus, is about to hide; a control shown in its place
    // may take the focus over.
    virtual void focusedWidgetHiding(QWidget* widget) = 0;
    virtual void widgetShown(QWidget* widget) = 0;
    // The keyboard focus moved within a view, among its elements.
    virtual void focusedElementChanged() = 0;

    virtual bool isScreenReaderListening() const = 0;
    // Says `text` to a screen reader, if one listens.
    virtual void announce(const std::string& text) = 0;
    // A change the program (not the user) made to `source`: a screen reader hears of it later,
    // and at most once a second, through `announce`.
    virtual void announceProgramChange(const QObject* source, std::function<void()> announce) = 0;

protected:
    ~ViewServices() = default;
};

} // namespace platform
