#pragma once

// The backings of the controls in the page, each on the HTML element that does the control's
// work: a button, a range input, a text input, a heading bar. Only the web backend includes this.

#include "platform/Control.h"
#include "platform/web/ElementBacking.h"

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
    std::string m_text;
    Font m_font;
    bool m_rich = false;
};

class ButtonBacking final : public ElementBacking {
public:
    ButtonBacking(Button& button, ButtonType type);
    void setEnabled(bool enabled);
    const std::string& title() const { return m_title; }
    void setTitle(const std::string& title);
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
    void tellValueText();

    Context m_context; // the held value text's update goes with the slider
    std::string m_valueText; // what a screen reader is to be told, once it may be
    double m_toldAt = -1.0e9; // on the run loop's clock
    bool m_telling = false; // an update is scheduled
};

class TextFieldBacking final : public ElementBacking {
public:
    explicit TextFieldBacking(TextField& field);
    std::string text() const;
    void setText(const std::string& text);
    void selectAll();
    bool hasFocus() const;
    void setEnabled(bool enabled);
};

class NavigationBarBacking final : public ElementBacking {
public:
    explicit NavigationBarBacking(NavigationBar& bar);
    void setTitle(const std::string& title);

private:
    emscripten::val m_heading;
};

} // namespace platform
