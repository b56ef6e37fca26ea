#pragma once

#include "platform/View.h"

#include <string>
#include <vector>

namespace platform {

enum class ControlEvent { TouchUpInside, ValueChanged, EditingChanged };

// A view that sends actions to targets when the user works it.
class Control : public View {
public:
    Control();
    explicit Control(const Rect& frame);

    bool isEnabled() const { return m_enabled; }
    virtual void setEnabled(bool enabled);

    // Sends `target` its action `selector` on `event` from now on, for as long as the target
    // exists. The action is looked up once, here; false, and nothing is added, when the target has
    // no such action.
    bool addTarget(Object* target, std::string selector, ControlEvent event);
    // Sends the actions registered for `event`, with this control as the sender.
    void sendActionsForControlEvents(ControlEvent event);

protected:
    explicit Control(std::unique_ptr<ViewBacking> backing);

private:
    struct Target {
        Action call; // bound to the target
        std::string selector;
        ControlEvent event;
    };
    bool m_enabled = true;
    std::vector<Target> m_targets;
};

struct Font {
    std::string name;
    float size = 17.0f;
    static Font fontWithNameSize(std::string name, float size) { return {std::move(name), size}; }
};

class Label : public View {
public:
    Label();
    explicit Label(const Rect& frame);

    std::string text() const;
    void setText(const std::string& text);
    Font font() const;
    void setFont(const Font& font);
};

enum class ButtonType { RoundedRect, InfoLight, InfoDark };

// A push button. Return and Space press it. A disabled button keeps the keyboard focus when it has
// it (a screen reader announces it as unavailable there) and ignores presses until enabled.
class Button : public Control {
public:
    explicit Button(ButtonType type = ButtonType::RoundedRect);

    std::string title() const;
    void setTitle(const std::string& title);
    // The title's font; one without a name is in the platform's own family.
    void setFont(const Font& font);

    // Platform use: the user pressed the button.
    void userPressed();
};

// A slider over a continuous range of 32-bit floats. setValue() keeps the value within the
// range; the value-change action fires for the user's moves only. A screen reader hears the
// user's moves at once and the program's at most once a second.
class Slider : public Control {
public:
    Slider();
    explicit Slider(const Rect& frame);

    float value() const { return m_value; }
    void setValue(float value);
    float minimumValue() const { return m_minimum; }
    void setMinimumValue(float minimum);
    float maximumValue() const { return m_maximum; }
    void setMaximumValue(float maximum);

    // Platform use: the user moved the thumb to `value`.
    void userMovedTo(float value);

private:
    void refresh();

    float m_value = 0.0f;
    float m_minimum = 0.0f;
    float m_maximum = 1.0f;
    bool m_userMoving = false;
};

class TextField;

class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;
    virtual bool textFieldShouldReturn(TextField* textField) = 0;
};

// A one-line text field. Its text-change action fires for the user's edits only, never for
// setText(), and a screen reader hears of setText() at most once a second. The return key asks
// the delegate.
class TextField : public Control {
public:
    TextField();
    explicit TextField(const Rect& frame);

    std::string text() const;
    void setText(const std::string& text);
    // The text's font; one without a name is in the platform's own family.
    void setFont(const Font& font);
    TextFieldDelegate* delegate() const { return m_delegate; }
    void setDelegate(TextFieldDelegate* delegate) { m_delegate = delegate; }

    // Ends editing: the text is selected as a whole, so that typing starts afresh, and the field
    // keeps the keyboard focus (a keyboard user stays where they were). `force` changes nothing.
    bool endEditing(bool force);

    // Platform use: the user pressed return; the user changed the text.
    void userPressedReturn();
    void userEditedText();

private:
    bool isEditing() const;

    TextFieldDelegate* m_delegate = nullptr;
    bool m_editing = false;

    friend class Probe; // the tests read, through it, what the program never asks
};

class NavigationBar : public View {
public:
    NavigationBar();
    std::string title() const { return m_title; }
    void setTitle(const std::string& title);

private:
    std::string m_title;
};

} // namespace platform
