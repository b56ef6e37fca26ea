// What a view controller does alike on every backend: its interface file loaded once, on the
// first request for its view, and a dismissed screen let go in order. Presenting and dismissing,
// with the turn between the screens, are each backend's.

#include "platform/ViewController.h"

#include "platform/Application.h"
#include "platform/View.h"
#include "platform/core/InterfaceError.h"
#include "platform/core/InterfaceFile.h"

namespace platform {

ViewController::ViewController(std::string nibName)
    : m_nibName(std::move(nibName))
{
}

ViewController::~ViewController()
{
    m_next.reset();
    m_presentedViewHolder.reset();
    m_presented.reset();
    m_nib.reset();
}

View* ViewController::view()
{
    // Loaded once: a file that leaves the view unconnected is not loaded again at every request.
    if (!m_view && !m_nib && !m_loadingView) {
        loadView();
        viewDidLoad();
    }
    return m_view;
}

void ViewController::loadView()
{
    Application* app = application();
    if (!app)
        throw InterfaceError("the view controller of '" + nibName() + "' belongs to no application");
    m_loadingView = true;
    try {
        m_nib = InterfaceFile::load(*app, nibName(), *this);
    } catch (...) {
        m_loadingView = false;
        throw;
    }
    m_loadingView = false;
}

const Bindings<ViewController>& ViewController::bindings()
{
    static const Bindings<ViewController> table {{outlet("view", &ViewController::m_view)}, {}};
    return table;
}

void ViewController::finishDismissal()
{
    m_dismissing = false;
    if (!m_presented)
        return;
    std::unique_ptr<ViewController> presented = std::move(m_presented);
    // The presented screen's view goes first, then its controller with the file it came from.
    m_presentedViewHolder.reset();
    presented->m_view = nullptr;
    presented.reset();
    if (m_next)
        presentModalViewControllerAnimated(std::move(m_next), m_nextAnimated);
}

} // namespace platform
