#pragma once

// What a view reaches beyond its own backing and layer. Only the platform includes this.

#include <string>

namespace platform {

class Animator;
class RunLoop;
class Window;

// The screen that shows a hierarchy of views hands this to each view in it as the view comes in,
// and takes it back as the view leaves: a view outside any such hierarchy has none, and then
// frames apply at once and the keyboard focus and a screen reader are left alone.
class ViewServices {
public:
    // The animation block that frames set now take part in.
    virtual Animator& animator() = 0;
    virtual RunLoop& runLoop() = 0;

    virtual bool isScreenReaderListening() const = 0;
    // Says `text` to a screen reader, if one listens.
    virtual void announce(const std::string& text) = 0;

    // Puts `window` on the screen as the key window and shows it.
    virtual void makeKeyAndVisible(Window& window) = 0;

protected:
    ~ViewServices() = default;
};

} // namespace platform
