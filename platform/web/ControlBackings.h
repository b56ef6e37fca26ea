#pragma once

// The backings of the controls in the page, each on the HTML element that does the control's
// work: a button, a range input, a text input, a heading bar. Only the web backend includes this.

#include "platform/Control.h"
#include "platform/core/ReaderThrottle.h"
#include "platform/web/ElementBacking.h"
#include "platform/web/ShownCopy.h"

#include <string>

namespace platform {

class LabelBacking final : public ElementBacking {
public:
    explicit LabelBacking(Label& label);
    void setHidden(bool hidden) override;

    const std::string& text() const { return m_text; }
    void setText(const std::string& text);
    const Font& font() const { return m_font; }
    void setFont(const Font& font);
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

class ButtonBacking final : public ElementBacking {
public:
    ButtonBacking(Button& button, ButtonType type);
    void setEnabled(bool enabled);
    const std::string& title() const { return m_title; }
    void setTitle(const std::string& title);
    void setFont(const Font& font);
    void accessibilityChanged() override;

private:
    ButtonType m_type;
    std::string m_title;
};

class SliderBacking final : public ElementBacking {
public:
    explicit SliderBacking(Slider& slider);
    // `byUser`: the user moved the thumb (a screen reader hears it at once); otherwise the
    // program did, which a reader on the slider hears at most once a second.
    void showValue(float value, float minimum, float maximum, bool byUser);
    void setEnabled(bool enabled);

private:
    void step(float fraction);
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

class TextFieldBacking final : public ElementBacking {
public:
    explicit TextFieldBacking(TextField& field);
    // The latest text, shown and given, though a reader may not have been told of it yet.
    std::string text() const;
    // The program's text: a reader in the field hears of it at most once a second.
    void setText(const std::string& text);
    void selectAll();
    bool hasFocus() const;
    void setEnabled(bool enabled);
    void setFont(const Font& font);

private:
    void tellText();
    void tellHeldNow();

    std::string m_text; // the latest of the program's texts
    ReaderThrottle m_throttle;
    ShownCopy m_shown;
};

class NavigationBarBacking final : public ElementBacking {
public:
    explicit NavigationBarBacking(NavigationBar& bar);
    void setTitle(const std::string& title);

private:
    emscripten::val m_heading;
};

} // namespace platform
