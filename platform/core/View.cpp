/*
 * Keeps the model of a view (frame, colours, subviews, accessibility texts) and passes each change
 * on to its backing, which shows it. Views form a tree in which a superview owns its subviews
 * through unique_ptr, while m_superview and m_holder are plain pointers back that must be cleared
 * whenever a view changes hands. Services such as the run loop, the animator and announcements
 * come down the tree through the backings, so a view outside a hierarchy may have none. Frame
 * changes take one of two ways: recorded by the animator inside an animation block, or applied to
 * the picture at once.
 */
#include "platform/View.h"

#include "platform/core/ViewBacking.h"
#include "platform/core/ViewServices.h"
#include "platform/core/Animator.h"

#include <cstdio>

namespace platform {

View::View()
    : View(Rect {})
{
}

// The backing needs a reference to the view, so the members are set up without one first and it is
// made in the body, before setFrame, which would otherwise have nothing to place.
View::View(const Rect& frame)
    : View(std::unique_ptr<ViewBacking>())
{
    m_backing = makeViewBacking(*this);
    setFrame(frame);
}

View::View(std::unique_ptr<ViewBacking> backing)
    : m_backing(std::move(backing))
    , m_layer(std::make_unique<Layer>())
{
    m_layer->setDisplayHandler([this](const std::vector<Rect>& areas) { layerNeedsDisplay(areas); });
}

// Order matters: the animator first forgets the view, then the holder gives up its unique_ptr,
// released rather than destroyed because this object is already being deleted.
View::~View()
{
    if (m_backing && m_backing->animator())
        m_backing->animator()->cancel(*this);
    // Destroyed from elsewhere while still held (nothing does so): the holder lets go of it.
    if (m_holder)
        m_holder->handOver(*this).release();
    // The subviews go with this view, back to front.
    for (auto& sub : m_subviews) {
        // With the holder cleared, a subview's own destructor does not reach back into m_subviews
        // while it is being emptied.
        sub->m_superview = nullptr;
        sub->m_holder = nullptr;
    }
    m_subviews.clear();
}

RunLoop* View::runLoop() const
{
    ViewServices* services = m_backing->services();
    return services ? &services->runLoop() : nullptr;
}

// The model frame changes at once in either case; only the picture may follow later.
void View::setFrame(const Rect& frame)
{
    m_frame = frame;
    if (!m_backing)
        return;
    ViewServices* services = m_backing->services();
    if (services && services->animator().isRecording()) {
        services->animator().record(*this, frame);
        return;
    }
    // A running animation would otherwise go on moving the picture away from the frame set here.
    if (m_backing->animator())
        m_backing->animator()->cancel(*this);
    m_backing->applyPresentationFrame(frame);
}

// The size stays: a 40 by 20 view centred on (100, 50) gets its origin at (80, 40).
void View::setCenter(const Point& center)
{
    setFrame({center.x - m_frame.width() / 2.0f, center.y - m_frame.height() / 2.0f, m_frame.width(),
        m_frame.height()});
}

void View::setHidden(bool hidden)
{
    m_hidden = hidden;
    m_backing->setHidden(hidden);
}

void View::setBackgroundColor(const Color& color)
{
    m_backgroundColor = color;
    m_layer->setBackgroundColor(color);
    m_backing->setBackgroundColor(color);
}

// A copy of the list, which does not own the views.
std::vector<View*> View::subviews() const
{
    std::vector<View*> views;
    views.reserve(m_subviews.size());
    for (const auto& sub : m_subviews)
        views.push_back(sub.get());
    return views;
}

void View::addSubview(std::unique_ptr<View> view)
{
    if (!view || view.get() == this)
        return;
    view->m_superview = this;
    view->m_holder = this;
    // Taken before the move, which leaves `view` empty.
    View& added = *view;
    m_subviews.push_back(std::move(view));
    added.m_backing->attachToSuperview(m_backing.get());
    added.m_backing->setInheritedServices(m_backing->services());
}

// Moves a view that something already holds: the holder hands over the ownership, and this view
// takes it.
void View::addSubview(View* view)
{
    if (!view || view == this)
        return;
    std::unique_ptr<View> handed = view->m_holder ? view->m_holder->handOver(*view) : nullptr;
    if (!handed) {
        std::fputs(
            "addSubview: a view that nothing holds is added by handing it over as a unique_ptr\n", stderr);
        return;
    }
    addSubview(std::move(handed)); // which makes this view its holder
}

// Ignored inside a superview, which is then the holder itself.
void View::setHolder(ViewHolder* holder)
{
    if (!m_superview)
        m_holder = holder;
}

// Undoes the links in the model only; the backing stays attached until removeFromSuperview
// detaches it. A caller that drops the result destroys the view.
std::unique_ptr<View> View::takeSubview(const View& subview)
{
    std::unique_ptr<View> taken = takeHeld(m_subviews, subview);
    if (taken) {
        taken->m_superview = nullptr;
        taken->m_holder = nullptr;
    }
    return taken;
}

std::unique_ptr<View> View::removeFromSuperview()
{
    if (!m_superview)
        return nullptr;
    // Ownership passes to `self` first, which keeps this view alive for the lines below and goes
    // on to the caller.
    std::unique_ptr<View> self = m_superview->takeSubview(*this);
    m_backing->attachToSuperview(nullptr);
    m_backing->setInheritedServices(nullptr);
    return self;
}

void View::setNeedsDisplay() { m_backing->update({}); }

void View::drawRect(const Rect&) { }

void View::layerNeedsDisplay(const std::vector<Rect>& areas)
{
    bool overdraws = false;
    // Only shape layers count, not other sublayers.
    for (const auto& sub : m_layer->sublayers())
        overdraws = overdraws || dynamic_cast<const ShapeLayer*>(sub.get());
    m_backing->setOverdraws(overdraws);
    m_backing->update(areas);
}

// Adds up the model frames to the root, so during an animation it gives the final place. A rect at
// (1, 1) in a view at (10, 20) whose superview is at (5, 5) comes out at (16, 26).
Rect View::convertRectToScreen(const Rect& rect) const
{
    float x = rect.minX(), y = rect.minY();
    for (const View* v = this; v; v = v->m_superview) {
        x += v->m_frame.minX();
        y += v->m_frame.minY();
    }
    return {x, y, rect.width(), rect.height()};
}

void View::setOverlayMark(std::optional<OverlayMark> mark)
{
    if (mark == m_overlayMark)
        return;
    m_overlayMark = std::move(mark);
    m_backing->update({bounds()});
}

// False leaves the key unused; a view that handles keys, such as TableView, overrides this.
bool View::keyPressed(const KeyEvent&) { return false; }

bool View::takesKeyBeforeShortcuts(const KeyEvent&) const { return false; }

void View::keyboardFocusLost() { }

void View::setTracksPointer(bool tracks) { m_backing->setTracksPointer(tracks); }

void View::pointerMoved(std::optional<Point>) { }

void View::announce(const std::string& text)
{
    if (ViewServices* services = m_backing->services())
        services->announce(text);
}

bool View::isAccessibilityElement() const { return false; }

void View::setAccessibilityLabel(const std::string& label)
{
    // Stored before the backing is told, as the call carries no text.
    m_accessibilityLabel = label;
    m_backing->accessibilityChanged();
}

void View::setAccessibilityHint(const std::string& hint)
{
    m_accessibilityHint = hint;
    m_backing->accessibilityChanged();
}

std::vector<Rect> View::focusableParts() const { return {}; }

long View::accessibilityElementCount() { return -1; }

Object* View::accessibilityElementAtIndex(long) { return nullptr; }

long View::indexOfAccessibilityElement(Object*) { return NotFound; }

} // namespace platform
