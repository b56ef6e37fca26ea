/*
 * Follows the keyboard focus within one top-level widget and keeps a ring around the focused
 * control, as its sibling, so that both share coordinates and stacking. Focus changes, events of
 * the target and changes of focus visibility all end in refresh(), which works out place, stacking
 * and colour anew or hides the ring. A target with focused elements inside is also handed the band
 * and colour.
 */
#include "platform/qt/FocusRing_p.h"

#include "platform/Layer.h"
#include "platform/View.h"
#include "platform/core/Contrast.h"
#include "platform/qt/KeyEvents_p.h"
#include "platform/qt/Screen_p.h"
#include "platform/qt/WidgetBacking_p.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>

#include <vector>

namespace platform {
namespace {

// The colour a view shows over all of itself, if it is opaque.
std::optional<Color> opaqueBackground(const QWidget* widget)
{
    // A view's background counts only at full alpha: one at 0.5 is not blended but gives no
    // colour, and among the ancestors the search goes on outwards.
    if (const WidgetBacking* backing = WidgetBacking::fromWidget(widget)) {
        const Color c = backing->view().layer().backgroundColor();
        if (c.alpha >= 1.0f)
            return c;
        return std::nullopt;
    }
    if (widget->autoFillBackground() || widget->isWindow())
        return fromQColor(widget->palette().color(widget->backgroundRole()));
    return std::nullopt;
}

// What shows behind `widget`'s parent at the place of `widget`: the colours the ring is drawn over.
std::vector<Color> backgroundsUnder(const QWidget* ring)
{
    std::vector<Color> colors;
    for (const QWidget* w = ring->parentWidget(); w; w = w->parentWidget()) {
        if (const auto c = opaqueBackground(w)) {
            colors.push_back(*c);
            break;
        }
    }
    // Qt keeps children in stacking order, lowest first, so stopping at the ring leaves only
    // siblings beneath it. The ring may cross several, hence a list of colours.
    for (const QObject* o : ring->parentWidget()->children()) {
        if (o == ring)
            break;
        const auto* w = qobject_cast<const QWidget*>(o);
        if (!w || !w->isVisible() || !w->geometry().intersects(ring->geometry()))
            continue;
        if (const WidgetBacking* backing = WidgetBacking::fromWidget(w); backing && backing->overdraws())
            continue; // draws over its parent, but fills only its own frame
        if (const auto c = opaqueBackground(w))
            colors.push_back(*c);
    }
    return colors;
}

} // namespace

FocusRing::FocusRing(QWidget* screen)
    : QWidget(screen)
    , m_screen(screen)
    , m_visibility([this] { focusVisibilityChanged(); })
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hide();
    connect(qApp, &QApplication::focusChanged, this,
        [this](QWidget*, QWidget* now) { follow(now && now->window() == m_screen ? now : nullptr); });
}

FocusRing::~FocusRing() { clearMarkOf(m_target); }

void FocusRing::setFocusVisible(bool visible) { m_visibility.setVisible(visible); }

void FocusRing::focusVisibilityChanged()
{
    const bool visible = m_visibility.isVisible();
    // What Qt's styles read to draw a control's own focus indication.
    m_screen->setAttribute(Qt::WA_KeyboardFocusChange, visible);
    if (m_target) {
        if (auto* own = dynamic_cast<MarksItsOwnFocus*>(m_target.data()))
            own->focusVisibilityChanged();
        m_target->update();
    }
    refresh();
}

void FocusRing::follow(QWidget* target)
{
    if (m_target == target) {
        refresh();
        return;
    }
    // The old target gives up its mark while it is still known: refresh() reaches only the current
    // one.
    if (m_target) {
        m_target->removeEventFilter(this);
        clearMarkOf(m_target);
    }
    m_target = target;
    if (m_target)
        m_target->installEventFilter(this);
    refresh();
}

void FocusRing::clearMarkOf(QWidget* widget)
{
    if (auto* holder = dynamic_cast<HasFocusedElement*>(widget))
        holder->setFocusMark({}, QColor());
}

void FocusRing::refresh()
{
    QWidget* target = m_target;
    QWidget* parent = target ? target->parentWidget() : nullptr;
    auto* holder = dynamic_cast<HasFocusedElement*>(target);
    // In the parent's coordinates, as geometry() is; an element's frame is shifted by the widget's
    // position. It stays empty, which hides the ring, also when the target has no parent or no
    // focused element.
    std::optional<QRectF> around;
    if (m_visibility.isVisible() && parent && target->isVisible()
        && !dynamic_cast<MarksItsOwnFocus*>(target)) {
        if (holder) {
            if (const auto frame = holder->focusedElementFrame())
                around = frame->translated(target->pos());
        } else {
            around = QRectF(target->geometry());
        }
    }
    if (!around) {
        hide();
        clearMarkOf(target);
        return;
    }
    // At a zoom of 1.5 this is (2 + 2) * 1.5 = 6 pixels a side: a control at (10, 10) sized 100 x
    // 20 gets a ring at (4, 4) sized 112 x 32. Fractions round outwards.
    const qreal out = (gap + width) * zoomOf(this);
    const QRect place = around->adjusted(-out, -out, out, out).toAlignedRect();
    // setParent() hides a widget and moves it to the new parent's origin, so it comes before
    // setGeometry(), and show() below brings the ring back.
    if (parentWidget() != parent)
        setParent(parent);
    if (geometry() != place)
        setGeometry(place);
    // Under the focused control, and under a sibling that draws beyond its own frame (the graph's
    // curve) if one lies lower: the ring covers no control and no curve.
    QWidget* above = target;
    for (QObject* o : parent->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || w == this)
            continue;
        if (w == target)
            break;
        if (const WidgetBacking* backing = WidgetBacking::fromWidget(w); backing && backing->overdraws()) {
            above = w;
            break;
        }
    }
    // Works only between siblings, hence the reparenting above. The colours are gathered
    // afterwards, as they depend on what now lies beneath the ring.
    stackUnder(above);

    std::vector<Color> backgrounds = backgroundsUnder(this);
    if (holder) {
        // The part of the ring that falls on the widget is drawn over its background.
        if (const auto own = opaqueBackground(target))
            backgrounds.push_back(*own);
    }
    m_color = toQColor(focusMarkColor(fromQColor(palette().color(QPalette::Highlight)), backgrounds));
    // From the parent's coordinates to the widget's: with the widget at (10, 20), a band at (6,
    // 16) becomes (-4, -4).
    if (holder)
        holder->setFocusMark(QRectF(place).translated(-target->pos()), m_color);
    show();
    update();
}

std::optional<QRect> FocusRing::ringOnScreen() const
{
    if (!isVisible())
        return std::nullopt;
    return QRect(mapTo(m_screen, QPoint(0, 0)), size());
}

void paintFocusRing(
    QPainter& painter, const QRectF& band, const QColor& color, qreal point, Qt::PenJoinStyle corners)
{
    // A pen is centred on its path, so the path lies half a pen inside the band: a pen of 2 on a
    // 100 x 30 band strokes a 98 x 28 rectangle and covers exactly the outer 2 units.
    const qreal pen = FocusRing::width * point;
    const qreal half = pen / 2;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(color, pen, Qt::SolidLine, Qt::SquareCap, corners));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(band.adjusted(half, half, -half, -half));
    painter.restore();
}

void FocusRing::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paintFocusRing(p, QRectF(rect()), m_color, zoomOf(this));
}

void FocusRing::keyPressed(const QKeyEvent& event) { m_visibility.keyPressed(keyEventOf(event)); }

void FocusRing::pointerPressed() { m_visibility.pointer({PointerEvent::Kind::Down, {}}); }

bool FocusRing::eventFilter(QObject* watched, QEvent* event)
{
    // Only the target's own changes matter: when an ancestor moves, the ring, a sibling of the
    // target, moves along. Returning false lets the target handle the event as usual.
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ParentChange:
        if (watched == m_target)
            refresh();
        break;
    default:
        break;
    }
    return false;
}

} // namespace platform
