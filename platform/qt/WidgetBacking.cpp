#include "platform/qt/WidgetBacking_p.h"

#include "platform/RunLoop.h"
#include "platform/qt/Accessibility.h"
#include "platform/core/Animator.h"
#include "platform/qt/Screen_p.h"
#include "platform/qt/ViewServices_p.h"
#include "platform/qt/ViewWidget_p.h"

#include <QApplication>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <typeinfo>

namespace platform {

WidgetBacking::WidgetBacking(View& view, QWidget* widget)
    : ViewBacking(view)
    , m_widget(widget)
{
    auto* backed = dynamic_cast<BackedWidget*>(widget);
    if (!backed)
        throw std::logic_error("a view's widget must be a BackedWidget");
    backed->m_viewBacking = this;
    m_widget->hide();
}

WidgetBacking::~WidgetBacking()
{
    if (m_widget) {
        dynamic_cast<BackedWidget&>(*m_widget).m_viewBacking = nullptr;
        delete m_widget.data();
    }
}

WidgetBacking* WidgetBacking::fromWidget(const QWidget* widget)
{
    const auto* backed = dynamic_cast<const BackedWidget*>(widget);
    return backed ? backed->viewBacking() : nullptr;
}

WidgetBacking& widgetBacking(const View& view) { return static_cast<WidgetBacking&>(view.backing()); }

QWidget* widgetOf(const View& view) { return widgetBacking(view).widget(); }

WidgetServices* widgetServices(const ViewBacking& backing)
{
    return static_cast<WidgetServices*>(backing.services());
}

void WidgetBacking::applyPresentationFrame(const Rect& frame)
{
    const Rect old = presentationFrame();
    ViewBacking::applyPresentationFrame(frame);
    if (m_overdraws) {
        if (old.origin != frame.origin || old.size != frame.size)
            m_widget->update();
        return;
    }
    placeWidget();
}

bool WidgetBacking::setCovered(bool covered)
{
    if (covered == m_covered)
        return false;
    m_covered = covered;
    if (covered) {
        QList<QWidget*> all = m_widget->findChildren<QWidget*>();
        all.prepend(m_widget);
        for (QWidget* w : all) {
            // A widget with a focus proxy passes a policy set on it to the proxy as well (a list's
            // viewport to the list): restoring its own would undo the proxy's. It follows the proxy.
            if (w->focusProxy())
                continue;
            m_focusPoliciesWhileCovered.emplace_back(w, w->focusPolicy());
            w->setFocusPolicy(Qt::NoFocus);
        }
    } else {
        for (auto it = m_focusPoliciesWhileCovered.rbegin(); it != m_focusPoliciesWhileCovered.rend(); ++it)
            if (it->first)
                it->first->setFocusPolicy(it->second);
        m_focusPoliciesWhileCovered.clear();
    }
    return true;
}

double WidgetBacking::zoom() const { return zoomOf(m_widget); }

void WidgetBacking::zoomChanged()
{
    placeWidget();
    m_widget->update();
}

void WidgetBacking::placeWidget()
{
    const double zoom = this->zoom();
    if (zoom != m_placedAtZoom) {
        m_placedAtZoom = zoom;
        applyZoom(zoom);
    }
    if (m_overdraws) {
        if (QWidget* parent = m_widget->parentWidget())
            m_widget->setGeometry(parent->rect());
        m_widget->update();
        return;
    }
    const Rect& f = presentationFrame();
    const int x = static_cast<int>(std::lround(f.minX() * zoom));
    const int y = static_cast<int>(std::lround(f.minY() * zoom));
    const int right = static_cast<int>(std::lround(f.maxX() * zoom));
    const int bottom = static_cast<int>(std::lround(f.maxY() * zoom));
    const QRect to(x, y, std::max(0, right - x), std::max(0, bottom - y));
    if (!moveSolidRectangle(to))
        m_widget->setGeometry(to);
    updateVisibility();
}

bool WidgetBacking::isSolidRectangle() const
{
    // A plain view (its own drawing is the base class's, which draws nothing) with an opaque
    // background, square corners, no border and nothing inside it.
    const Layer& layer = view().layer();
    const View& shown = view();
    return typeid(shown) == typeid(View) && shown.subviews().empty() && layer.sublayers().empty()
        && layer.backgroundColor().alpha >= 1.0f && layer.cornerRadius() <= 0.0f
        && (layer.borderWidth() <= 0.0f || layer.borderColor().isClear()) && m_widget->children().isEmpty();
}

bool WidgetBacking::moveSolidRectangle(const QRect& to)
{
    // Qt repaints a moved widget at all of its new place, and with it everything in front of
    // it. A rectangle of one colour looks the same wherever it covered before and covers now:
    // only the strips it leaves and the strips it enters change.
    QWidget* parent = m_widget->parentWidget();
    const QRect from = m_widget->geometry();
    if (!parent || !m_widget->isVisible() || to.size() != from.size() || to == from || !isSolidRectangle())
        return false;
    // The parent marks what the widget leaves; the widget's own repaint is held back.
    m_widget->setAttribute(Qt::WA_UpdatesDisabled, true);
    m_widget->setGeometry(to);
    m_widget->setAttribute(Qt::WA_UpdatesDisabled, false);
    parent->update(QRegion(to).subtracted(QRegion(from)));
    return true;
}

void WidgetBacking::updateVisibility()
{
    QWidget* parent = m_widget->parentWidget();
    if (!parent)
        return;
    // A view whose picture lies wholly outside its superview is out of sight: it takes no
    // keyboard focus and a screen reader passes it by.
    const bool inSight = m_overdraws || m_widget->geometry().intersects(parent->rect());
    const bool visible = !view().isHidden() && inSight;
    if (m_widget->isVisibleTo(parent) != visible)
        m_widget->setVisible(visible);
}

void WidgetBacking::setOverdraws(bool overdraws)
{
    if (m_overdraws == overdraws)
        return;
    m_overdraws = overdraws;
    m_widget->setAttribute(Qt::WA_TransparentForMouseEvents, overdraws);
    placeWidget();
}

QPointF WidgetBacking::contentOffset() const
{
    if (!m_overdraws)
        return {};
    const double zoom = this->zoom();
    return {presentationFrame().minX() * zoom, presentationFrame().minY() * zoom};
}

void WidgetBacking::update(const std::vector<Rect>& areas)
{
    if (!m_widget)
        return;
    QRegion region;
    bool someArea = false;
    const double zoom = this->zoom();
    const QPointF offset = contentOffset();
    for (const Rect& area : areas) {
        if (area.width() <= 0.0f && area.height() <= 0.0f)
            continue;
        someArea = true;
        QRectF r = zoomed(toQRectF(area), zoom).translated(offset);
        if (!m_overdraws)
            r = r.intersected(QRectF(m_widget->rect()));
        region += r.toAlignedRect().adjusted(-1, -1, 1, 1);
    }
    if (someArea)
        m_widget->update(region);
    else
        m_widget->update();
}

namespace {

bool holdsFocus(const QWidget* widget)
{
    const QWidget* focused = QApplication::focusWidget();
    return focused && (focused == widget || widget->isAncestorOf(focused));
}

} // namespace

void WidgetBacking::attachToSuperview(ViewBacking* superview)
{
    attachToParent(superview ? static_cast<WidgetBacking*>(superview)->widget() : nullptr);
}

void WidgetBacking::attachToParent(QWidget* parent)
{
    // A view taken out of the hierarchy lets go of the focus; whoever takes the view away says
    // where the focus goes next (the screen that shows instead).
    if (!parent && holdsFocus(m_widget))
        QApplication::focusWidget()->clearFocus();
    m_widget->setParent(parent);
    if (!parent) {
        m_widget->hide();
        return;
    }
    placeWidget();
    m_widget->raise();
    updateVisibility();
    // The views inside come onto a screen, perhaps at another zoom than they were last placed at.
    std::vector<View*> inside = view().subviews();
    while (!inside.empty()) {
        View* v = inside.back();
        inside.pop_back();
        if (widgetBacking(*v).m_placedAtZoom != widgetBacking(*v).zoom())
            widgetBacking(*v).placeWidget();
        for (View* sub : v->subviews())
            inside.push_back(sub);
    }
}

void WidgetBacking::setHidden(bool hidden)
{
    WidgetServices* services = widgetServices(*this);
    if (hidden && services && m_widget->isVisible() && holdsFocus(m_widget))
        services->focusedWidgetHiding(m_widget);
    const bool wasVisible = m_widget->isVisible();
    updateVisibility();
    if ((view().accessibilityTraits() & AccessibilityTraitStatus) && services && !hidden && !wasVisible
        && m_widget->isVisible() && services->isScreenReaderListening()) {
        // A status is announced once the event that showed it is done, after whatever that
        // event did to the keyboard focus: the reader speaks the focus first, then the status.
        services->runLoop().performAfterDelay(0.0, view(), [this] {
            if (m_widget && m_widget->isVisible())
                announceStatusShown(m_widget);
        });
    }
    if (!hidden && services && !wasVisible && m_widget->isVisible())
        services->widgetShown(m_widget);
}

void WidgetBacking::setBackgroundColor(const Color& color) { applyBackgroundColor(toQColor(color)); }

void WidgetBacking::applyBackgroundColor(const QColor&) { m_widget->update(); }

void WidgetBacking::accessibilityChanged()
{
    m_widget->setAccessibleName(QString::fromStdString(view().accessibilityLabel()));
    m_widget->setAccessibleDescription(QString::fromStdString(view().accessibilityHint()));
}

void WidgetBacking::setTracksPointer(bool tracks)
{
    if (auto* widget = dynamic_cast<ViewWidget*>(m_widget.data()))
        widget->setTracksPointer(tracks);
}

std::unique_ptr<ViewBacking> makeViewBacking(View& view)
{
    return std::make_unique<WidgetBacking>(view, new ViewWidget(view));
}

} // namespace platform
