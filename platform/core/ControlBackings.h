#pragma once

// What shows a control: the backend's side of each, beside the control's ViewBacking (a backend's
// backing of a label is both). The control keeps what is its own alike on every backend (its
// targets and enabled state, a slider's value and range, whether a field is being edited) and
// asks its backing to show it; a backing keeps what the backend's control itself holds (a label's
// text and font, a field's text as the user types it). Only the platform includes this.

#include "platform/Control.h"

#include <memory>
#include <string>

namespace platform {

class ViewBacking;

class LabelBacking {
public:
    virtual ~LabelBacking() = default;
    virtual std::string text() const = 0;
    virtual void setText(const std::string& text) = 0;
    virtual Font font() const = 0;
    virtual void setFont(const Font& font) = 0;
};

// Enabled or not, a button is shown by the backing's ViewBacking::setEnabled: a disabled one keeps
// the keyboard focus. Its presses come back through Button::userPressed().
class ButtonBacking {
public:
    virtual ~ButtonBacking() = default;
    virtual std::string title() const = 0;
    virtual void setTitle(const std::string& title) = 0;
    // One without a name is in the platform's own family.
    virtual void setFont(const Font& font) = 0;
};

// The user's moves come back through Slider::userMovedTo().
class SliderBacking {
public:
    virtual ~SliderBacking() = default;
    // Shows the thumb at `value` between `minimum` and `maximum`. `byUser`: the user moved it (a
    // screen reader hears it at once); otherwise the program did, which a reader on the slider
    // hears at most once a second.
    virtual void showValue(float value, float minimum, float maximum, bool byUser) = 0;
};

// The user's edits and return key come back through TextField::userEditedText() and
// userPressedReturn().
class TextFieldBacking {
public:
    virtual ~TextFieldBacking() = default;
    // The latest text, the user's or the program's, though a reader may not have heard it yet.
    virtual std::string text() const = 0;
    // The program's text, a new one: a reader in the field hears of it at most once a second.
    virtual void setText(const std::string& text) = 0;
    // One without a name is in the platform's own family.
    virtual void setFont(const Font& font) = 0;
    virtual void selectAll() = 0;
    virtual bool hasFocus() const = 0;
    // Called once, when the field is whole: from then on it takes a text of any length, pasted or
    // set. (A backend's control may tell a screen reader of that, and so of the field.)
    virtual void takeAnyLength() { }
};

class NavigationBarBacking {
public:
    virtual ~NavigationBarBacking() = default;
    virtual void showTitle(const std::string& title) = 0;
};

// Each backend's backings, made for the control (the returned backing is also the control's own
// kind of backing above).
std::unique_ptr<ViewBacking> makeLabelBacking(Label& label);
std::unique_ptr<ViewBacking> makeButtonBacking(Button& button, ButtonType type);
std::unique_ptr<ViewBacking> makeSliderBacking(Slider& slider);
std::unique_ptr<ViewBacking> makeTextFieldBacking(TextField& field);
std::unique_ptr<ViewBacking> makeNavigationBarBacking(NavigationBar& bar);

// How far a key moves a slider, as a share of its range (negative: towards the minimum): an arrow
// a hundredth (Right and Up up, Left and Down down), Page Up and Page Down a tenth, Home and End
// the whole range twice over, which takes the thumb to the limit from anywhere; any other key 0.
float sliderKeyStep(KeyEvent::Key key);

// The user pressed `key` on `slider`: an enabled slider moves by the key's step, as the user's move
// (Slider::userMovedTo), within its range. Whether the key is one of the slider's.
bool moveSliderByKey(Slider& slider, KeyEvent::Key key);

} // namespace platform
