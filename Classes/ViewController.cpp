/*
 * Turns user actions and run-loop callbacks into changes of the text field, the slider and the
 * graph. An edit or a sweep tick first settles the field's text, then updateGraphingView parses
 * that text and hands the graph a value held within the slider's limits. Run sets stopWatchStateOn
 * and queues the first tick; each tick queues the next until stop clears the flag. Timers lock the
 * run and stop buttons for a while after each press. The values panel reads the same text as its
 * rows are made.
 */
#include "ViewController.h"

#include "GraphingView.h"
#include "TabularDataCell.h"
#include "info.h"
#include "platform/Application.h"
#include "platform/RunLoop.h"
#include "platform/Strings.h"

namespace {

// One tick moves C by 0.005 and the next comes 0.02 s later, so C changes by about 0.25 a second:
// from -2 to 2 takes some 16 s.
constexpr float sweepStep = 0.005f;
constexpr float sweepPeriod = 0.02f;
constexpr double slideDuration = 8.0;
constexpr float moverRunCenterY = -150.0f;
constexpr float moverStopCenterY = 135.0f;
constexpr double stopButtonLock = 6.0;
// As long as slideDuration, so the mover has come to rest before another run can begin. It also
// far outlasts sweepPeriod, so the last queued tick has died out by then.
constexpr double runButtonLock = 8.0;
constexpr float soundVolume = 0.9f;
constexpr long rowCount = 100;
constexpr double panelSlideDuration = 0.5;

// An outlet that the interface file left unconnected is null. A message to it has no effect, and
// what it would answer is zero: these read C and the slider's limits that way.
float constantIn(const platform::TextField* field)
{
    return field ? platform::floatValue(field->text()) : 0.0f;
}
float minimumOf(const platform::Slider* slider) { return slider ? slider->minimumValue() : 0.0f; }
float maximumOf(const platform::Slider* slider) { return slider ? slider->maximumValue() : 0.0f; }

} // namespace

const platform::Bindings<ViewController>& ViewController::bindings()
{
    using platform::action;
    using platform::outlet;
    // Built on the first call and shared by every instance. The strings are the names the
    // interface file connects by, so a renamed member must keep its string. A trailing colon marks
    // an action that takes the sender.
    static const platform::Bindings<ViewController> table {
        {outlet("graphingView", &ViewController::graphingView),
            outlet("valueField", &ViewController::valueField), outlet("slider", &ViewController::slider),
            outlet("resultLabel", &ViewController::resultLabel),
            outlet("stopWatch", &ViewController::stopWatch),
            outlet("stopWatch2", &ViewController::stopWatch2),
            outlet("labelgreen", &ViewController::labelgreen), outlet("labelred", &ViewController::labelred),
            outlet("tabularDataView", &ViewController::tabularDataView),
            outlet("tabularDataTableView", &ViewController::tabularDataTableView),
            outlet("tabularNavigationBar", &ViewController::tabularNavigationBar),
            outlet("mover", &ViewController::mover)},
        {action("sliderWasChanged:", &ViewController::sliderWasChanged),
            action("textFieldChanged:", &ViewController::textFieldChanged),
            action("stopWatchButtonWasPressed:", &ViewController::stopWatchButtonWasPressed),
            action("stopWatchButtonWasPressed2:", &ViewController::stopWatchButtonWasPressed2),
            action("tableButtonWasPressed:", &ViewController::tableButtonWasPressed),
            action("doneButtonPressed", &ViewController::doneButtonPressed),
            action("info:", &ViewController::info)}};
    return table;
}

ViewController::ViewController()
    : platform::ViewController("ViewController")
{
}

// ---- constant input and the graph ----

void ViewController::viewDidLoad()
{
    updateGraphingView();
    if (stopWatch)
        stopWatch->setAccessibilityHint("Toggles animation.");
    // False until here, so slider and field actions that arrive earlier return without effect.
    shouldUpdateGraph = true;
    platform::ViewController::viewDidLoad();
}

void ViewController::sliderWasChanged(platform::Object*)
{
    const float value = slider ? slider->value() : 0.0f;
    if (!shouldUpdateGraph)
        return;
    // Lowered while the field is written: should that write send the field's own change action,
    // textFieldChanged returns at once instead of setting the slider again.
    shouldUpdateGraph = false;
    if (valueField)
        valueField->setText(platform::format("%0.5f", static_cast<double>(value)));
    // Must follow setText, because C is read back from the text: a slider at 0.5 writes "0.50000",
    // and the graph gets 0.5 parsed from it.
    updateGraphingView();
    shouldUpdateGraph = true;
}

// The mirror of sliderWasChanged: the slider follows the field. The text is not rewritten, so a
// half-typed number stays as typed.
void ViewController::textFieldChanged(platform::Object*)
{
    if (!shouldUpdateGraph)
        return;
    shouldUpdateGraph = false;
    if (slider)
        slider->setValue(constantIn(valueField));
    updateGraphingView();
    shouldUpdateGraph = true;
}

bool ViewController::textFieldShouldReturn(platform::TextField* textField)
{
    textField->endEditing(false);
    return true;
}

// Limits what the graph gets, not what the field shows. With limits of -2 and 2, a typed 5 draws
// the curve for 2 while the field still says 5.
void ViewController::updateGraphingView()
{
    float c = constantIn(valueField);
    if (c < minimumOf(slider))
        c = minimumOf(slider);
    else if (c > maximumOf(slider))
        c = maximumOf(slider);
    if (graphingView)
        graphingView->setFormulaConstant(c);
}

// ---- the sweep ----

void ViewController::_countdownValue()
{
    // Stopping works through this test: the tick already queued finds the flag false and returns
    // without queuing another.
    if (!stopWatchStateOn)
        return;
    float value = constantIn(valueField);
    // The turn comes one tick after a limit is passed. With a maximum of 2, a tick that reads
    // 2.00500 flips the direction and writes 2.00000. Between the limits the direction stays as it
    // was.
    if (value > maximumOf(slider))
        stopWatchDirectionUp = false;
    else if (value < minimumOf(slider))
        stopWatchDirectionUp = true;
    value = stopWatchDirectionUp ? value + sweepStep : value - sweepStep;
    if (slider)
        slider->setValue(value);
    // The text carries C to the next tick. The step is a whole number of its last decimals, so
    // rounding to five places does not build up: "0.50000" going up becomes "0.50500".
    if (valueField)
        valueField->setText(platform::format("%.5f", static_cast<double>(value)));
    updateGraphingView();
    application()->runLoop().performAfterDelay(
        static_cast<double>(sweepPeriod), *this, [this] { _countdownValue(); });
}

// ---- run and stop ----

void ViewController::slideMoverTo(float centerY)
{
    // The center set between begin and commit is what gets animated; x is kept, so the mover
    // travels vertically.
    platform::Application& app = *application();
    app.beginAnimations();
    app.setAnimationDuration(slideDuration);
    if (mover)
        mover->setCenter({mover->center().x, centerY});
    app.commitAnimations();
}

void ViewController::stopWatchButtonWasPressed(platform::Object*)
{
    platform::Application& app = *application();
    slideMoverTo(moverRunCenterY);
    if (labelgreen)
        labelgreen->setHidden(false);
    if (labelred)
        labelred->setHidden(true);

    const std::string path = platform::format("%s/Merge2.wav", app.resourcePath().c_str());
    // The new player replaces, and so releases, the one the last run made.
    audioPlayer = platform::AudioPlayer::initWithContentsOfURL(platform::URL::fileURLWithPath(path));
    // Without a player the run goes on silently. A loop count of -1 repeats the sound until the
    // stop button's action stops it.
    if (audioPlayer) {
        audioPlayer->setNumberOfLoops(-1);
        audioPlayer->setVolume(soundVolume);
        audioPlayer->prepareToPlay();
        audioPlayer->play();
    }

    if (stopWatch)
        stopWatch->setHidden(true);
    if (stopWatch2) {
        stopWatch2->setHidden(false);
        // Shown but disabled until the timer below calls stopWatchButtonWasPressed3, 6 s later.
        stopWatch2->setEnabled(false);
    }
    app.runLoop().scheduleTimer(
        stopButtonLock, *this, [this](platform::Timer& timer) { stopWatchButtonWasPressed3(&timer); });

    const char* label = nullptr;
    if (stopWatchStateOn) {
        stopWatchStateOn = false;
        label = "Start animating graph";
    } else {
        stopWatchStateOn = true;
        // The flag is set first because the tick returns when it is false. With no delay, the tick
        // still runs from the run loop, after this action.
        app.runLoop().performAfterDelay(0.0, *this, [this] { _countdownValue(); });
        label = "Stop animating graph";
    }
    if (stopWatch)
        stopWatch->setAccessibilityLabel(label);
}

void ViewController::stopWatchButtonWasPressed2(platform::Object*)
{
    platform::Application& app = *application();
    // Clearing the flag is enough to end the sweep; the field keeps the last value, and the next
    // run goes on from there.
    stopWatchStateOn = false;
    if (audioPlayer)
        audioPlayer->stop();
    if (labelgreen)
        labelgreen->setHidden(true);
    if (labelred)
        labelred->setHidden(false);
    if (stopWatch)
        stopWatch->setHidden(false);
    if (stopWatch2)
        stopWatch2->setHidden(true);
    if (stopWatch)
        stopWatch->setEnabled(false);
    app.runLoop().scheduleTimer(
        runButtonLock, *this, [this](platform::Timer& timer) { stopWatchButtonWasPressed4(&timer); });
    slideMoverTo(moverStopCenterY);
    if (stopWatch)
        stopWatch->setAccessibilityLabel("Start animating graph");
}

void ViewController::stopWatchButtonWasPressed3(platform::Timer*)
{
    if (stopWatch2)
        stopWatch2->setEnabled(true);
}

void ViewController::stopWatchButtonWasPressed4(platform::Timer*)
{
    if (stopWatch)
        stopWatch->setEnabled(true);
}

// ---- the values panel ----

long ViewController::tableViewNumberOfRowsInSection(platform::TableView*, long) { return rowCount; }

std::unique_ptr<platform::TableViewCell> ViewController::tableViewCellForRowAtIndexPath(
    platform::TableView*, const platform::IndexPath& indexPath)
{
    auto cell = std::make_unique<TabularDataCell>(platform::TableViewCellStyle::Default, nullptr);
    // The constant has to be set before the row, since setRow builds the texts from both.
    cell->setFormulaConstant(constantIn(valueField));
    cell->setRow(static_cast<int>(indexPath.row));
    return cell;
}

void ViewController::tableButtonWasPressed(platform::Object*)
{
    platform::Application& app = *application();
    const platform::Rect f = tabularDataView ? tabularDataView->frame() : platform::Rect {};
    if (tabularDataView) {
        if (!tabularDataView->superview() && view())
            view()->addSubview(tabularDataView);
        // Set outside the animation, this is the slide's starting place: a panel 480 high jumps to
        // y = 480, then glides to 0.
        tabularDataView->setFrame({f.minX(), f.height(), f.width(), f.height()});
    }
    // Rows take C when they are made, so reloading brings them up to the field's present value.
    if (tabularDataTableView)
        tabularDataTableView->reloadData();
    app.beginAnimations();
    app.setAnimationDuration(panelSlideDuration);
    if (tabularDataView)
        tabularDataView->setFrame({f.minX(), 0.0f, f.width(), f.height()});
    app.commitAnimations();
    app.postScreenChangedNotification();
}

void ViewController::doneButtonPressed()
{
    platform::Application& app = *application();
    const platform::Rect f = tabularDataView ? tabularDataView->frame() : platform::Rect {};
    app.beginAnimations();
    app.setAnimationDuration(panelSlideDuration);
    // Slides the panel down by its own height. It stays in its superview, so the next opening
    // skips addSubview.
    if (tabularDataView)
        tabularDataView->setFrame({f.minX(), f.height(), f.width(), f.height()});
    app.commitAnimations();
    app.postScreenChangedNotification();
}

// ---- the info screen ----

void ViewController::info(platform::Object*)
{
    // The leading :: is needed because inside this class plain info names the method, not the
    // controller type.
    auto controller = std::make_unique<::info>();
    controller->setModalTransitionStyle(platform::ModalTransitionStyle::FlipHorizontal);
    presentModalViewControllerAnimated(std::move(controller), true);
}
