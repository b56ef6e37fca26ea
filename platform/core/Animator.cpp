#include "platform/core/Animator.h"

#include "platform/RunLoop.h"

#include <algorithm>
#include <cmath>

namespace platform {

Animator::Animator(RunLoop& runLoop, std::unique_ptr<Presenter> presenter)
    : m_runLoop(runLoop)
    , m_presenter(std::move(presenter))
{
}

Animator::~Animator()
{
    for (auto& m : m_running)
        m_presenter->setAnimator(*m.view, nullptr);
}

void Animator::begin()
{
    if (m_depth++ == 0) {
        m_duration = 0.2;
        m_pending.clear();
    }
}

void Animator::setDuration(double seconds)
{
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
            m_presenter->applyPresentationFrame(*m.view, m.animation.to);
            continue;
        }
        m_presenter->setAnimator(*m.view, this);
        m_running.push_back(m);
    }
    m_pending.clear();
    if (!m_running.empty())
        scheduleStep();
}

void Animator::record(View& view, const Rect& to)
{
    const Rect from = m_presenter->presentationFrame(view);
    std::erase_if(m_pending, [&](const Moving& m) { return m.view == &view; });
    std::erase_if(m_running, [&](const Moving& m) { return m.view == &view; });
    m_pending.push_back({&view, {from, to}});
}

void Animator::cancel(View& view)
{
    std::erase_if(m_pending, [&](const Moving& m) { return m.view == &view; });
    std::erase_if(m_running, [&](const Moving& m) { return m.view == &view; });
    m_presenter->setAnimator(view, nullptr);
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
            m_stepScheduled = false;
            step();
        },
        frameTolerance);
}

void Animator::step()
{
    const double now = m_runLoop.now();
    std::vector<Moving> running;
    running.swap(m_running);
    for (auto& m : running) {
        m_presenter->applyPresentationFrame(*m.view, m.animation.frameAt(now));
        if (!m.animation.isOverAt(now))
            m_running.push_back(m);
        else
            m_presenter->setAnimator(*m.view, nullptr);
    }
    if (!m_running.empty())
        scheduleStep();
}

} // namespace platform
