/*
 * Checks how the constant C travels between the text field, the slider and the graph. An edit of
 * the field is read as a number and goes, clamped to the slider's range, to the slider and the
 * graph, while the text stays as typed. A move of the slider is written to the field with five
 * decimals, and the graph takes the number read back from that text. Values set from code start
 * neither path, so the tests send key events, drag the slider or send the control event
 * themselves. The last two tests build their own application, one to change the range and one to
 * stop before viewDidLoad.
 */
#include "AppFixture.h"
#include "Probe.h"
#include "ResourceEdits.h"

#include "platform/Strings.h"
#include "platform/qt/WidgetBacking_p.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QSlider>
#include <QtTest>

#include <gtest/gtest.h>

#include <string>

namespace {

// The main screen as launched from the shipped interface files: the slider runs from -2 to 2
// and starts at 1, the field starts with "1.00000".
class ConstantInput : public AppFixture {
protected:
    // A failed launch is fatal here, so googletest skips the test body, which would otherwise use
    // a controller that is not there.
    void SetUp() override
    {
        AppFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(launch());
    }

    // The cast gives null when the widget behind the control is of another class, which is why
    // tests assert on it before sending keys.
    QLineEdit* field() const { return qobject_cast<QLineEdit*>(platform::widgetOf(*vc->valueField)); }
    QSlider* sliderWidget() const { return qobject_cast<QSlider*>(platform::widgetOf(*vc->slider)); }

    // Selects the field's text and types over it, key by key; an empty text deletes it.
    void typeKeys(const std::string& text)
    {
        // Selecting everything first makes the next key replace the old text. The empty case needs
        // Backspace, since typing no characters would send no key and so change nothing. Longer
        // texts pass through their beginnings: "100" is handled as "1", "10" and "100".
        QTest::keyClick(field(), Qt::Key_A, Qt::ControlModifier);
        if (text.empty())
            QTest::keyClick(field(), Qt::Key_Backspace);
        else
            QTest::keyClicks(field(), QString::fromStdString(text));
    }

    // The constant the graph holds now, after any clamping, which may differ from the number in
    // the field.
    float graphConstant() const { return vc->graphingView->formulaConstant(); }
};

TEST_F(ConstantInput, LaunchDrawsTheConstantOfTheFieldsText)
{
    ASSERT_NE(field(), nullptr);
    EXPECT_EQ(vc->valueField->text(), "1.00000");
    EXPECT_EQ(vc->slider->minimumValue(), -2.0f);
    EXPECT_EQ(vc->slider->maximumValue(), 2.0f);
    EXPECT_EQ(vc->slider->value(), 1.0f);

    // Exact equality is right here, because both sides are the same text read as a float and
    // 1.00000 lies inside the range.
    EXPECT_EQ(graphConstant(), platform::floatValue(vc->valueField->text()));
    // Comparing the drawn path point by point shows that the curve itself was set at launch, and
    // not just the constant.
    const auto& drawn = platform::Probe::path(*vc->graphingView->shapeLayer()).elements();
    const auto expected = GraphingView::curvePath(1.0f, vc->graphingView->bounds()).elements();
    ASSERT_EQ(drawn.size(), expected.size());
    for (size_t i = 0; i < drawn.size(); ++i)
        EXPECT_EQ(drawn[i].point, expected[i].point) << "point " << i;
}

TEST_F(ConstantInput, TypingMovesTheSliderAndClampsTheGraphOnly)
{
    const struct {
        const char* name;
        std::string typed;
        float graph;
        float slider;
    } rows[] = {
        {"inside the range", "0.75", 0.75f, 0.75f},
        {"beyond the maximum", "100", 2.0f, 2.0f},
        {"below the minimum", "-3", -2.0f, -2.0f},
        {"empty", "", 0.0f, 0.0f},
        {"letters", "abc", 0.0f, 0.0f},
        {"number then letters", "1.5x", 1.5f, 1.5f},
        {"the maximum itself", "2", 2.0f, 2.0f},
        {"the minimum itself", "-2", -2.0f, -2.0f},
        {"leading spaces", "  -1.25", -1.25f, -1.25f},
    };
    ASSERT_NE(field(), nullptr);
    // The rows run on one controller, each replacing the text of the one before. Text with no
    // number reads as 0, which lies within -2 to 2 and so is not clamped, and "1.5x" reads as far
    // as the number goes. For "100" the field keeps 100 while slider and graph stop at 2. The
    // expected values are exact in binary, so they can be compared without a tolerance.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        typeKeys(row.typed);
        EXPECT_EQ(vc->valueField->text(), row.typed) << "the text stays as typed";
        EXPECT_EQ(graphConstant(), row.graph);
        EXPECT_EQ(vc->slider->value(), row.slider);
    }
}

// A paste of any length is taken whole, as typing is, and read as C; so is a long text set by code.
TEST_F(ConstantInput, APasteOfFortyThousandCharactersIsTakenWhole)
{
    // A QLineEdit holds 32767 characters by default, so 40000 would be cut unless the field raises
    // that limit. The trailing zeros leave the value at -1.25 even in a shortened text, so the
    // length has to be checked as well as the number.
    const std::string pasted = "-1.25" + std::string(39995, '0');
    ASSERT_EQ(pasted.size(), 40000u);
    ASSERT_NE(field(), nullptr);
    QGuiApplication::clipboard()->setText(QString::fromStdString(pasted));
    QTest::keyClick(field(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field(), Qt::Key_V, Qt::ControlModifier);

    EXPECT_EQ(vc->valueField->text().size(), pasted.size());
    // Compared inside EXPECT_TRUE so that a failure does not print both 40000-character texts.
    EXPECT_TRUE(vc->valueField->text() == pasted) << "the text as pasted";
    EXPECT_EQ(vc->slider->value(), -1.25f);
    EXPECT_EQ(graphConstant(), -1.25f);

    // 3 characters and 99997 spaces make 100000. Only the text is checked, since setting it from
    // code does not move the slider or the graph.
    const std::string longer = "0.5" + std::string(99997, ' ');
    vc->valueField->setText(longer);
    EXPECT_EQ(vc->valueField->text().size(), longer.size());
    EXPECT_TRUE(vc->valueField->text() == longer) << "the text as set";
}

TEST_F(ConstantInput, MovingTheSliderWritesFiveDecimalsThatTheGraphReadsBack)
{
    const struct {
        const char* name;
        float moved;
        const char* text;
    } rows[] = {
        {"rounds at the fifth decimal", 0.1234568f, "0.12346"},
        {"negative", -0.5f, "-0.50000"},
        {"negative rounding to zero keeps its sign", -0.000001f, "-0.00000"},
        {"the minimum", -2.0f, "-2.00000"},
        {"rounds up to the maximum", 1.999996f, "2.00000"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        dragSliderTo(row.moved);
        // Rounding happens only on the way to the text. For 1.999996 the field reads "2.00000" and
        // the graph gets 2, while the slider stays at 1.999996.
        EXPECT_EQ(vc->valueField->text(), row.text);
        EXPECT_EQ(vc->slider->value(), row.moved) << "the slider keeps its own value";
        EXPECT_EQ(graphConstant(), platform::floatValue(row.text));
    }
    // The graph gets the value read back from the text, not the slider's float.
    dragSliderTo(0.1234568f);
    // The text "0.12346" differs from the slider's value by about 0.000003, far more than float
    // spacing at that size, so the two cannot compare equal by accident.
    EXPECT_NE(graphConstant(), 0.1234568f);
}

TEST_F(ConstantInput, SliderKeysWriteTheFieldAndTheGraph)
{
    // The thumb moves in 10000 steps over the range; the arrow key moves it by 100 of them.
    const struct {
        Qt::Key key;
        const char* text;
    } rows[] = {{Qt::Key_Right, "1.04000"}, {Qt::Key_End, "2.00000"}, {Qt::Key_Home, "-2.00000"}};
    ASSERT_NE(sliderWidget(), nullptr);
    // One step is 4 / 10000 = 0.0004, so the arrow key adds 100 * 0.0004 = 0.04 to the starting 1.
    // End and Home go to the limits, whatever the row before left behind.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        QTest::keyClick(sliderWidget(), row.key);
        EXPECT_EQ(vc->valueField->text(), row.text);
        EXPECT_EQ(graphConstant(), platform::floatValue(row.text));
    }
}

TEST_F(ConstantInput, ReturnEndsEditingAndChangesNothingElse)
{
    typeKeys("0.5");
    // Key events sent by QTest reach the field without focus, but editing needs it. The window is
    // activated first and the events are processed so that the focus change arrives before the
    // check.
    field()->activateWindow();
    field()->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(platform::Probe::isEditing(*vc->valueField)) << "the field must have the focus to begin with";
    // Copied by value, so it still holds the old points if Return were to replace the path.
    const auto pathBefore = platform::Probe::path(*vc->graphingView->shapeLayer()).elements();

    QTest::keyClick(field(), Qt::Key_Return);

    EXPECT_FALSE(platform::Probe::isEditing(*vc->valueField));
    EXPECT_TRUE(field()->hasFocus()) << "a keyboard user stays on the field";
    EXPECT_EQ(field()->selectedText(), "0.5") << "typing starts afresh";
    EXPECT_EQ(vc->valueField->text(), "0.5");
    EXPECT_EQ(vc->slider->value(), 0.5f);
    EXPECT_EQ(graphConstant(), 0.5f);
    const auto& pathAfter = platform::Probe::path(*vc->graphingView->shapeLayer()).elements();
    ASSERT_EQ(pathAfter.size(), pathBefore.size());
    for (size_t i = 0; i < pathAfter.size(); ++i)
        EXPECT_EQ(pathAfter[i].point, pathBefore[i].point);
    // The delegate method is also called directly, since its return value cannot be seen from the
    // key press.
    EXPECT_TRUE(vc->textFieldShouldReturn(vc->valueField));
}

TEST_F(ConstantInput, WritesFromCodeSendNoActions)
{
    // The two new values differ from each other and from the graph's 1, so a write that leaked
    // from one control to another would show.
    vc->valueField->setText("-1.5");
    vc->slider->setValue(0.25f);

    EXPECT_EQ(vc->slider->value(), 0.25f) << "the field's new text did not move the slider";
    EXPECT_EQ(vc->valueField->text(), "-1.5") << "the slider's new value did not rewrite the text";
    EXPECT_EQ(graphConstant(), 1.0f) << "no refresh ran";
}

// With the range 1 to 10, the slider at 5 and the text "12": the first curve comes from the text
// alone, clamped, and the slider stays where the file put it.
TEST(ConstantInputRange, FirstCurveFromTheTextAndEmptyTextClampsToTheMinimum)
{
    ScratchResources scratch;
    const std::string file = "ViewController.ui";
    ASSERT_TRUE(replaceInResource(scratch, file, "<string>-2</string>", "<string>1</string>"));
    ASSERT_TRUE(replaceInResource(scratch, file, "<string>2</string>", "<string>10</string>"));
    // Matched together with its property name, because after the first edit the minimum also reads
    // <string>1</string>.
    ASSERT_TRUE(replaceInResource(scratch, file, "name=\"initialValue\" stdset=\"0\"><string>1</string>",
        "name=\"initialValue\" stdset=\"0\"><string>5</string>"));
    ASSERT_TRUE(replaceInResource(scratch, file, "<string>1.00000</string>", "<string>12</string>"));

    auto runLoop = platform::RunLoop::manual();
    const platform::ClassRegistry classes = applicationClasses();
    platform::Application app(*runLoop, classes, scratch.path());
    const auto error = app.launch();
    ASSERT_FALSE(error) << *error;
    ViewController* vc = dynamic_cast<AppDelegate&>(*app.delegate()).viewController;

    // The text's 12 is clamped to the maximum of 10. Had the first curve come from the slider, the
    // constant would be 5.
    EXPECT_EQ(vc->graphingView->formulaConstant(), 10.0f);
    EXPECT_EQ(vc->slider->value(), 5.0f);
    EXPECT_EQ(vc->valueField->text(), "12");

    auto* field = qobject_cast<QLineEdit*>(platform::widgetOf(*vc->valueField));
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Backspace);

    // Empty text reads as 0, which is below this range, so graph and slider go to the minimum of
    // 1. This time the slider does move, because the change came from the user's keys.
    EXPECT_EQ(vc->valueField->text(), "");
    EXPECT_EQ(vc->graphingView->formulaConstant(), 1.0f);
    EXPECT_EQ(vc->slider->value(), 1.0f);
}

// A controller whose view file is loaded but whose viewDidLoad has not run yet: the guard is down.
TEST(ConstantInputGuard, ChangesBeforeViewDidLoadAreIgnored)
{
    auto runLoop = platform::RunLoop::manual();
    const platform::ClassRegistry classes = applicationClasses();
    platform::Application app(*runLoop, classes, resourceDirectory());
    // Created by name and loaded by hand rather than through launch, so that the test decides when
    // viewDidLoad runs. The application is set before the interface file is loaded.
    std::unique_ptr<platform::Object> object = classes.create("ViewController");
    auto* vc = dynamic_cast<ViewController*>(object.get());
    ASSERT_NE(vc, nullptr);
    vc->setApplication(&app);
    const auto file = platform::InterfaceFile::load(app, vc->nibName(), *vc);

    // The slider takes the new value itself, but the controller does not pass it on, so the field
    // keeps the text from the file.
    vc->slider->userMovedTo(0.5f);
    EXPECT_EQ(vc->valueField->text(), "1.00000");
    vc->valueField->setText("1.5");
    // Setting the text sends no action, so the event of a user's edit is sent explicitly. The
    // slider staying at 0.5 shows that the controller ignored it.
    vc->valueField->sendActionsForControlEvents(platform::ControlEvent::EditingChanged);
    EXPECT_EQ(vc->slider->value(), 0.5f);
    EXPECT_EQ(vc->graphingView->formulaConstant(), 0.0f);
    EXPECT_TRUE(platform::Probe::path(*vc->graphingView->shapeLayer()).isEmpty()) << "no curve yet";

    // Loading draws the first curve from the text, 1.5, and not from the slider, which stands at
    // 0.5. From here on changes are handled, so the next move reaches the field.
    vc->viewDidLoad();
    EXPECT_EQ(vc->graphingView->formulaConstant(), 1.5f);
    vc->slider->userMovedTo(0.25f);
    EXPECT_EQ(vc->valueField->text(), "0.25000") << "handled once the view has loaded";
}

} // namespace
