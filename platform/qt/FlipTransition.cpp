/*
 * Plays a turn as a chain of delayed steps. run() lays a widget over the host and takes the first
 * step at once; each step sets the progress from the clock and asks for a repaint, which draws the
 * picture for that progress. screenLeaving() has to come before the host's run(), or the turn
 * starts from an empty picture.
 */
#include "platform/qt/FlipTransition_p.h"

#include "platform/RunLoop.h"
#include "platform/core/Animator.h"
#include "platform/qt/Screen_p.h"
#include "platform/qt/WidgetBacking_p.h"

#include <QPainter>

#include <algorithm>
#include <utility>

namespace platform {

FlipTransition::FlipTransition(QWidget* host, const Rect& area, QPixmap from, QPixmap to, bool fromLeft)
    : QWidget(host)
    , m_area(area)
    , m_from(std::move(from))
    , m_to(std::move(to))
    , m_fromLeft(fromLeft)
{
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void FlipTransition::run(RunLoop& runLoop, QWidget* host, const Rect& area, QPixmap from, QPixmap to,
    bool fromLeft, const Context& context, std::function<void()> done)
{
    auto* flip = new FlipTransition(host, area, std::move(from), std::move(to), fromLeft);
    flip->place();
    flip->show();
    flip->raise();
    flip->step(runLoop, runLoop.now(), boundTo(context, std::move(done)));
}

void FlipTransition::place() { setGeometry(zoomed(toQRectF(m_area), zoomOf(this)).toAlignedRect()); }

void FlipTransition::step(RunLoop& runLoop, double start, std::function<void()> done)
{
    m_progress = std::clamp((runLoop.now() - start) / duration, 0.0, 1.0);
    update();
    if (m_progress >= 1.0) {
        // Deletion waits for the event loop, so the widget still exists while hide() and done()
        // run; once hidden, it no longer covers the new screen when done() is called.
        deleteLater();
        hide();
        if (done)
            done();
        return;
    }
    runLoop.performAfterDelay(Animator::frameInterval, m_context,
        [this, &runLoop, start, done = std::move(done)]() mutable { step(runLoop, start, std::move(done)); });
}

void FlipTransition::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);

    // The first half turns the old picture edge-on, the second brings the new one round.
    const double eased = Animation::easeInEaseOut(m_progress);
    const bool firstHalf = eased < 0.5;
    const double sign = m_fromLeft ? -1.0 : 1.0;
    // With sign 1, eased 0.25 gives 45 degrees and 0.75 gives -45. The jump from 90 to -90 comes
    // while the picture is edge-on, and keeps the new one from showing mirrored.
    const double angle = firstHalf ? sign * 180.0 * eased : sign * (180.0 * eased - 180.0);
    const QPixmap& picture = firstHalf ? m_from : m_to;

    QTransform turn;
    turn.translate(width() / 2.0, height() / 2.0);
    turn.rotate(angle, Qt::YAxis);
    turn.translate(-width() / 2.0, -height() / 2.0);
    painter.setTransform(turn);
    painter.drawPixmap(rect(), picture);
}

void FlipTransitionHost::screenLeaving(View& leaving) { m_leaving = widgetOf(leaving)->grab(); }

void FlipTransitionHost::run(const Transition& transition, const Context& context, std::function<void()> done)
{
    // The exchange empties m_leaving, so a picture serves one turn only.
    FlipTransition::run(m_runLoop, widgetOf(transition.host), transition.area, std::exchange(m_leaving, {}),
        widgetOf(transition.to)->grab(), transition.direction == TransitionDirection::Back, context,
        std::move(done));
}

} // namespace platform
