#pragma once

// The backings of the controls in the page, each on the HTML element that does the control's
// work: a button, a range input, a text input, a heading bar. Only the web backend includes this.

#include "platform/Control.h"
#include "platform/core/ControlBackings.h"
#include "platform/core/ReaderThrottle.h"
#include "platform/web/ElementBacking.h"
#include "platform/web/ShownCopy.h"

#include <string>

namespace platform {

class LabelElement final : public ElementBacking, public LabelBacking {
public:
    explicit LabelElement(Label& label);
    void setHidden(bool hidden) override;

    std::string text() const override { return m_text; }
    void setText(const std::string& text) override;
    Font font() const override { return m_font; }
    void setFont(const Font& font) override;
    // The interface file's "alignment" ("Qt::AlignRight|Qt::AlignVCenter"), "wordWrap" and
    // "textFormat" (rich text is the file's own markup, shown as such).
    void setAlignment(const std::string& keys);
    void setWordWrap(bool wrap);
    void setRichText(bool rich);

private:
    // Places the text by the alignment: plain text in the label's flex box, rich text as a
    // column that scrolls.
    void placeText();

    std::string m_text;
    Font m_font;
    std::string m_alignment;
    bool m_rich = false;
    emscripten::val m_document = emscripten::val::null(); // rich text's block
};

class ButtonElement final : public ElementBacking, public ButtonBacking {
public:
    ButtonElement(Button& button, ButtonType type);
    void setEnabled(bool enabled) override;
    std::string title() const override { return m_title; }
    void setTitle(const std::string& title) override;
    void setFont(const Font& font) override;
    void accessibilityChanged() override;

private:
    ButtonType m_type;
    std::string m_title;
};

class SliderElement final : public ElementBacking, public SliderBacking {
public:
    explicit SliderElement(Slider& slider);
    void showValue(float value, float minimum, float maximum, bool byUser) override;
    void setEnabled(bool enabled) override;

private:
    void tellValue();
    void tellHeldNow();

    std::string m_value; // the latest value, and what a screen reader says of it
    std::string m_valueText;
    std::string m_toldValueText; // as the slider holds them
    std::string m_minimum;
    std::string m_maximum;
    ReaderThrottle m_throttle;
    ShownCopy m_shown;
};

class TextFieldElement final : public ElementBacking, public TextFieldBacking {
public:
    explicit TextFieldElement(TextField& field);
    std::string text() const override;
    void setText(const std::string& text) override;
    void selectAll() override;
    bool hasFocus() const override;
    void setEnabled(bool enabled) override;
    void setFont(const Font& font) override;

private:
    void tellText();
    void tellHeldNow();

    std::string m_text; // the latest of the program's texts
    ReaderThrottle m_throttle;
    ShownCopy m_shown;
};

class NavigationBarElement final : public ElementBacking, public NavigationBarBacking {
public:
    explicit NavigationBarElement(NavigationBar& bar);
    void showTitle(const std::string& title) override;

private:
    emscripten::val m_heading;
};

} // namespace platform
