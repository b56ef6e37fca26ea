// Connections the interface files leave out. The launch goes on and says one line on stderr for
// each; a message to what is not there does nothing, and the rest of the program works. Only the
// application's delegate and the delegate's window and controller cannot be done without: with
// one of them missing nothing could be shown, and the launch stops (InterfaceFileTest.cpp).

#include "AppFixture.h"
#include "Probe.h"
#include "ReportedErrors.h"
#include "ResourceEdits.h"
#include "platform/Window.h"
#include "platform/core/Dispatch.h"
#include "platform/qt/FlipTransition_p.h"
#include "platform/qt/WidgetBacking_p.h"
#include "platform/qt/Screen_p.h"

#include <QApplication>
#include <QLineEdit>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string controllerFile = "ViewController.ui";

// A view of the running program by the name its interface file gives it, found through the widget
// that shows it: the controller's outlet may be the very connection that is missing.
template <class T> T* viewNamed(const char* name)
{
    // allWidgets also lists hidden widgets and widgets without a parent, so a panel or info screen
    // that no window holds yet is still found. A widget that has the name but no backing, or whose
    // view is not a T, is passed over and the search goes on. The list covers the whole process,
    // so only one launched program should be alive while this is called.
    for (QWidget* widget : QApplication::allWidgets())
        if (widget->objectName() == QLatin1String(name))
            if (const platform::WidgetBacking* backing = platform::WidgetBacking::fromWidget(widget))
                if (auto* view = dynamic_cast<T*>(&backing->view()))
                    return view;
    // Null means that no widget has the name together with a view of type T. The callers differ in
    // how they take it: press() skips it, typeText() fails the test, and fieldText() and most of
    // the rows below dereference the result directly.
    return nullptr;
}

// Sends the button's touch-up event to the view found by name, so it works in the rows where the
// controller's outlet to that button is cut. A name that is not found is passed over silently, so
// a misspelt one shows up only in the caller's expectations.
void press(const char* button)
{
    if (auto* b = viewNamed<platform::Button>(button))
        b->sendActionsForControlEvents(platform::ControlEvent::TouchUpInside);
}

void typeText(const std::string& text)
{
    // The ASSERT leaves only this helper, not the test that called it. That is why useEverything()
    // looks for the field before it types.
    auto* field = viewNamed<platform::TextField>("valueField");
    ASSERT_NE(field, nullptr);
    // The text goes in first and the edit is announced after it, so whatever handles the edit
    // reads the new text.
    field->setText(text);
    field->userEditedText();
}

// Needs a launched program whose file made the field; the controller's outlet to it may be cut.
std::string fieldText() { return viewNamed<platform::TextField>("valueField")->text(); }

// The lines the program said that start as its own do.
std::vector<std::string> saidLines(const std::string& stderrText)
{
    std::vector<std::string> lines;
    std::istringstream in(stderrText);
    // rfind with position 0 can match only at the start of the line, so this is a prefix test:
    // "sweepgraph: warning: ..." is kept, while a line Qt writes, or one that has the word further
    // in, is dropped.
    for (std::string line; std::getline(in, line);)
        if (line.rfind("sweepgraph:", 0) == 0)
            lines.push_back(line);
    return lines;
}

// The launched program with the steps the rows share. They find views by name rather than through
// the controller's outlets, and let time pass by advancing the run loop.
class Launched : public LaunchedApp {
public:
    // Every control of every screen once, as a user would: the field, Return, the slider, Run and
    // Stop with their locks, the values panel and Done, the info screen and Back.
    void useEverything()
    {
        // Each gap runs this, so the field and the slider are looked up before use and press()
        // tolerates a button that is not found.
        if (viewNamed<platform::TextField>("valueField")) {
            typeText("0.5");
            viewNamed<platform::TextField>("valueField")->userPressedReturn();
        }
        if (auto* slider = viewNamed<platform::Slider>("slider"))
            slider->userMovedTo(-0.5f);
        press("stopWatch");
        runLoop->advance(6.5);
        press("stopWatch2");
        runLoop->advance(8.5);
        press("tableButton");
        runLoop->advance(1.0);
        press("doneButton");
        runLoop->advance(1.0);
        press("infoButton");
        // A tenth of a second more than the flip takes, so the info screen has finished turning
        // before Back is pressed, and the main screen has finished before the caller goes on.
        runLoop->advance(platform::FlipTransition::duration + 0.1);
        press("backButton");
        runLoop->advance(platform::FlipTransition::duration + 0.1);
    }

    // Run, and whether the sweep moves the field's text.
    bool runSweeps()
    {
        // Compares the field's text before Run and one second after it, so it says nothing useful
        // where the controller cannot reach the field. It does not press Stop: after a true result
        // the sweep is still running.
        const std::string before = fieldText();
        press("stopWatch");
        runLoop->advance(1.0);
        return fieldText() != before;
    }

    // Whether the values panel has come up over the main screen.
    static bool panelIsUp()
    {
        const auto* panel = viewNamed<platform::View>("tabularDataView");
        // Being attached is not enough: the top edge must be exactly at 0, so a panel still
        // sliding counts as not up.
        return panel && panel->superview() && panel->frame().minY() == 0.0f;
    }
};

// One row of the table: an edit to one interface file, the warning it must cause and the behaviour
// to expect. launchWith() carries it out.
struct Gap {
    const char* name;
    std::string file;
    // Has to match the shipped file's text, line breaks and indentation included, because
    // launchWith() asserts that the replacement was made.
    std::string from; // what the edit takes out of the shipped file
    // Empty where the text is simply cut out; otherwise what must stay, such as the empty string
    // element in the info screen's row.
    std::string to;
    // Only a fragment: launchWith() looks for it anywhere in the line and checks the line's
    // opening and the file's path separately.
    std::string said; // what the one line on stderr names
    // The program with the gap: what the missing connection takes away, and what still works.
    std::function<void(Launched&)> check;
};

// The rows do not depend on their order, since each is launched in a program of its own. A check
// may count on the state right after launch: C is 1, the field reads "1.00000" and nothing is
// running.
std::vector<Gap> gaps()
{
    using platform::Button;
    using platform::Label;
    using platform::View;
    return {
        {"no outlet to the graph", controllerFile, "graphingView=graphingView;", "", "outlet 'graphingView'",
            [](Launched& l) {
                // Slider to field and field to slider are tried separately, as neither needs the
                // graph. 0.25 and -1.5 are exact in a float, so they can be compared for equality.
                l.dragSliderTo(0.25f);
                EXPECT_EQ(fieldText(), "0.25000");
                typeText("-1.5");
                EXPECT_EQ(viewNamed<platform::Slider>("slider")->value(), -1.5f);
                EXPECT_TRUE(l.runSweeps());
            }},
        {"no outlet to the field", controllerFile, "valueField=valueField;", "", "outlet 'valueField'",
            [](Launched& l) {
                // C read from a field that is not there is 0, and the sweep steps down from it.
                l.dragSliderTo(0.25f);
                EXPECT_EQ(fieldText(), "1.00000") << "the field the file made is left alone";
                // The slider was dragged to 0.25, yet the graph gets 0: its constant comes by way
                // of the field, which reads as 0 here.
                EXPECT_EQ(l.vc->graphingView->formulaConstant(), 0.0f);
                press("stopWatch");
                l.runLoop->advance(0.1);
                // The slider is looked at instead of calling runSweeps(), because the field's
                // text, which runSweeps() compares, no longer follows the sweep.
                EXPECT_EQ(l.vc->slider->value(), -0.005f);
                EXPECT_TRUE(l.vc->stopWatchStateOn);
            }},
        {"no outlet to the slider", controllerFile, "slider=slider;", "", "outlet 'slider'",
            [](Launched& l) {
                // The limits of a slider that is not there are 0 and 0.
                typeText("1.5");
                // The typed 1.5 is held within the slider's limits; between 0 and 0 that leaves 0.
                EXPECT_EQ(l.vc->graphingView->formulaConstant(), 0.0f);
                EXPECT_TRUE(l.runSweeps());
            }},
        {"no outlet to the formula's label", controllerFile, "resultLabel=resultLabel;", "",
            "outlet 'resultLabel'",
            [](Launched& l) {
                typeText("-1.5");
                EXPECT_EQ(l.vc->graphingView->formulaConstant(), -1.5f);
                EXPECT_TRUE(l.runSweeps());
            }},
        {"no outlet to Run", controllerFile, "stopWatch=stopWatch;", "", "outlet 'stopWatch'",
            [](Launched& l) {
                EXPECT_TRUE(l.runSweeps()) << "the button the file made still sends its action";
                EXPECT_FALSE(viewNamed<Button>("stopWatch")->isHidden()) << "nothing hides it";
                EXPECT_FALSE(viewNamed<Button>("stopWatch2")->isHidden());
                // With the second runSweeps() has already spent, Stop is pressed 7 seconds after
                // Run; useEverything() waits 6.5 for the same press.
                l.runLoop->advance(6.0);
                press("stopWatch2");
                EXPECT_FALSE(l.vc->stopWatchStateOn);
            }},
        {"no outlet to Stop", controllerFile, "stopWatch2=stopWatch2;", "", "outlet 'stopWatch2'",
            [](Launched& l) {
                EXPECT_TRUE(l.runSweeps());
                // Run is hidden through its own outlet, which is intact, so during this sweep
                // neither button shows.
                EXPECT_TRUE(viewNamed<Button>("stopWatch")->isHidden());
                EXPECT_TRUE(viewNamed<Button>("stopWatch2")->isHidden()) << "nothing shows it";
            }},
        {"no outlet to the green label", controllerFile, "labelgreen=labelgreen;", "", "outlet 'labelgreen'",
            [](Launched& l) {
                EXPECT_TRUE(l.runSweeps());
                // Starting a run shows the green label and hides the red one, each through its own
                // outlet. This row and the next cut one of them and check that the other half
                // still happens.
                EXPECT_TRUE(viewNamed<Label>("labelgreen")->isHidden()) << "nothing shows it";
                EXPECT_TRUE(viewNamed<Label>("labelred")->isHidden());
            }},
        {"no outlet to the red label", controllerFile, "labelred=labelred;", "", "outlet 'labelred'",
            [](Launched& l) {
                EXPECT_TRUE(l.runSweeps());
                EXPECT_FALSE(viewNamed<Label>("labelgreen")->isHidden());
                EXPECT_FALSE(viewNamed<Label>("labelred")->isHidden()) << "nothing hides it";
            }},
        {"no outlet to the values panel", controllerFile, "tabularDataView=tabularDataView;", "",
            "outlet 'tabularDataView'",
            [](Launched& l) {
                press("tableButton");
                l.runLoop->advance(1.0);
                // The file still makes the panel, so it is found by name, but it has no superview
                // because nothing put it on the screen.
                EXPECT_EQ(viewNamed<View>("tabularDataView")->superview(), nullptr) << "nothing opens";
                EXPECT_TRUE(l.runSweeps());
            }},
        {"no outlet to the values table", controllerFile, "tabularDataTableView=tabularDataTableView;", "",
            "outlet 'tabularDataTableView'",
            [](Launched& l) {
                press("tableButton");
                l.runLoop->advance(1.0);
                EXPECT_TRUE(Launched::panelIsUp());
            }},
        {"no outlet to the panel's bar", controllerFile, "tabularNavigationBar=tabularNavigationBar;", "",
            "outlet 'tabularNavigationBar'",
            [](Launched& l) {
                press("tableButton");
                l.runLoop->advance(1.0);
                EXPECT_TRUE(Launched::panelIsUp());
                // The rows come through the table's data source, which does not depend on the bar;
                // compare the last row of this table, where the source is cut and the count is 0.
                EXPECT_GT(viewNamed<platform::TableView>("tabularDataTableView")->numberOfRows(), 0);
            }},
        {"no outlet to the backdrop", controllerFile, "; mover=mover", "", "outlet 'mover'",
            [](Launched& l) {
                // Kept as a copy, to compare with the frame after ten seconds of sweep: one in
                // runSweeps() and nine more.
                const platform::Rect before = viewNamed<View>("mover")->frame();
                EXPECT_TRUE(l.runSweeps());
                l.runLoop->advance(9.0);
                EXPECT_EQ(viewNamed<View>("mover")->frame(), before) << "nothing slides it";
                // The red label is hidden by a run, so this shows that the rest of the sweep went
                // on without the backdrop.
                EXPECT_TRUE(l.vc->labelred->isHidden());
            }},
        {"no outlet to the main screen's view", controllerFile, "view=mainView; ", "", "outlet 'view'",
            [](Launched& l) {
                const auto* window = dynamic_cast<AppDelegate&>(*l.app->delegate()).window;
                EXPECT_TRUE(window->subviews().empty()) << "the window stays empty";
                EXPECT_EQ(platform::Probe::keyWindow(*l.app), window);
                EXPECT_EQ(l.vc->graphingView->formulaConstant(), 1.0f) << "viewDidLoad ran all the same";
                // Asked for again, the view is still not there: the file is not loaded afresh.
                const platform::Slider* slider = l.vc->slider;
                EXPECT_EQ(l.vc->view(), nullptr);
                EXPECT_EQ(l.vc->slider, slider);
            }},
        {"no outlet to the info screen's view", "info.ui", "<string>view=infoView</string>",
            "<string></string>", "outlet 'view'",
            [](Launched& l) {
                press("infoButton");
                l.runLoop->advance(platform::FlipTransition::duration + 0.1);
                EXPECT_EQ(viewNamed<View>("infoView")->superview(), nullptr) << "nothing turns over";
                EXPECT_TRUE(l.runSweeps());
            }},
        {"Run without its action", controllerFile,
            "<property name=\"target\" stdset=\"0\"><string>owner</string></property>\n"
            "    <property name=\"action\" "
            "stdset=\"0\"><string>stopWatchButtonWasPressed:</string></property>\n",
            "", "button 'stopWatch' has no action",
            [](Launched& l) {
                // Three rows cut Run's connection: target and action together, the action alone,
                // and the target alone. Pressing Run does nothing in each of them; what differs is
                // the line on stderr.
                EXPECT_FALSE(l.runSweeps());
                EXPECT_FALSE(l.vc->stopWatchStateOn);
                press("tableButton");
                l.runLoop->advance(1.0);
                EXPECT_TRUE(Launched::panelIsUp());
            }},
        {"Run with a target but no action", controllerFile,
            "<property name=\"action\" stdset=\"0\"><string>stopWatchButtonWasPressed:</string></property>\n",
            "", "control 'stopWatch' has the target 'owner' but no action",
            [](Launched& l) { EXPECT_FALSE(l.runSweeps()); }},
        {"Run with an action but no target", controllerFile,
            "<property name=\"target\" stdset=\"0\"><string>owner</string></property>\n"
            "    <property name=\"action\" "
            "stdset=\"0\"><string>stopWatchButtonWasPressed:</string></property>\n",
            "<property name=\"action\" stdset=\"0\"><string>stopWatchButtonWasPressed:</string></property>\n",
            "the action 'stopWatchButtonWasPressed:' of 'stopWatch' has no target",
            [](Launched& l) { EXPECT_FALSE(l.runSweeps()); }},
        {"the field without its action", controllerFile,
            "<property name=\"action\" stdset=\"0\"><string>textFieldChanged:</string></property>\n", "",
            "control 'valueField' has the target 'owner' but no action",
            [](Launched& l) {
                typeText("-1.5");
                // 1 is the value from launch. The other direction, slider to field, is a
                // connection of its own and is checked next.
                EXPECT_EQ(l.vc->slider->value(), 1.0f) << "typing moves nothing";
                l.dragSliderTo(0.25f);
                EXPECT_EQ(fieldText(), "0.25000");
            }},
        {"Done without its action", controllerFile,
            "<property name=\"action\" stdset=\"0\"><string>doneButtonPressed</string></property>\n", "",
            "control 'doneButton' has the target 'owner' but no action",
            [](Launched& l) {
                press("tableButton");
                l.runLoop->advance(1.0);
                press("doneButton");
                l.runLoop->advance(1.0);
                // Done is given the same second that brought the panel up. A panel that had
                // started to leave would no longer be at 0, and panelIsUp() would be false.
                EXPECT_TRUE(Launched::panelIsUp()) << "Done does nothing";
            }},
        {"the field without its delegate", controllerFile,
            "<property name=\"delegate\" stdset=\"0\"><string>owner</string></property>\n", "",
            "text field 'valueField' has no delegate",
            [](Launched& l) {
                typeText("-1.5");
                // Typing reaches the controller through the field's action, not its delegate, so
                // the slider still follows.
                EXPECT_EQ(l.vc->slider->value(), -1.5f);
                auto* edit = static_cast<QLineEdit*>(LaunchedApp::widgetOf(l.vc->valueField));
                // Cleared first, so that a selection found afterwards could only have been made by
                // Return.
                edit->deselect();
                l.vc->valueField->userPressedReturn();
                EXPECT_FALSE(edit->hasSelectedText()) << "Return is nobody's business";
            }},
        {"the table without its data source", controllerFile,
            "<property name=\"dataSource\" stdset=\"0\"><string>owner</string></property>\n", "",
            "table view 'tabularDataTableView' has no data source",
            [](Launched& l) {
                press("tableButton");
                l.runLoop->advance(1.0);
                EXPECT_TRUE(Launched::panelIsUp());
                EXPECT_EQ(l.vc->tabularDataTableView->numberOfRows(), 0);
                EXPECT_TRUE(l.vc->tabularDataTableView->subviews().empty()) << "the panel opens empty";
            }},
    };
}

// One row: launched with the gap, what is said, what it takes away and what still works.
void launchWith(const Gap& gap)
{
    // Declared before the program, so it is destroyed after it and the edited files outlast the
    // program launched from them.
    ScratchResources scratch;
    ASSERT_TRUE(replaceInResource(scratch, gap.file, gap.from, gap.to));
    Launched launched;

    ::testing::internal::CaptureStderr();
    const auto error = launched.launch(scratch.path());
    // The captured text is taken before the first ASSERT that follows the launch. A fatal failure
    // returns from here, and a capture left open would break the next row's, as GoogleTest allows
    // one at a time.
    const std::vector<std::string> said = saidLines(::testing::internal::GetCapturedStderr());

    ASSERT_FALSE(error) << *error;
    ASSERT_TRUE(platform::Probe::isLaunched(*launched.app));
    // One line, though the main screen's file is loaded twice (checked, then shown); an error
    // reported on the way would have been a line too.
    EXPECT_EQ(said.size(), 1u) << ::testing::PrintToString(said);
    // The count above is only an EXPECT, so the list may be empty here. An empty string then fails
    // the checks below in the ordinary way instead of reading past the end.
    const std::string line = said.empty() ? std::string() : said[0];
    EXPECT_EQ(line.rfind("sweepgraph: warning: interface file '", 0), 0u) << line;
    EXPECT_NE(line.find(scratch.file(gap.file).string()), std::string::npos) << line;
    EXPECT_NE(line.find(gap.said), std::string::npos) << line;

    // Made after the launch, so it covers the check and the walk through the screens, apart from
    // the warning already read from stderr.
    const ReportedErrors errors;
    // The check comes first because it relies on the values from launch: useEverything() types 0.5
    // and moves the slider to -0.5. The walk then starts from whatever state the check left, often
    // with a sweep running.
    gap.check(launched);
    launched.useEverything();
    EXPECT_EQ(errors.count(), 0) << "nothing went wrong on the way";
}

TEST(MissingConnections, LaunchGoesOnSaysWhatIsMissingAndTheRestWorks)
{
    for (const Gap& gap : gaps()) {
        SCOPED_TRACE(gap.name);
        // An ASSERT in launchWith() returns only to this loop, so one failing gap does not keep
        // the others from being tried.
        launchWith(gap);
    }
}

// The baseline for the table: the shipped files cause no line at all, so the single line in each
// row is due to its edit.
TEST(MissingConnections, ShippedFilesLeaveNothingOut)
{
    Launched launched;
    ::testing::internal::CaptureStderr();
    const auto error = launched.launch();
    const std::vector<std::string> said = saidLines(::testing::internal::GetCapturedStderr());
    ASSERT_FALSE(error) << *error;
    EXPECT_TRUE(said.empty()) << ::testing::PrintToString(said);
}

// A delegate whose window and controller are not there does nothing when launching finishes.
TEST(MissingConnections, DelegateWithoutWindowOrControllerDoesNothing)
{
    LaunchedApp launched;
    // Makes the application without launching it, so no window is key and the status strip is
    // still hidden.
    platform::Application& app = launched.create();
    const double before = launched.runLoop->now();
    AppDelegate delegate;
    // This delegate is built here and not by an interface file, so its window and controller are
    // unset and it has to be handed its application.
    delegate.setApplication(&app);
    ASSERT_TRUE(app.screen().isStatusStripHidden()) << "as the screen starts";

    delegate.applicationDidFinishLaunching(app);

    EXPECT_EQ(platform::Probe::keyWindow(app), nullptr);
    EXPECT_FALSE(app.screen().isStatusStripHidden()) << "what does not need them is done";
    // The three-second pause is kept even with no window to show. It is measured as a difference,
    // so the clock need not start at zero.
    EXPECT_EQ(launched.runLoop->now() - before, 3.0);
}

} // namespace
