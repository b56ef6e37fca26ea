#include "platform/web/ControlBackings.h"

#include "platform/RunLoop.h"
#include "platform/core/ViewServices.h"
#include "platform/web/Dom.h"
#include "platform/web/KeyEvents.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace platform {

using emscripten::val;

namespace {

// The desktop's fonts by the names the program gives them, as the page's font stacks.
std::string fontFamily(const std::string& name)
{
    if (name.find("Courier") != std::string::npos)
        return "\"Courier New\", Courier, \"Liberation Mono\", \"DejaVu Sans Mono\", monospace";
    return "Arial, Helvetica, \"Liberation Sans\", \"DejaVu Sans\", sans-serif";
}

constexpr const char* pageFont = "Arial, Helvetica, \"Liberation Sans\", \"DejaVu Sans\", sans-serif";

// A control's font on its element; one without a name keeps the page's family.
void showFont(const val& element, const Font& font)
{
    if (!font.name.empty())
        setStyle(element, "font-family", fontFamily(font.name));
    setStyle(element, "font-size", cssPixels(std::max(1L, std::lround(font.size))));
}

std::string number(double value)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.9g", value);
    return text;
}

} // namespace

// ---- label ----

std::unique_ptr<ViewBacking> makeLabelBacking(Label& label) { return std::make_unique<LabelElement>(label); }

LabelElement::LabelElement(Label& label)
    : ElementBacking(label, createElement("div"))
    , m_font {"Helvetica", 17.0f}
{
    val e = element();
    setStyle(e, "display", "flex");
    setStyle(e, "align-items", "center");
    setStyle(e, "justify-content", "flex-start");
    setStyle(e, "white-space", "nowrap");
    setStyle(e, "overflow", "hidden");
    setStyle(e, "font-family", pageFont);
    setStyle(e, "font-size", "13px");
    setStyle(e, "color", "#000");
}

void LabelElement::setHidden(bool hidden) { showOrHide(hidden, "flex"); }

void LabelElement::setText(const std::string& text)
{
    m_text = text;
    if (!m_rich) {
        element().set("textContent", text);
        return;
    }
    // The markup goes into a block of its own, the one item of the label's flex box, so that its
    // paragraphs stand one under the other as the desktop's rich text lays them out: 12 px
    // between them, none before the first or after the last.
    m_document = createElement("div");
    setStyle(m_document, "flex", "none");
    m_document.set("innerHTML", text);
    const val blocks = m_document["children"];
    const int count = blocks["length"].as<int>();
    for (int i = 0; i < count; ++i) {
        setStyle(blocks[i], "margin-top", i == 0 ? "0" : "12px");
        setStyle(blocks[i], "margin-bottom", i == count - 1 ? "0" : "12px");
    }
    element().set("textContent", std::string());
    element().call<void>("appendChild", m_document);
    placeText();
}

void LabelElement::setFont(const Font& font)
{
    m_font = font;
    setStyle(element(), "font-family", fontFamily(font.name));
    setStyle(element(), "font-size", cssPixels(std::max(1L, std::lround(font.size))));
}

void LabelElement::setAlignment(const std::string& keys)
{
    m_alignment = keys;
    placeText();
}

void LabelElement::placeText()
{
    const auto has = [&](const char* key) { return m_alignment.find(key) != std::string::npos; };
    const bool right = has("AlignRight"), centred = has("AlignHCenter") || has("AlignCenter");
    const bool top = has("AlignTop"), bottom = has("AlignBottom");
    val e = element();
    setStyle(e, "text-align", right ? "right" : centred ? "center" : "left");
    if (!m_rich) {
        setStyle(e, "flex-direction", "row");
        setStyle(e, "justify-content", right ? "flex-end" : centred ? "center" : "flex-start");
        setStyle(e, "align-items", top ? "flex-start" : bottom ? "flex-end" : "center");
        setStyle(e, "overflow", "hidden");
        return;
    }
    // Rich text is a column as wide as the label, placed up and down by its margins (which,
    // unlike centring by the flex box, never push its top out of reach), and scrolled where it
    // does not fit: by the keys once the label has the focus, the wheel and a finger.
    setStyle(e, "flex-direction", "column");
    setStyle(e, "justify-content", "flex-start");
    setStyle(e, "align-items", "stretch");
    setStyle(e, "overflow-x", "hidden");
    setStyle(e, "overflow-y", "auto");
    setStyle(e, "overscroll-behavior", "contain");
    if (!m_document.isNull()) {
        setStyle(m_document, "margin-top", top ? "0" : "auto");
        setStyle(m_document, "margin-bottom", bottom ? "0" : "auto");
    }
}

void LabelElement::setWordWrap(bool wrap) { setStyle(element(), "white-space", wrap ? "normal" : "nowrap"); }

void LabelElement::setRichText(bool rich)
{
    m_rich = rich;
    m_document = val::null();
    setText(m_text);
    placeText();
}

// ---- button ----

std::unique_ptr<ViewBacking> makeButtonBacking(Button& button, ButtonType type)
{
    return std::make_unique<ButtonElement>(button, type);
}

ButtonElement::ButtonElement(Button& button, ButtonType type)
    : ElementBacking(button, createElement("button"))
    , m_type(type)
{
    val e = element();
    setAttribute(e, "type", "button");
    setStyle(e, "font-family", pageFont);
    setStyle(e, "font-size", "14px");
    setStyle(e, "color", "#1c2733");
    setStyle(e, "padding", "0");
    setStyle(e, "cursor", "pointer");
    if (type == ButtonType::RoundedRect) {
        setStyle(e, "border", "1px solid #8a96a3");
        setStyle(e, "border-radius", "5px");
        setStyle(e, "background", "linear-gradient(#ffffff, #e4e8ed)");
    } else {
        // The round ⓘ, in dark ink for light backgrounds or light ink for dark ones.
        const char* ink = type == ButtonType::InfoDark ? "#282828" : "#fafafa";
        setStyle(e, "background", "transparent");
        setStyle(e, "border", "none");
        val circle = createElement("span");
        setStyle(circle, "display", "inline-flex");
        setStyle(circle, "align-items", "center");
        setStyle(circle, "justify-content", "center");
        setStyle(circle, "width", "20px");
        setStyle(circle, "height", "20px");
        setStyle(circle, "border-radius", "50%");
        setStyle(circle, "border", std::string("2px solid ") + ink);
        setStyle(circle, "color", ink);
        setStyle(circle, "font-weight", "bold");
        setStyle(circle, "font-size", "14px");
        setAttribute(circle, "aria-hidden", "true");
        circle.set("textContent", std::string("i"));
        e.call<void>("appendChild", circle);
        // Named "Info" until the program names it (the view is not built yet to ask).
        setAttribute(e, "aria-label", "Info");
    }
    listen("click", [&button](const val&) { button.userPressed(); });
}

void ButtonElement::setEnabled(bool enabled)
{
    // Not the element's own `disabled`, which would take the keyboard focus away from it: a
    // disabled button keeps the focus, and a screen reader says it is unavailable there.
    setOrRemoveAttribute(element(), "aria-disabled", enabled ? "" : "true");
    setStyle(element(), "opacity", enabled ? "1" : "0.45");
    setStyle(element(), "cursor", enabled ? "pointer" : "default");
}

void ButtonElement::setFont(const Font& font) { showFont(element(), font); }

void ButtonElement::setTitle(const std::string& title)
{
    m_title = title;
    if (m_type == ButtonType::RoundedRect)
        element().set("textContent", title);
}

void ButtonElement::accessibilityChanged()
{
    ElementBacking::accessibilityChanged();
    // The ⓘ is named "Info" unless the program names it.
    if (m_type != ButtonType::RoundedRect && view().accessibilityLabel().empty())
        setAttribute(element(), "aria-label", "Info");
}

// ---- slider ----

std::unique_ptr<ViewBacking> makeSliderBacking(Slider& slider)
{
    return std::make_unique<SliderElement>(slider);
}

SliderElement::SliderElement(Slider& slider)
    : ElementBacking(slider, createElement("input"))
    , m_shown(element())
{
    val e = element();
    setAttribute(e, "type", "range");
    // Any value between the limits: the slider's value is a float, not a step.
    setAttribute(e, "step", "any");
    setStyle(e, "padding", "0");
    listen("input", [this, &slider](const val&) {
        const std::string text = element()["value"].as<std::string>();
        slider.userMovedTo(std::strtof(text.c_str(), nullptr));
    });
    // Off the slider no reader follows it: what was held back is told.
    listen("blur", [this](const val&) { tellHeldNow(); });
    // The arrows, Page Up, Page Down, Home and End move it by the slider's steps, as on the desktop
    // (the browser's own steps are whole units for "any").
    listen("keydown", [&slider](const val& event) {
        if (moveSliderByKey(slider, keyEventOf(event).key))
            event.call<void>("preventDefault");
    });
}

void SliderElement::showValue(float value, float minimum, float maximum, bool byUser)
{
    val e = element();
    // The limits seldom change (never in a sweep): written only when they do, so that a tick
    // writes the value and its text alone.
    const std::string low = number(minimum), high = number(maximum);
    if (low != m_minimum) {
        setAttribute(e, "min", low);
        m_minimum = low;
    }
    if (high != m_maximum) {
        setAttribute(e, "max", high);
        m_maximum = high;
    }
    m_value = number(value);
    // What a screen reader says of the value: five decimals, as the field shows it.
    char text[48];
    std::snprintf(text, sizeof text, "%.5f", static_cast<double>(value));
    m_valueText = text;
    // A reader speaks the focused slider's value as it changes, and some engines report every
    // change of a range input's value, whatever its value text says. The program's own moves (a
    // sweep's 50 a second) reach a reader on the slider at most once a second, the last one held
    // back until then, while a copy shows the thumb where it is. The user's moves are told at
    // once, and off the slider, where no reader follows it, every move is.
    ViewServices* services = this->services();
    if (!services) {
        tellValue();
        return;
    }
    RunLoop& loop = services->runLoop();
    if (byUser || !(e == document()["activeElement"])) {
        m_throttle.tellNow(loop, [this] { tellValue(); });
        return;
    }
    m_throttle.programChanged(loop, [this] { tellValue(); });
    if (m_throttle.isHolding())
        m_shown.show([this, &low, &high](val& copy) {
            setChangedAttribute(copy, "min", low);
            setChangedAttribute(copy, "max", high);
            copy.set("value", m_value);
        });
}

void SliderElement::tellValue()
{
    m_shown.hide();
    element().set("value", m_value);
    if (m_valueText != m_toldValueText) {
        setAttribute(element(), "aria-valuetext", m_valueText);
        m_toldValueText = m_valueText;
    }
}

void SliderElement::tellHeldNow()
{
    ViewServices* services = this->services();
    if (services && m_throttle.isHolding())
        m_throttle.tellNow(services->runLoop(), [this] { tellValue(); });
}

void SliderElement::setEnabled(bool enabled) { element().set("disabled", !enabled); }

// ---- text field ----

std::unique_ptr<ViewBacking> makeTextFieldBacking(TextField& field)
{
    return std::make_unique<TextFieldElement>(field);
}

TextFieldElement::TextFieldElement(TextField& field)
    : ElementBacking(field, createElement("input"))
    , m_shown(element())
{
    val e = element();
    setAttribute(e, "type", "text");
    setAttribute(e, "inputmode", "decimal");
    setAttribute(e, "autocomplete", "off");
    setAttribute(e, "spellcheck", "false");
    setStyle(e, "font-family", pageFont);
    setStyle(e, "font-size", "15px");
    setStyle(e, "padding", "0 6px");
    setStyle(e, "border", "1px solid #8a96a3");
    setStyle(e, "border-radius", "4px");
    setStyle(e, "background", "#fff");
    setStyle(e, "color", "#000");
    listen("input", [&field](const val&) { field.userEditedText(); });
    // A key edits the text that is shown; off the field no reader follows it. Either way, what
    // was held back is told first.
    listen("blur", [this](const val&) { tellHeldNow(); });
    listen("keydown", [this, &field](const val& event) {
        tellHeldNow();
        if (keyEventOf(event).key != KeyEvent::Key::Return)
            return;
        event.call<void>("preventDefault");
        field.userPressedReturn();
    });
}

std::string TextFieldElement::text() const
{
    return m_throttle.isHolding() ? m_text : element()["value"].as<std::string>();
}

void TextFieldElement::setText(const std::string& text)
{
    m_text = text;
    // Each change of the focused field's text reaches a reader, which speaks it. The program's
    // (a sweep's 50 a second) reach it at most once a second, the last one held back until then,
    // while a copy over the field shows the latest; off the field every one is told at once.
    ViewServices* services = this->services();
    if (!services) {
        element().set("value", text);
        return;
    }
    const auto tell = [this] { tellText(); };
    RunLoop& loop = services->runLoop();
    if (!hasFocus()) {
        m_throttle.tellNow(loop, tell);
        return;
    }
    m_throttle.programChanged(loop, tell);
    if (m_throttle.isHolding())
        m_shown.show([this](val& copy) { copy.set("value", m_text); });
}

void TextFieldElement::tellHeldNow()
{
    ViewServices* services = this->services();
    if (services && m_throttle.isHolding())
        m_throttle.tellNow(services->runLoop(), [this] { tellText(); });
}

void TextFieldElement::tellText()
{
    m_shown.hide();
    element().set("value", m_text);
}

void TextFieldElement::selectAll()
{
    tellHeldNow();
    element().call<void>("select");
}

bool TextFieldElement::hasFocus() const { return document()["activeElement"].strictlyEquals(element()); }

void TextFieldElement::setEnabled(bool enabled) { element().set("disabled", !enabled); }

void TextFieldElement::setFont(const Font& font) { showFont(element(), font); }

// ---- navigation bar ----

std::unique_ptr<ViewBacking> makeNavigationBarBacking(NavigationBar& bar)
{
    return std::make_unique<NavigationBarElement>(bar);
}

NavigationBarElement::NavigationBarElement(NavigationBar& bar)
    : ElementBacking(bar, createElement("div"))
    , m_heading(createElement("h1"))
{
    val e = element();
    // Slate blue, dark enough all the way down for the white title to stand out at least 4.5:1.
    setStyle(e, "background", "linear-gradient(rgb(96, 114, 140), rgb(62, 80, 108))");
    setStyle(e, "border-bottom", "1px solid rgb(34, 44, 58)");
    setStyle(m_heading, "margin", "0");
    setStyle(m_heading, "height", "100%");
    setStyle(m_heading, "display", "flex");
    setStyle(m_heading, "align-items", "center");
    setStyle(m_heading, "justify-content", "center");
    setStyle(m_heading, "font-family", pageFont);
    setStyle(m_heading, "font-size", "20px");
    setStyle(m_heading, "font-weight", "bold");
    setStyle(m_heading, "color", "#fff");
    e.call<void>("appendChild", m_heading);
}

void NavigationBarElement::showTitle(const std::string& title) { m_heading.set("textContent", title); }

} // namespace platform
