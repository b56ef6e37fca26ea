#pragma once

#include "platform/Object.h"

#include <memory>
#include <string>

namespace platform {

class InterfaceFile;
class View;

// How a presented screen comes and goes when animated: by default at once, or with the flip.
enum class ModalTransitionStyle { None = 0, FlipHorizontal = 1 };

// Manages one screen's view. The view is loaded on first request, from the interface file that
// each controller names at construction; viewDidLoad() follows at once.
class ViewController : public Object {
    PLATFORM_BINDINGS(ViewController, Object)

public:
    explicit ViewController(std::string nibName);
    ~ViewController() override;

    View* view();
    virtual void viewDidLoad() { }
    virtual void viewDidUnload() { }
    virtual void didReceiveMemoryWarning() { }

    // The interface file the view comes from.
    const std::string& nibName() const { return m_nibName; }

    ModalTransitionStyle modalTransitionStyle() const { return m_transitionStyle; }
    void setModalTransitionStyle(ModalTransitionStyle style) { m_transitionStyle = style; }

    // Shows `controller` over this controller's screen; this controller holds it while shown.
    // Asked while the presented screen is on its way out, it shows `controller` once that screen
    // has gone (one such request is kept; any more are ignored, as while a screen is shown).
    void presentModalViewControllerAnimated(std::unique_ptr<ViewController> controller, bool animated);
    // Asked of the presented controller, passes the request on to its presenter; asked of the
    // presenter, takes the presented screen away and destroys its controller.
    void dismissModalViewControllerAnimated(bool animated);

private:
    void loadView();
    void finishDismissal();

    std::string m_nibName;
    std::unique_ptr<InterfaceFile> m_nib;
    View* m_view = nullptr;
    ModalTransitionStyle m_transitionStyle = ModalTransitionStyle::None;
    std::unique_ptr<ViewController> m_presented;
    std::unique_ptr<View> m_presentedViewHolder; // the presented view, between its removal and its end
    std::unique_ptr<ViewController> m_next; // to be presented once the dismissal ends
    bool m_nextAnimated = false;
    ViewController* m_presenter = nullptr;
    bool m_loadingView = false;
    bool m_dismissing = false;

    friend class Probe; // the tests read, through it, what the program never asks
};

} // namespace platform
