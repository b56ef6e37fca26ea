// What a screen reader hears of the main screen, offscreen on the manual clock: the program's own
// changes at most once a second; the slider in C; the focus where it matters after Run and Stop;
// Escape and the covered screen. Offscreen, Qt has no bridge to deliver events through: the
// screen is told that a reader listens, and the announcements are counted where they are made.

#include "AccessibilityRecorder.h"
#include "AppFixture.h"
#include "Probe.h"

#include "platform/qt/Screen_p.h"
#include "platform/qt/WidgetBacking_p.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <functional>
#include <string>
#include <vector>

namespace {

class ScreenReader : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        launch(resources.path());
    }

    AccessibilityRecorder heard; // made before the application is launched
    ScratchResources resources;

    // What a reader heard of the slider's value or of the field's text.
    int announcements(const platform::View* view) const
    {
        const QWidget* widget = widgetOf(view);
        return heard.count(QAccessible::ValueChanged, widget) + heard.count(QAccessible::TextUpdated, widget);
    }
    // A button of the main screen (or its panel), by its accessible name.
    QPushButton* buttonNamed(const QString& name) const
    {
        for (auto* b : widgetOf(vc->view())->findChildren<QPushButton*>())
            if (b->accessibleName() == name)
                return b;
        return nullptr;
    }
};

// Orca says "notification" before the text of a notification, unless a status bar holds it: then
// it reads the text alone. Whether one holds `object`, in the tree that a reader walks down from
// `window`: each object on the way up lists the one below it among its children.
bool heldByAStatusBarIn(QObject* object, QWidget* window)
{
    QAccessibleInterface* below = QAccessible::queryAccessibleInterface(object);
    bool inABar = false;
    for (QAccessibleInterface* above = below ? below->parent() : nullptr; above;
         below = above, above = above->parent()) {
        if (above->indexOfChild(below) < 0)
            return false;
        inABar = inABar || above->role() == QAccessible::StatusBar;
        if (above->object() == window)
            return inABar;
    }
    return false;
}

TEST_F(ScreenReader, EveryAnnouncementIsANotificationThatAStatusBarHolds)
{
    EXPECT_EQ(heard.announcements(), std::vector<std::string>()) << "nothing is said at launch";
    const struct {
        const char* name;
        std::function<void()> act;
        std::string said;
    } cases[] = {
        {"runShowsItsStatus", [this] { vc->stopWatchButtonWasPressed(nullptr); }, "Sweeping"},
        {"stopShowsItsStatus",
            [this] {
                runLoop->advance(6.0); // the stop button's lock
                vc->stopWatchButtonWasPressed2(nullptr);
            },
            "Stopped"},
        {"traceModeOnTheGraph",
            [this] {
                giveFocus(vc->graphingView);
                QTest::keyClick(widgetOf(vc->graphingView), Qt::Key_T);
            },
            GraphingView::traceModeAnnouncement},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t before = heard.announcements().size();
        c.act();
        runLoop->advance(0.1);
        ASSERT_EQ(heard.announcements().size(), before + 1) << "said once";
        EXPECT_EQ(heard.lastAnnouncement(), c.said);
        QAccessibleInterface* said = QAccessible::queryAccessibleInterface(heard.lastAnnouncer());
        ASSERT_NE(said, nullptr);
        EXPECT_EQ(said->role(), QAccessible::Notification);
        EXPECT_TRUE(heldByAStatusBarIn(heard.lastAnnouncer(), window()));
    }
    EXPECT_EQ(heard.count(QAccessible::ObjectShow, widgetOf(vc->labelgreen)), 0)
        << "a status is said by the announcer alone, not again as itself";
    EXPECT_EQ(heard.count(QAccessible::ObjectShow, widgetOf(vc->labelred)), 0);
}

TEST_F(ScreenReader, SweepChangesAreAnnouncedAtMostOnceASecond)
{
    vc->stopWatchButtonWasPressed(nullptr);
    runLoop->advance(0.5);
    EXPECT_EQ(announcements(vc->slider), 1) << "the first change is heard at once";
    runLoop->advance(2.4); // about 145 ticks in all

    EXPECT_EQ(announcements(vc->slider), 3) << "the sweep's moves of the slider in 2.9 s: at 0, 1 and 2 s";
    EXPECT_EQ(announcements(vc->valueField), 3) << "the sweep's rewrites of the field in 2.9 s";

    // After the sweep, the last change is still heard, once, and then nothing more.
    vc->stopWatchButtonWasPressed2(nullptr);
    runLoop->advance(5 * platform::Announcer::quietInterval);
    EXPECT_EQ(announcements(vc->slider), 4);
}

TEST_F(ScreenReader, TheSliderIsReadAndSetInC)
{
    dragSliderTo(-1.25f);
    QAccessibleInterface* slider = QAccessible::queryAccessibleInterface(widgetOf(vc->slider));
    ASSERT_NE(slider, nullptr);
    QAccessibleValueInterface* value = slider->valueInterface();
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->currentValue().toDouble(), -1.25);
    EXPECT_EQ(value->minimumValue().toDouble(), -2.0);
    EXPECT_EQ(value->maximumValue().toDouble(), 2.0);
    EXPECT_EQ(slider->text(QAccessible::Name).toStdString(), "Constant C");
    // Set through the value interface, the slider moves as the user moves it: the field follows.
    const int before = announcements(vc->slider);
    value->setCurrentValue(0.25);
    EXPECT_EQ(vc->valueField->text(), "0.25000");
    EXPECT_EQ(vc->slider->value(), 0.25f);
    EXPECT_EQ(announcements(vc->slider), before + 1) << "the user's move is heard at once, and once";
}

TEST_F(ScreenReader, RunAndStopHandTheFocusOverAndAnnounceTheStateAfterIt)
{
    giveFocus(vc->stopWatch);
    ASSERT_TRUE(widgetOf(vc->stopWatch)->hasFocus());

    static_cast<QPushButton*>(widgetOf(vc->stopWatch))->click();
    EXPECT_TRUE(widgetOf(vc->stopWatch2)->hasFocus()) << "the stop button takes the focus, locked";
    EXPECT_FALSE(vc->stopWatch2->isEnabled());
    QAccessibleInterface* stop = QAccessible::queryAccessibleInterface(widgetOf(vc->stopWatch2));
    EXPECT_TRUE(stop->state().disabled);
    EXPECT_EQ(stop->text(QAccessible::Name).toStdString(), "Stop animating graph");
    EXPECT_EQ(stop->text(QAccessible::Description).toStdString(), "Toggles animation.");
    EXPECT_EQ(
        QAccessible::queryAccessibleInterface(widgetOf(vc->labelgreen))->role(), QAccessible::Notification);

    // Locked, the stop button ignores Space and Return; unlocked, it takes them.
    QTest::keyClick(widgetOf(vc->stopWatch2), Qt::Key_Return);
    EXPECT_TRUE(vc->stopWatchStateOn);
    runLoop->advance(6.0);
    EXPECT_FALSE(stop->state().disabled);
    QTest::keyClick(widgetOf(vc->stopWatch2), Qt::Key_Return);
    QTest::qWait(250); // the button's pressed look
    EXPECT_FALSE(vc->stopWatchStateOn) << "Return pressed the stop button";
    EXPECT_TRUE(widgetOf(vc->stopWatch)->hasFocus()) << "the run button takes the focus back";
}

TEST_F(ScreenReader, EscapeClosesTheValuesPanelWhichCoversTheMainScreenWhileOpen)
{
    QWidget* values = buttonNamed("Show table of values");
    ASSERT_NE(values, nullptr);
    giveFocus(&platform::WidgetBacking::fromWidget(values)->view());
    vc->tableButtonWasPressed(nullptr);
    runLoop->advance(1.0);

    EXPECT_TRUE(widgetOf(vc->tabularDataTableView)->hasFocus()) << "the table takes the focus";
    EXPECT_EQ(values->focusPolicy(), Qt::NoFocus) << "the covered main screen is out of the focus chain";
    QAccessibleInterface* main = QAccessible::queryAccessibleInterface(widgetOf(vc->view()));
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->childCount(), 1) << "only the panel is seen on the main view";
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(widgetOf(vc->tabularDataTableView));
    EXPECT_EQ(table->childCount(), 100);
    EXPECT_EQ(table->child(0)->text(QAccessible::Name).toStdString(), "f of -6.28 equals 0.00");

    QTest::keyClick(widgetOf(vc->tabularDataTableView), Qt::Key_End);
    EXPECT_EQ(vc->tabularDataTableView->focusedRow(), 99);
    const QRect row = table->child(99)->rect(), inside = table->rect();
    EXPECT_TRUE(inside.contains(row))
        << "row 99 at " << row.x() << "," << row.y() << " " << row.width() << "x" << row.height();

    QTest::keyClick(widgetOf(vc->tabularDataTableView), Qt::Key_Escape);
    runLoop->advance(1.0);
    EXPECT_EQ(vc->tabularDataView->frame().minY(), vc->tabularDataView->frame().height())
        << "closed as Done does";
    EXPECT_TRUE(values->hasFocus()) << "the focus is back on the Values button";
    EXPECT_NE(values->focusPolicy(), Qt::NoFocus);
    EXPECT_GT(main->childCount(), 1);
}

// Leaving the field with its text selected (as Return leaves it) tells a reader nothing of the
// selection: it goes, quietly, whichever way the focus leaves.
TEST_F(ScreenReader, LeavingTheFieldSaysNothingOfItsSelection)
{
    showWindow();
    QWidget* field = widgetOf(vc->valueField);
    QWidget* slider = widgetOf(vc->slider);
    ASSERT_NE(field, nullptr);
    const struct {
        const char* name;
        std::function<void()> leave;
    } ways[] = {
        {"Tab", [field] { QTest::keyClick(field, Qt::Key_Tab); }},
        {"Shift+Tab", [field] { QTest::keyClick(field, Qt::Key_Backtab, Qt::ShiftModifier); }},
        {"a click elsewhere", [slider] { slider->setFocus(Qt::MouseFocusReason); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        giveFocus(vc->valueField);
        ASSERT_TRUE(field->hasFocus());
        QTest::keyClick(field, Qt::Key_Return);
        auto* edit = qobject_cast<QLineEdit*>(field);
        ASSERT_NE(edit, nullptr);
        ASSERT_TRUE(edit->hasSelectedText()) << "Return leaves the text selected";
        const int selectionEventsBefore = heard.count(QAccessible::TextSelectionChanged, field);
        way.leave();
        ASSERT_FALSE(field->hasFocus());
        EXPECT_FALSE(edit->hasSelectedText()) << "the selection goes with the focus";
        EXPECT_EQ(heard.count(QAccessible::TextSelectionChanged, field), selectionEventsBefore)
            << "a reader is told nothing of the selection";
    }
}

// Scrolling the list makes and drops cells; a reader, which sees all the rows whatever is in
// view, is not told of each cell and label that comes and goes (a flood that makes it fall
// behind), only of the scroll bar's move.
TEST_F(ScreenReader, ScrollingTheListTellsAReaderNothingOfTheCellsThatComeAndGo)
{
    showWindow();
    vc->tableButtonWasPressed(nullptr);
    runLoop->advance(1.0);
    auto* list = qobject_cast<QAbstractScrollArea*>(widgetOf(vc->tabularDataTableView));
    ASSERT_NE(list, nullptr);
    QTest::keyClick(list, Qt::Key_Down);
    QCoreApplication::processEvents(); // what the opening and the key told a reader
    const size_t before = heard.eventCount();
    const long firstBefore = vc->tabularDataTableView->visibleRows().first;
    const QPointF at(list->viewport()->width() / 2.0, list->viewport()->height() / 2.0);
    for (int notch = 0; notch < 20; ++notch) {
        QWheelEvent wheel(at, list->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
            Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(list->viewport(), &wheel);
    }
    QCoreApplication::processEvents();
    ASSERT_GT(vc->tabularDataTableView->visibleRows().first, firstBefore + 20) << "the list scrolled far";
    for (const auto& event : heard.eventsSince(before))
        EXPECT_TRUE(event.type == QAccessible::ValueChanged && event.object == list->verticalScrollBar())
            << "event " << event.type << " for "
            << (event.object ? event.object->metaObject()->className() : "a gone object");
}

TEST_F(ScreenReader, TheInfoScreenIsADialogNamedByItsHeadingThatEscapeCloses)
{
    QWidget* infoButton = buttonNamed("About Sweepgraph");
    ASSERT_NE(infoButton, nullptr);
    giveFocus(&platform::WidgetBacking::fromWidget(infoButton)->view());
    vc->info(nullptr);
    runLoop->advance(1.0);
    ASSERT_NE(platform::Probe::modalViewController(*vc), nullptr);

    QWidget* screen = widgetOf(platform::Probe::modalViewController(*vc)->view());
    QAccessibleInterface* dialog = QAccessible::queryAccessibleInterface(screen);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->role(), QAccessible::Dialog);
    EXPECT_EQ(dialog->text(QAccessible::Name).toStdString(), "Sweepgraph");
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    EXPECT_TRUE(screen->isAncestorOf(focused)) << "the focus is on the info screen";
    EXPECT_EQ(infoButton->focusPolicy(), Qt::NoFocus) << "the main screen behind it is out of reach";

    QTest::keyClick(focused, Qt::Key_Escape);
    runLoop->advance(1.0);
    EXPECT_EQ(platform::Probe::modalViewController(*vc), nullptr) << "Escape goes back as Back does";
    EXPECT_TRUE(infoButton->hasFocus()) << "the focus is back on the ⓘ button";
}

} // namespace
