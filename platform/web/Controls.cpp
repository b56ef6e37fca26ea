// The platform's controls in the page. What each keeps of its own (a slider's value and range, a
// control's targets) is as on the desktop; what shows it is its element (ControlBackings).

#include "platform/Control.h"

#include "platform/core/Dispatch.h"
#include "platform/web/ControlBackings.h"
#include "platform/web/Dom.h"

namespace platform {

namespace {

template <class B> B& backingOf(const View& view) { return static_cast<B&>(view.backing()); }

} // namespace

// ---- Control ----

void Control::setEnabled(bool enabled)
{
    m_enabled = enabled;
    if (auto* slider = dynamic_cast<SliderBacking*>(&backing()))
        slider->setEnabled(enabled);
    else if (auto* field = dynamic_cast<TextFieldBacking*>(&backing()))
        field->setEnabled(enabled);
    else
        setOrRemoveAttribute(ElementBacking::of(*this).element(), "aria-disabled", enabled ? "" : "true");
}

// ---- Label ----

Label::Label(const Rect& frame)
    : View(std::make_unique<LabelBacking>(*this))
{
    setFrame(frame);
}

std::string Label::text() const { return backingOf<LabelBacking>(*this).text(); }

void Label::setText(const std::string& text) { backingOf<LabelBacking>(*this).setText(text); }

Font Label::font() const { return backingOf<LabelBacking>(*this).font(); }

void Label::setFont(const Font& font) { backingOf<LabelBacking>(*this).setFont(font); }

// ---- Button ----

Button::Button(ButtonType type)
    : Control(std::make_unique<ButtonBacking>(*this, type))
{
    backingOf<ButtonBacking>(*this).listen("click", [this](const emscripten::val&) {
        // A disabled button keeps the keyboard focus but ignores presses until enabled.
        if (isEnabled())
            sendActionsForControlEvents(ControlEvent::TouchUpInside);
    });
}

void Button::setEnabled(bool enabled)
{
    storeEnabled(enabled);
    backingOf<ButtonBacking>(*this).setEnabled(enabled);
}

std::string Button::title() const { return backingOf<ButtonBacking>(*this).title(); }

void Button::setTitle(const std::string& title) { backingOf<ButtonBacking>(*this).setTitle(title); }

void Button::setFont(const Font& font) { backingOf<ButtonBacking>(*this).setFont(font); }

// ---- Slider ----

Slider::Slider(const Rect& frame)
    : Control(std::make_unique<SliderBacking>(*this))
{
    setFrame(frame);
    refresh();
}

// A screen reader on the slider hears the user's moves at once and the program's at most once a
// second (SliderBacking::showValue).
void Slider::refresh()
{
    backingOf<SliderBacking>(*this).showValue(m_value, m_minimum, m_maximum, m_userMoving);
}

// ---- TextField ----

TextField::TextField(const Rect& frame)
    : Control(std::make_unique<TextFieldBacking>(*this))
{
    setFrame(frame);
}

std::string TextField::text() const { return backingOf<TextFieldBacking>(*this).text(); }

void TextField::setFont(const Font& font) { backingOf<TextFieldBacking>(*this).setFont(font); }

void TextField::setText(const std::string& text)
{
    if (backingOf<TextFieldBacking>(*this).text() != text)
        backingOf<TextFieldBacking>(*this).setText(text);
}

bool TextField::endEditing(bool)
{
    m_editing = false;
    backingOf<TextFieldBacking>(*this).selectAll();
    return true;
}

bool TextField::isEditing() const { return m_editing && backingOf<TextFieldBacking>(*this).hasFocus(); }

// ---- NavigationBar ----

NavigationBar::NavigationBar()
    : View(std::make_unique<NavigationBarBacking>(*this))
{
}

void NavigationBar::setTitle(const std::string& title)
{
    m_title = title;
    backingOf<NavigationBarBacking>(*this).setTitle(title);
}

} // namespace platform
