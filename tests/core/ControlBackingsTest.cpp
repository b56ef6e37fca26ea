// The controls as the core keeps them, shown by backings of the test's own: what reaches a
// backing and comes back from it (texts, titles, fonts, the enabled state, the slider's thumb), a
// button's presses, a field's editing state, and how far the keys move a slider.

#include "MemoryHost.h"
#include "Probe.h"
#include "platform/Control.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

using platform::Button;
using platform::ControlEvent;
using platform::Label;
using platform::Slider;
using Key = platform::KeyEvent::Key;
using platform::TextField;

// A cast to a reference throws std::bad_cast when the backing is of another type, so a wrong
// pairing of control and backing fails the test instead of reading the wrong object.
template <class B> B& shownBy(const platform::View& view) { return dynamic_cast<B&>(view.backing()); }

// A target that counts the actions it is sent.
class Counter : public platform::Object {
public:
    // The action returned holds a pointer to this counter, which must therefore be alive whenever
    // a control sends it. Selectors other than "sent:" go to the base class and are not counted.
    platform::Action action(std::string_view selector) override
    {
        if (selector == "sent:")
            return [this](platform::Object*) { ++sent; };
        return Object::action(selector);
    }
    int sent = 0;
};

TEST(ControlBackings, ALabelsTextAndFontGoToItsBackingAndComeBack)
{
    Label label;
    auto& backing = shownBy<platform::MemoryLabelBacking>(label);
    label.setText("0.50000");
    label.setFont(platform::Font::fontWithNameSize("Courier", 12.0f));
    EXPECT_EQ(backing.shownText, "0.50000");
    EXPECT_EQ(backing.shownFont.name, "Courier");

    // What the backing holds, as an interface file may have set it there, is the label's.
    backing.shownText = "set by the file";
    // Nothing called setText() in between, so the answer can only come from the backing: a copy
    // kept in the label would still say 0.50000.
    EXPECT_EQ(label.text(), "set by the file");
    EXPECT_EQ(label.font().name, "Courier");
    EXPECT_FLOAT_EQ(label.font().size, 12.0f);
}

TEST(ControlBackings, AFieldIsToldOnlyOfANewText)
{
    TextField field;
    auto& backing = shownBy<platform::MemoryTextFieldBacking>(field);
    EXPECT_TRUE(backing.anyLength) << "the field takes a text of any length from the start";

    field.setText("1.5");
    // The field compares before it passes a text on, so the count of the program's texts stays at
    // 1.
    field.setText("1.5");
    EXPECT_EQ(backing.programTexts, 1) << "the same text again is no change for a reader to hear";
    EXPECT_EQ(field.text(), "1.5");

    backing.userTypes(field, "1.25");
    EXPECT_EQ(field.text(), "1.25") << "the user's text is the field's";
    // The program's last text was also 1.5, yet this one must go through: the comparison is with
    // what the field holds now, the user's 1.25, not with what the program set last.
    field.setText("1.5");
    EXPECT_EQ(backing.programTexts, 2);
    EXPECT_EQ(backing.shownText, "1.5");
}

TEST(ControlBackings, EditingLastsFromTheUsersEditToEndEditingWhileFocused)
{
    TextField field;
    auto& backing = shownBy<platform::MemoryTextFieldBacking>(field);
    Counter counter;
    field.addTarget(&counter, "sent:", ControlEvent::EditingChanged);
    // The focus is given before any edit, so the checks that follow show that focus alone does not
    // make a field edited.
    backing.focused = true;
    EXPECT_FALSE(platform::Probe::isEditing(field));

    field.setText("2");
    EXPECT_FALSE(platform::Probe::isEditing(field)) << "the program's text is no edit";
    EXPECT_EQ(counter.sent, 0);

    backing.userTypes(field, "2.5");
    EXPECT_TRUE(platform::Probe::isEditing(field));
    EXPECT_EQ(counter.sent, 1);
    // Only the focus is taken away; the user's edit still stands, so editing needs both at once.
    backing.focused = false;
    EXPECT_FALSE(platform::Probe::isEditing(field)) << "off the field it is not being edited";
    // The focus comes back so that endEditing() has something to end. It is still there
    // afterwards, so the false that follows must come from the edit being over, not from a lost
    // focus.
    backing.focused = true;

    EXPECT_TRUE(field.endEditing(false));
    EXPECT_FALSE(platform::Probe::isEditing(field));
    EXPECT_EQ(backing.selections, 1) << "the text is selected, so that typing starts afresh";
}

TEST(ControlBackings, ADisabledButtonIsShownSoAndIgnoresPresses)
{
    Button button;
    auto& backing = shownBy<platform::MemoryButtonBacking>(button);
    Counter counter;
    ASSERT_TRUE(button.addTarget(&counter, "sent:", ControlEvent::TouchUpInside));
    button.setTitle("Run");
    EXPECT_EQ(backing.shownTitle, "Run");
    EXPECT_EQ(button.title(), "Run");

    button.userPressed();
    EXPECT_EQ(counter.sent, 1);

    button.setEnabled(false);
    EXPECT_FALSE(button.isEnabled());
    EXPECT_FALSE(backing.shownEnabled);
    // The press is delivered straight to the button, past its backing, so it is the button itself
    // that must ignore it; the count stays at 1.
    button.userPressed();
    EXPECT_EQ(counter.sent, 1);

    button.setEnabled(true);
    EXPECT_TRUE(backing.shownEnabled);
    button.userPressed();
    EXPECT_EQ(counter.sent, 2);
}

TEST(ControlBackings, TheSliderShowsEachValueAndWhetherTheUserMovedIt)
{
    Slider slider;
    auto& backing = shownBy<platform::MemorySliderBacking>(slider);
    ASSERT_FALSE(backing.shown.empty()) << "the thumb is shown from the start";
    // The maximum is raised first so that 3 lies within the range when it is set.
    slider.setMaximumValue(4.0f);
    slider.setValue(3.0f);
    ASSERT_FALSE(backing.shown.empty());
    EXPECT_FLOAT_EQ(backing.shown.back().value, 3.0f);
    EXPECT_FLOAT_EQ(backing.shown.back().maximum, 4.0f);
    // The mark tells the backing who moved the thumb: setValue() leaves it false, userMovedTo()
    // sets it.
    EXPECT_FALSE(backing.shown.back().byUser);

    // With the maximum at 4, a move to 9 ends at 4, both on the thumb and in the slider's value.
    slider.userMovedTo(9.0f);
    EXPECT_FLOAT_EQ(backing.shown.back().value, 4.0f) << "within the range";
    EXPECT_TRUE(backing.shown.back().byUser);
    EXPECT_FLOAT_EQ(slider.value(), 4.0f);
}

// An arrow moves the thumb by a hundredth of the range, Page Up and Page Down by a tenth, Home and
// End to the limits; never beyond them.
TEST(ControlBackings, TheKeysMoveTheSliderByItsSteps)
{
    // Steps are taken from the range, not from the value: from -10 to 10 is 20, so Up adds 0.2 and
    // Page Down takes off 2. A step past a limit stops there: 0.995 + 0.01 would be 1.005 and
    // becomes 1.
    const struct {
        const char* name;
        float minimum, maximum, value;
        Key key;
        float expected;
    } cases[] = {
        {"upAHundredth", 0.0f, 1.0f, 0.5f, Key::Up, 0.51f},
        {"rightAsUp", 0.0f, 1.0f, 0.5f, Key::Right, 0.51f},
        {"leftAsDown", 0.0f, 1.0f, 0.5f, Key::Left, 0.49f},
        {"downAHundredth", 0.0f, 1.0f, 0.5f, Key::Down, 0.49f},
        {"pageUpATenth", 0.0f, 1.0f, 0.5f, Key::PageUp, 0.6f},
        {"pageDownATenth", 0.0f, 1.0f, 0.5f, Key::PageDown, 0.4f},
        {"homeToTheMinimum", 0.0f, 1.0f, 0.75f, Key::Home, 0.0f},
        {"endToTheMaximum", 0.0f, 1.0f, 0.25f, Key::End, 1.0f},
        {"ofAWiderRange", -10.0f, 10.0f, 0.0f, Key::Up, 0.2f},
        {"pageOfAWiderRange", -10.0f, 10.0f, 0.0f, Key::PageDown, -2.0f},
        {"homeOfAWiderRange", -10.0f, 10.0f, 3.0f, Key::Home, -10.0f},
        {"upStopsAtTheMaximum", 0.0f, 1.0f, 0.995f, Key::Up, 1.0f},
        {"pageDownStopsAtTheMinimum", 0.0f, 1.0f, 0.05f, Key::PageDown, 0.0f},
        {"anEmptyRangeStays", 2.0f, 2.0f, 2.0f, Key::End, 2.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Slider slider;
        Counter counter;
        // The target is added before the range and value are set, so the count also shows that the
        // program's own changes send no action.
        slider.addTarget(&counter, "sent:", ControlEvent::ValueChanged);
        slider.setMinimumValue(c.minimum);
        slider.setMaximumValue(c.maximum);
        slider.setValue(c.value);

        EXPECT_TRUE(platform::moveSliderByKey(slider, c.key));

        EXPECT_FLOAT_EQ(slider.value(), c.expected);
        // The empty range counts as well: End leaves the value at 2, and the action is still sent
        // once.
        EXPECT_EQ(counter.sent, 1) << "a key's move is the user's";
        EXPECT_TRUE(shownBy<platform::MemorySliderBacking>(slider).shown.back().byUser);
    }
}

TEST(ControlBackings, ADisabledSliderStaysWhereItIs)
{
    Slider slider;
    slider.setValue(0.5f);
    slider.setEnabled(false);
    EXPECT_FALSE(shownBy<platform::MemorySliderBacking>(slider).shownEnabled);
    // The result says whether the key belongs to a slider, not whether the thumb moved, so a
    // disabled slider answers true and keeps 0.5.
    EXPECT_TRUE(platform::moveSliderByKey(slider, Key::PageUp)) << "the key is still the slider's";
    EXPECT_FLOAT_EQ(slider.value(), 0.5f);
}

TEST(ControlBackings, OtherKeysAreNotTheSlidersAndLeaveItBe)
{
    Slider slider;
    slider.setValue(0.5f);
    // The count is taken after the value is set, so that the last check catches even a showing of
    // the same value again.
    const size_t shown = shownBy<platform::MemorySliderBacking>(slider).shown.size();
    for (const Key key : {Key::Return, Key::Space, Key::Tab, Key::Escape, Key::Character, Key::Other}) {
        // False tells the caller that the key was not used, which leaves Tab, Return or Escape
        // free for another use.
        EXPECT_FALSE(platform::moveSliderByKey(slider, key));
        EXPECT_FLOAT_EQ(slider.value(), 0.5f);
    }
    EXPECT_EQ(shownBy<platform::MemorySliderBacking>(slider).shown.size(), shown);
}

TEST(ControlBackings, ANavigationBarShowsItsTitle)
{
    platform::NavigationBar bar;
    bar.setTitle("Values");
    EXPECT_EQ(bar.title(), "Values");
    // The title is checked on both sides, since a bar that merely remembered it would pass the
    // check of title() and show nothing.
    EXPECT_EQ(shownBy<platform::MemoryNavigationBarBacking>(bar).shownTitle, "Values");
}

} // namespace
