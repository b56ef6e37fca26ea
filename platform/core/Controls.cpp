// What the controls keep of their own and do alike on every backend: a control's targets and the
// actions it sends, its enabled state, a slider's value within its range and the keys' steps, what
// a button's presses and a text field's edits and return key send. What shows them is each
// backend's backing of the kind ControlBackings.h declares.

#include "platform/Control.h"

#include "platform/core/ControlBackings.h"
#include "platform/core/Dispatch.h"
#include "platform/core/ViewBacking.h"

namespace platform {
namespace {

// The control's own side of its backing, which the backend made for it.
template <class B> B& backingOf(const View& view) { return dynamic_cast<B&>(view.backing()); }

} // namespace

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

void Control::setEnabled(bool enabled)
{
    m_enabled = enabled;
    backing().setEnabled(enabled);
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

// ---- Button ----

Button::Button(ButtonType type)
    : Control(makeButtonBacking(*this, type))
{
}

std::string Button::title() const { return backingOf<ButtonBacking>(*this).title(); }

void Button::setTitle(const std::string& title) { backingOf<ButtonBacking>(*this).setTitle(title); }

void Button::setFont(const Font& font) { backingOf<ButtonBacking>(*this).setFont(font); }

void Button::userPressed()
{
    // A disabled button keeps the keyboard focus but ignores presses until enabled.
    if (isEnabled())
        sendActionsForControlEvents(ControlEvent::TouchUpInside);
}

// ---- Slider ----

Slider::Slider()
    : Slider(Rect {})
{
}

Slider::Slider(const Rect& frame)
    : Control(makeSliderBacking(*this))
{
    setFrame(frame);
    refresh();
}

void Slider::refresh()
{
    backingOf<SliderBacking>(*this).showValue(m_value, m_minimum, m_maximum, m_userMoving);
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

float sliderKeyStep(KeyEvent::Key key)
{
    using Key = KeyEvent::Key;
    switch (key) {
    case Key::Right:
    case Key::Up:
        return 0.01f;
    case Key::Left:
    case Key::Down:
        return -0.01f;
    case Key::PageUp:
        return 0.1f;
    case Key::PageDown:
        return -0.1f;
    case Key::Home:
        return -2.0f;
    case Key::End:
        return 2.0f;
    default:
        return 0.0f;
    }
}

bool moveSliderByKey(Slider& slider, KeyEvent::Key key)
{
    const float step = sliderKeyStep(key);
    if (step == 0.0f)
        return false;
    if (slider.isEnabled()) {
        const float range = slider.maximumValue() - slider.minimumValue();
        slider.userMovedTo(slider.value() + range * step);
    }
    return true;
}

// ---- TextField ----

TextField::TextField()
    : TextField(Rect {})
{
}

TextField::TextField(const Rect& frame)
    : Control(makeTextFieldBacking(*this))
{
    setFrame(frame);
    backingOf<TextFieldBacking>(*this).takeAnyLength();
}

std::string TextField::text() const { return backingOf<TextFieldBacking>(*this).text(); }

void TextField::setText(const std::string& text)
{
    auto& backing = backingOf<TextFieldBacking>(*this);
    if (backing.text() != text)
        backing.setText(text);
}

void TextField::setFont(const Font& font) { backingOf<TextFieldBacking>(*this).setFont(font); }

bool TextField::endEditing(bool)
{
    m_editing = false;
    backingOf<TextFieldBacking>(*this).selectAll();
    return true;
}

bool TextField::isEditing() const { return m_editing && backingOf<TextFieldBacking>(*this).hasFocus(); }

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

Label::Label(const Rect& frame)
    : View(makeLabelBacking(*this))
{
    setFrame(frame);
}

std::string Label::text() const { return backingOf<LabelBacking>(*this).text(); }

void Label::setText(const std::string& text) { backingOf<LabelBacking>(*this).setText(text); }

Font Label::font() const { return backingOf<LabelBacking>(*this).font(); }

void Label::setFont(const Font& font) { backingOf<LabelBacking>(*this).setFont(font); }

// ---- NavigationBar ----

NavigationBar::NavigationBar()
    : View(makeNavigationBarBacking(*this))
{
}

void NavigationBar::setTitle(const std::string& title)
{
    m_title = title;
    backingOf<NavigationBarBacking>(*this).showTitle(title);
}

} // namespace platform
