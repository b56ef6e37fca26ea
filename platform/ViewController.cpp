/*
 * Loads a controller's view from its interface file on first request and shows one controller's
 * screen over another's. Loading runs from view() through loadView() to InterfaceFile::load, which
 * is handed this controller; setOutlet() is what fills m_view. The presenter owns the controller
 * it presents, which points back without owning, so a dismissal asked of the presented one climbs
 * to its presenter and is normally finished later by the run loop.
 */
#include "ViewController.h"

#include "Application.h"
#include "InterfaceFile.h"
#include "RunLoop.h"
#include "View.h"

#include <cxxabi.h>
#include <cstdlib>
#include <typeinfo>

namespace platform {

ViewController::ViewController(std::string nibName) : m_nibName(std::move(nibName)) {}

ViewController::~ViewController()
{
    m_presented.reset();
    m_nib.reset();
}

std::string ViewController::className() const
{
    // typeid sees the dynamic type, so a subclass gets its own name; "platform::ViewController" is
    // cut after the last "::" to "ViewController".
    const char* mangled = typeid(*this).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : mangled;
    std::free(demangled);
    if (const auto colons = name.rfind("::"); colons != std::string::npos)
        name = name.substr(colons + 2);
    return name;
}

std::string ViewController::nibName() const
{
    return m_nibName.empty() ? className() : m_nibName;
}

View* ViewController::view()
{
    // A request made while the file is loading gets m_view as it stands, perhaps null, instead of
    // starting a second load.
    if (!m_view && !m_loadingView) {
        loadView();
        viewDidLoad();
    }
    return m_view;
}

void ViewController::loadView()
{
    Application* app = application();
    if (!app)
        throw InterfaceError("view controller '" + className() + "' belongs to no application");
    m_loadingView = true;
    try {
        m_nib = InterfaceFile::load(*app, nibName(), *this);
    } catch (...) {
        // Cleared on failure too, or view() would never try to load again.
        m_loadingView = false;
        throw;
    }
    m_loadingView = false;
}

bool ViewController::setOutlet(std::string_view name, Object* value)
{
    if (name != "view")
        return false;
    // A null value passes and clears the view; an object that is not a View is refused and leaves
    // m_view as it was.
    auto* view = dynamic_cast<View*>(value);
    if (value && !view)
        return false;
    m_view = view;
    return true;
}

std::vector<std::string> ViewController::unconnectedOutlets() const
{
    if (m_view)
        return {};
    return {"view"};
}

void ViewController::presentModalViewControllerAnimated(std::unique_ptr<ViewController> controller,
                                                        bool)
{
    if (!controller || m_presented)
        return;
    // Must come before view(), because loadView() throws without an application.
    controller->setApplication(application());
    controller->m_presenter = this;
    m_presented = std::move(controller);
    View* presentedView = m_presented->view();
    View* ownView = view();
    if (presentedView && ownView && ownView->superview()) {
        presentedView->setFrame(ownView->frame());
        ownView->superview()->addSubview(presentedView);
    }
}

void ViewController::dismissModalViewControllerAnimated(bool animated)
{
    if (!m_presented) {
        if (m_presenter)
            m_presenter->dismissModalViewControllerAnimated(animated);
        return;
    }
    if (m_dismissing)
        return;
    m_dismissing = true;
    // The request usually comes from a control on the presented screen: destroy that screen
    // only once the control's event has been handled.
    Application* app = application();
    if (!app) {
        finishDismissal();
        return;
    }
    app->runLoop().performAfterDelay(0.0, [this] { finishDismissal(); });
}

void ViewController::finishDismissal()
{
    m_dismissing = false;
    if (!m_presented)
        return;
    // Moved out first, so m_presented is already empty while the screen is being destroyed.
    std::unique_ptr<ViewController> presented = std::move(m_presented);
    if (View* shown = presented->m_view) {
        // The presented view goes back to the presented controller's file, which destroys it.
        auto detached = shown->removeFromSuperview();
        detached.reset();
        presented->m_view = nullptr;
    }
    presented.reset();
}

} // namespace platform
