/*
 * Moves views from the frame they show to a new one over time. Frames recorded between begin() and
 * commit() form a batch; the outermost commit() gives them one start time and duration and moves
 * them to the running list. From then on step() reschedules itself through the run loop, applying
 * an eased frame to each view, until the list is empty.
 */
#include "platform/qt/Animator.h"

#include "platform/RunLoop.h"
#include "platform/View.h"
#include "platform/qt/WidgetBacking_p.h"

#include <algorithm>
#include <cmath>

namespace platform {
namespace {

Rect interpolate(const Rect& a, const Rect& b, double t)
{
    // Mixed in double and narrowed to float at the end: from 10 to 30 at t = 0.25 gives 15.
    auto mix = [t](float x, float y) {
        return static_cast<float>(static_cast<double>(x) + (static_cast<double>(y) - x) * t);
    };
    return {mix(a.minX(), b.minX()), mix(a.minY(), b.minY()), mix(a.width(), b.width()),
        mix(a.height(), b.height())};
}

} // namespace

Animator::Animator(RunLoop& runLoop)
    : m_runLoop(runLoop)
{
}

Animator::~Animator()
{
    for (auto& a : m_running)
        a.view->backing().setAnimator(nullptr);
}

void Animator::begin()
{
    // Only the outermost begin() resets the duration and the pending list; nested ones join the
    // batch already open.
    if (m_depth++ == 0) {
        m_duration = 0.2;
        m_pending.clear();
    }
}

void Animator::setDuration(double seconds)
{
    // The duration is read at the outermost commit(), so the last call counts for the whole batch,
    // frames recorded earlier included. Negative, infinite and NaN values become 0, a jump
    // straight to the target.
    if (m_depth > 0)
        m_duration = std::isfinite(seconds) ? std::max(0.0, seconds) : 0.0;
}

void Animator::commit()
{
    if (m_depth == 0 || --m_depth > 0)
        return;
    const double start = m_runLoop.now();
    for (auto& a : m_pending) {
        a.start = start;
        a.duration = m_duration;
        // Applied at once, which also keeps a zero duration out of the division in step().
        if (a.duration <= 0.0) {
            a.view->backing().applyPresentationFrame(a.to);
            continue;
        }
        a.view->backing().setAnimator(this);
        m_running.push_back(a);
    }
    m_pending.clear();
    if (!m_running.empty())
        scheduleStep();
}

void Animator::record(View& view, const Rect& to)
{
    // Starting from the frame on show avoids a jump when a move is redirected: a view on its way
    // from 0 to 100 and now at 40 sets off from 40. Dropping its older entries leaves one
    // animation per view.
    const Rect from = view.backing().presentationFrame();
    std::erase_if(m_pending, [&](const Animation& a) { return a.view == &view; });
    std::erase_if(m_running, [&](const Animation& a) { return a.view == &view; });
    m_pending.push_back({&view, from, to, 0.0, 0.0});
}

void Animator::cancel(View& view)
{
    std::erase_if(m_pending, [&](const Animation& a) { return a.view == &view; });
    std::erase_if(m_running, [&](const Animation& a) { return a.view == &view; });
    view.backing().setAnimator(nullptr);
}

bool Animator::isAnimating(const View& view) const
{
    return std::any_of(
        m_running.begin(), m_running.end(), [&](const Animation& a) { return a.view == &view; });
}

double Animator::easeInEaseOut(double t)
{
    if (t <= 0.0)
        return 0.0;
    if (t >= 1.0)
        return 1.0;
    // x(s) = 3(1-s)^2 s x1 + 3(1-s) s^2 x2 + s^3; solve x(s) = t by Newton, then bisection.
    constexpr double x1 = 0.42, x2 = 0.58, y1 = 0.0, y2 = 1.0;
    auto bezier = [](double s, double p1, double p2) {
        const double u = 1.0 - s;
        return 3.0 * u * u * s * p1 + 3.0 * u * s * s * p2 + s * s * s;
    };
    auto slope = [](double s, double p1, double p2) {
        const double u = 1.0 - s;
        return 3.0 * u * u * p1 + 6.0 * u * s * (p2 - p1) + 3.0 * s * s * (1.0 - p2);
    };
    // At t = 0.5 the first guess already fits, and the result is 0.5.
    double s = t;
    for (int i = 0; i < 8; ++i) {
        const double error = bezier(s, x1, x2) - t;
        if (std::abs(error) < 1e-9)
            return bezier(s, y1, y2);
        const double d = slope(s, x1, x2);
        if (std::abs(d) < 1e-9)
            break;
        s -= error / d;
    }
    // x grows with s, so comparing it with t tells which half of the range to keep.
    double lo = 0.0, hi = 1.0;
    s = t;
    for (int i = 0; i < 60; ++i) {
        const double x = bezier(s, x1, x2);
        if (std::abs(x - t) < 1e-12)
            break;
        (x < t ? lo : hi) = s;
        s = (lo + hi) / 2.0;
    }
    return bezier(s, y1, y2);
}

void Animator::scheduleStep()
{
    if (m_stepScheduled)
        return;
    m_stepScheduled = true;
    m_runLoop.performAfterDelay(
        frameInterval, m_context,
        [this] {
            // Cleared before step(), which could not schedule its successor otherwise.
            m_stepScheduled = false;
            step();
        },
        frameTolerance);
}

void Animator::step()
{
    const double now = m_runLoop.now();
    std::vector<Animation> running;
    running.swap(m_running);
    for (auto& a : running) {
        // A late step is clamped to 1 and lands exactly on the target: with a duration of 0.2,
        // 0.05 after the start gives 0.25, and 0.3 gives 1.
        const double t = std::clamp((now - a.start) / a.duration, 0.0, 1.0);
        a.view->backing().applyPresentationFrame(
            t >= 1.0 ? a.to : interpolate(a.from, a.to, easeInEaseOut(t)));
        if (t < 1.0)
            m_running.push_back(a);
        else
            a.view->backing().setAnimator(nullptr);
    }
    if (!m_running.empty())
        scheduleStep();
}

} // namespace platform
