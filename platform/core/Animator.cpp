/*
 * Runs animation blocks: record() collects moves while a block is open, the outermost commit()
 * gives them one start and duration, and step() then places the pictures until each move is over.
 * A view has at most one move, pending or running, because record() drops its earlier ones. Steps
 * are scheduled only while something is running.
 */
#include "platform/core/Animator.h"

#include "platform/RunLoop.h"
#include "platform/View.h"
#include "platform/core/ViewBacking.h"

#include <algorithm>
#include <cmath>

namespace platform {

Animator::Animator(RunLoop& runLoop)
    : m_runLoop(runLoop)
{
}

Animator::~Animator()
{
    for (auto& m : m_running)
        m.view->backing().setAnimator(nullptr);
}

void Animator::begin()
{
    // Only the outermost begin() resets the block; a nested one adds to it.
    if (m_depth++ == 0) {
        m_duration = 0.2;
        m_pending.clear();
    }
}

void Animator::setDuration(double seconds)
{
    // The duration is applied at commit, so the last call governs the whole block, frames recorded
    // earlier included. Negative or non-finite values become 0.
    if (m_depth > 0)
        m_duration = std::isfinite(seconds) ? std::max(0.0, seconds) : 0.0;
}

void Animator::commit()
{
    if (m_depth == 0 || --m_depth > 0)
        return;
    const double start = m_runLoop.now();
    for (auto& m : m_pending) {
        m.animation.start = start;
        m.animation.duration = m_duration;
        if (m.animation.duration <= 0.0) {
            m.view->backing().applyPresentationFrame(m.animation.to);
            continue;
        }
        m.view->backing().setAnimator(this);
        m_running.push_back(m);
    }
    m_pending.clear();
    if (!m_running.empty())
        scheduleStep();
}

void Animator::record(View& view, const Rect& to)
{
    // Starts from the picture's present place, so a move that is interrupted goes on without a
    // jump.
    const Rect from = view.backing().presentationFrame();
    std::erase_if(m_pending, [&](const Moving& m) { return m.view == &view; });
    std::erase_if(m_running, [&](const Moving& m) { return m.view == &view; });
    m_pending.push_back({&view, {from, to}});
}

void Animator::cancel(View& view)
{
    std::erase_if(m_pending, [&](const Moving& m) { return m.view == &view; });
    std::erase_if(m_running, [&](const Moving& m) { return m.view == &view; });
    view.backing().setAnimator(nullptr);
}

bool Animator::isAnimating(const View& view) const
{
    return std::any_of(m_running.begin(), m_running.end(), [&](const Moving& m) { return m.view == &view; });
}

void Animator::scheduleStep()
{
    if (m_stepScheduled)
        return;
    m_stepScheduled = true;
    m_runLoop.performAfterDelay(
        frameInterval, m_context,
        [this] {
            // Cleared before step(), which could not schedule the next frame otherwise.
            m_stepScheduled = false;
            step();
        },
        frameTolerance);
}

void Animator::step()
{
    const double now = m_runLoop.now();
    std::vector<Moving> running;
    // The list is emptied first, since the loop refills it with the moves that go on.
    running.swap(m_running);
    for (auto& m : running) {
        m.view->backing().applyPresentationFrame(m.animation.frameAt(now));
        if (!m.animation.isOverAt(now))
            m_running.push_back(m);
        else
            m.view->backing().setAnimator(nullptr);
    }
    if (!m_running.empty())
        scheduleStep();
}

} // namespace platform
