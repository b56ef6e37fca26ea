// What the controls keep of their own and do alike on every backend: a control's targets and the
// actions it sends, a slider's value within its range, what a text field's edits and return key
// send. What shows them (their construction, enabled state, texts and fonts, the slider's thumb) is
// each backend's, in its own Controls.cpp.

#include "platform/Control.h"

#include "platform/core/Dispatch.h"
#include "platform/core/ViewBacking.h"

namespace platform {

// ---- Control ----

Control::Control()
    : Control(Rect {})
{
}

Control::Control(const Rect& frame)
    : View(frame)
{
}

Control::Control(std::unique_ptr<ViewBacking> backing)
    : View(std::move(backing))
{
}

bool Control::addTarget(Object* target, std::string selector, ControlEvent event)
{
    Action call = target ? target->action(selector) : Action();
    if (!call)
        return false;
    m_targets.push_back({boundTo(*target, std::move(call)), std::move(selector), event});
    return true;
}

void Control::sendActionsForControlEvents(ControlEvent event)
{
    // Copy first: an action may change the targets.
    const auto targets = m_targets;
    for (const auto& t : targets)
        if (t.event == event)
            dispatch("the action '" + t.selector + "'", [&] { t.call(this); });
}

// ---- Slider ----

Slider::Slider()
    : Slider(Rect {})
{
}

void Slider::setValue(float value)
{
    // Within the range, the minimum winning when the range is empty; NaN counts as the minimum.
    float v = value;
    if (!(v >= m_minimum))
        v = m_minimum;
    else if (v > m_maximum)
        v = m_maximum;
    m_value = v;
    refresh();
}

void Slider::setMinimumValue(float minimum)
{
    m_minimum = minimum;
    if (m_maximum < m_minimum)
        m_maximum = m_minimum;
    setValue(m_value);
}

void Slider::setMaximumValue(float maximum)
{
    m_maximum = maximum;
    if (m_minimum > m_maximum)
        m_minimum = m_maximum;
    setValue(m_value);
}

void Slider::userMovedTo(float value)
{
    m_userMoving = true;
    setValue(value);
    m_userMoving = false;
    sendActionsForControlEvents(ControlEvent::ValueChanged);
}

// ---- TextField ----

TextField::TextField()
    : TextField(Rect {})
{
}

void TextField::userEditedText()
{
    m_editing = true;
    sendActionsForControlEvents(ControlEvent::EditingChanged);
}

void TextField::userPressedReturn()
{
    if (m_delegate)
        dispatch("the text field's delegate", [this] { m_delegate->textFieldShouldReturn(this); });
}

// ---- Label ----

Label::Label()
    : Label(Rect {})
{
}

} // namespace platform
