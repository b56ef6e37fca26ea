// The values panel as Qt shows it: the rows' texts in their labels, what a reader reads of them,
// the keyboard focus, the list's scrolling and the panel's picture (ValuesPanelRowsTest.cpp has
// the data source and the slide).

#include "Probe.h"
#include "ValuesPanel.h"
#include "platform/core/Contrast.h"
#include "platform/qt/FlipTransition_p.h"
#include "platform/qt/LabelWidget_p.h"
#include "platform/qt/WidgetBacking_p.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using platform::Rect;

// Every row shows its point and its value whole, side by side within the row; also at the
// slider's end, where the values have the most digits.
TEST_F(ValuesPanel, EveryRowShowsItsTwoTextsWholeAndApart)
{
    typeIntoField("-2");
    vc->tableButtonWasPressed(nullptr);
    runLoop->advance(slide);
    platform::TableView* table = vc->tabularDataTableView;
    const float rowHeight = table->rowHeight();
    for (long row = 0; row < 100; ++row) {
        SCOPED_TRACE(row);
        table->setContentOffset(std::min(static_cast<float>(row) * rowHeight, table->maximumContentOffset()));
        TabularDataCell* cell = shownCell(row);
        ASSERT_NE(cell, nullptr);
        const Rect inRow {0.0f, 0.0f, cell->frame().width(), rowHeight};
        const Rect point = cell->label1->frame();
        const Rect value = cell->label2->frame();
        EXPECT_LE(point.maxX(), value.minX()) << "the point's label reaches into the value's";
        for (platform::Label* label : {cell->label1, cell->label2}) {
            SCOPED_TRACE(label->text());
            const Rect at = label->frame();
            EXPECT_GE(at.minX(), inRow.minX());
            EXPECT_LE(at.maxX(), inRow.maxX());
            EXPECT_GE(at.minY(), inRow.minY());
            EXPECT_LE(at.maxY(), inRow.maxY());
            // What the text needs in its font, against what the label gives it.
            const QSize needed = platform::widgetOf(*label)->sizeHint();
            EXPECT_LE(needed.width(), at.width());
            EXPECT_LE(needed.height(), at.height());
        }
        if (row == 10) { // a worked example: the value of C = 1 doubled, its sign turned
            EXPECT_EQ(cell->label1->text(), "f(-5.03) = ");
            EXPECT_EQ(cell->label2->text(), "9.56106");
        }
    }
}

// A label cuts a text too wide for it at its tail, with "…"; a screen reader still reads it whole.
TEST_F(ValuesPanel, AValueTooWideForItsLabelEndsInAnEllipsisAndIsReadWhole)
{
    struct Case {
        const char* typed;
        const char* value; // row 1's value, whole: C times -0.77174
        bool tooWide;
    };
    for (const Case& c : {Case {"1", "^-0\\.77174$", false}, Case {"1e9", "^-77174\\d{4}\\.\\d{5}$", true}}) {
        SCOPED_TRACE(c.typed);
        typeIntoField(c.typed);
        vc->tableButtonWasPressed(nullptr);
        runLoop->advance(slide);
        TabularDataCell* cell = shownCell(1);
        ASSERT_NE(cell, nullptr);
        EXPECT_TRUE(
            QRegularExpression(c.value).match(QString::fromStdString(cell->label2->text())).hasMatch())
            << cell->label2->text();

        for (platform::Label* label : {cell->label1, cell->label2}) {
            SCOPED_TRACE(label->text());
            auto* widget = static_cast<platform::LabelWidget*>(platform::widgetOf(*label));
            const QString whole = QString::fromStdString(label->text());
            const QString shown = widget->shownText();
            if (c.tooWide && label == cell->label2) {
                EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
                EXPECT_TRUE(whole.startsWith(shown.chopped(1))) << shown.toStdString();
                EXPECT_LE(widget->fontMetrics().horizontalAdvance(shown), label->frame().width());
            } else {
                EXPECT_EQ(shown, whole);
            }
            QAccessibleInterface* read = QAccessible::queryAccessibleInterface(widget);
            ASSERT_NE(read, nullptr);
            EXPECT_EQ(read->text(QAccessible::Name), whole);
        }
        vc->doneButtonPressed();
        runLoop->advance(slide);
    }
}

// Every press of Values and of Done tells the screen reader that the screen changed, which
// brings the keyboard focus into the screen now in front, wherever it was, at once.
TEST_F(ValuesPanel, EveryOpeningAndClosingBringsTheFocusIntoTheScreenInFront)
{
    showWindow();
    giveFocus(vc->valueField);
    ASSERT_TRUE(focusIn(vc->valueField));
    vc->tableButtonWasPressed(nullptr);
    EXPECT_TRUE(focusIn(vc->tabularDataView)) << "the opening panel takes the focus";
    runLoop->advance(slide);

    vc->doneButtonPressed();
    EXPECT_TRUE(focusIn(vc->valueField)) << "the focus goes back to where it was on the main screen";
    runLoop->advance(slide);

    // Even closing a closed panel.
    giveFocus(vc->tabularDataTableView);
    ASSERT_TRUE(focusIn(vc->tabularDataView));
    vc->doneButtonPressed();
    EXPECT_TRUE(focusIn(vc->view()) && !focusIn(vc->tabularDataView));
    runLoop->advance(slide);

    // And opening an open one.
    vc->tableButtonWasPressed(nullptr);
    runLoop->advance(slide);
    giveFocus(vc->valueField);
    ASSERT_TRUE(focusIn(vc->valueField));
    vc->tableButtonWasPressed(nullptr);
    EXPECT_TRUE(focusIn(vc->tabularDataView));
}

// From the keyboard alone, the list takes the focus at every opening, and lets go of it at every
// closing, however the panel and the info screen took turns before.
TEST_F(ValuesPanel, TheListTakesTheFocusAtEveryOpeningWhateverCameBefore)
{
    showWindow();
    const auto pressButton = [this](const char* name) {
        QPushButton* button = nullptr;
        for (auto* b : window()->findChildren<QPushButton*>())
            if ((b->accessibleName() == QLatin1String(name) || b->text() == QLatin1String(name))
                && b->isVisible())
                button = b;
        ASSERT_NE(button, nullptr) << name;
        button->setFocus(Qt::TabFocusReason);
        QTest::keyClick(button, Qt::Key_Space);
    };
    const auto escape = [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); };
    struct Step {
        char key; // V: Values, E: Escape from the panel, I: the info button, B: Escape from the info screen
        double wait;
    };
    const double flip = platform::FlipTransition::duration + 0.1;
    const std::vector<std::string> orders = {"VEIBV", "IBV", "VEIBVEIBV", "IBIBV", "VEVEIBV", "VEIBIBVEV"};
    for (const std::string& order : orders) {
        SCOPED_TRACE(order);
        for (size_t i = 0; i < order.size(); ++i) {
            SCOPED_TRACE("step " + std::to_string(i + 1));
            switch (order[i]) {
            case 'V':
                pressButton("Values");
                runLoop->advance(slide + 0.1);
                ASSERT_TRUE(focusIn(vc->tabularDataTableView)) << "the list takes the focus";
                EXPECT_TRUE(widgetOf(vc->tabularDataTableView)->focusPolicy() & Qt::TabFocus);
                // Tab goes on to Done and back to the list, and Down moves along it.
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                EXPECT_FALSE(focusIn(vc->tabularDataTableView));
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                ASSERT_TRUE(focusIn(vc->tabularDataTableView)) << "Tab comes back to the list";
                {
                    const long row = vc->tabularDataTableView->focusedRow();
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
                    EXPECT_EQ(vc->tabularDataTableView->focusedRow(), row + 1);
                }
                break;
            case 'E':
                escape();
                runLoop->advance(slide + 0.1);
                EXPECT_FALSE(focusIn(vc->tabularDataView));
                break;
            case 'I':
                pressButton("About Sweepgraph");
                runLoop->advance(flip);
                break;
            case 'B':
                escape();
                runLoop->advance(flip);
                EXPECT_TRUE(focusIn(vc->view()));
                break;
            }
            if (HasFatalFailure())
                return;
        }
        // Back to the main screen for the next order.
        if (focusIn(vc->tabularDataView)) {
            escape();
            runLoop->advance(slide + 0.1);
        }
    }
}

// Wherever the keys left the list, the next opening starts at its first row, scrolled to the top:
// the focus, its ring and what a reader is told of are on row 0.
TEST_F(ValuesPanel, EveryOpeningStartsAtTheFirstRowScrolledToTheTop)
{
    showWindow();
    platform::TableView* table = vc->tabularDataTableView;
    auto* list = qobject_cast<QAbstractScrollArea*>(widgetOf(table));
    ASSERT_NE(list, nullptr);
    QAccessibleInterface* listReader = QAccessible::queryAccessibleInterface(list);
    ASSERT_NE(listReader, nullptr);
    // The ring: the one mark of the list's own that is a row high (the separator lines span it).
    const auto ring = [list, table]() -> QWidget* {
        for (QWidget* w : list->viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (!platform::WidgetBacking::fromWidget(w) && w->isVisible()
                && w->height() == qRound(table->rowHeight()))
                return w;
        return nullptr;
    };
    const auto open = [&] {
        QPushButton* values = nullptr;
        for (auto* b : window()->findChildren<QPushButton*>())
            if (b->accessibleName() == QLatin1String("Show table of values") && b->isVisible())
                values = b;
        ASSERT_NE(values, nullptr);
        values->setFocus(Qt::TabFocusReason);
        QTest::keyClick(values, Qt::Key_Space);
        runLoop->advance(slide + 0.1);
        QCoreApplication::processEvents();
        ASSERT_TRUE(list->hasFocus());
    };
    const struct {
        const char* name;
        std::vector<Qt::Key> keys;
        long row; // where the keys leave the focus (-1: any row but the first)
        bool scrolls;
    } moves[] = {
        {"End", {Qt::Key_End}, 99, true},
        {"Down five times", {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down}, 5, false},
        {"Page Down twice", {Qt::Key_PageDown, Qt::Key_PageDown}, -1, true},
    };
    for (const auto& move : moves) {
        SCOPED_TRACE(move.name);
        open();
        if (HasFatalFailure())
            return;
        for (const Qt::Key key : move.keys)
            QTest::keyClick(list, key);
        ASSERT_GT(table->focusedRow(), 0);
        if (move.row >= 0) {
            ASSERT_EQ(table->focusedRow(), move.row);
        }
        ASSERT_EQ(table->contentOffset() > 0.0f, move.scrolls);
        QTest::keyClick(list, Qt::Key_Escape);
        runLoop->advance(slide + 0.1);
        ASSERT_FALSE(focusIn(vc->tabularDataView));

        open();
        if (HasFatalFailure())
            return;
        EXPECT_EQ(table->focusedRow(), 0);
        EXPECT_EQ(table->contentOffset(), 0.0f);
        EXPECT_EQ(table->visibleRows().first, 0);
        QWidget* mark = ring();
        ASSERT_NE(mark, nullptr) << "the focused row is ringed";
        EXPECT_EQ(mark->geometry().top(), 0) << "the ring is on the first row";
        QAccessibleInterface* focused = listReader->focusChild();
        ASSERT_NE(focused, nullptr);
        EXPECT_EQ(listReader->indexOfChild(focused), 0);
        EXPECT_EQ(focused->text(QAccessible::Name).toStdString(), "f of -6.28 equals 0.00");
        QTest::keyClick(list, Qt::Key_Escape);
        runLoop->advance(slide + 0.1);
    }
}

// The list holds only the rows in view, yet the row the keyboard is on keeps its sentence for a
// reader wherever the wheel scrolls the list, and the row is built anew when it comes back.
TEST_F(ValuesPanel, TheFocusedRowKeepsItsSentenceScrolledOutOfView)
{
    showWindow();
    vc->tableButtonWasPressed(nullptr);
    runLoop->advance(slide + 0.1);
    platform::TableView* table = vc->tabularDataTableView;
    auto* list = qobject_cast<QAbstractScrollArea*>(widgetOf(table));
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->hasFocus());
    QTest::keyClick(list, Qt::Key_Down);
    ASSERT_EQ(table->focusedRow(), 1);
    QAccessibleInterface* listReader = QAccessible::queryAccessibleInterface(list);
    ASSERT_NE(listReader, nullptr);

    const auto wheel = [list](int notches) {
        const QPointF at(list->viewport()->width() / 2.0, list->viewport()->height() / 2.0);
        for (int i = 0; i < std::abs(notches); ++i) {
            QWheelEvent event(at, list->viewport()->mapToGlobal(at), QPoint(),
                QPoint(0, notches < 0 ? 120 : -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(list->viewport(), &event);
        }
    };
    for (const int notches : {20, 3}) {
        SCOPED_TRACE(std::to_string(notches) + " notches down");
        table->setContentOffset(0.0f);
        wheel(notches);
        ASSERT_GT(table->visibleRows().first, 1) << "row 1 is out of view";
        ASSERT_EQ(shownCell(1), nullptr) << "and its cell is gone";
        EXPECT_EQ(table->focusedRow(), 1) << "the wheel leaves the focus where it was";
        QAccessibleInterface* focused = listReader->focusChild();
        ASSERT_NE(focused, nullptr);
        EXPECT_EQ(listReader->indexOfChild(focused), 1);
        EXPECT_EQ(focused->text(QAccessible::Name).toStdString(), "f of -6.16 equals -0.77");
        EXPECT_EQ(listReader->child(1)->text(QAccessible::Name).toStdString(), "f of -6.16 equals -0.77");
        EXPECT_TRUE(focused->state().focused);
    }

    // Back in view the row is built again, for the constant of that moment.
    typeIntoField("2");
    giveFocus(table);
    wheel(-40);
    ASSERT_NE(shownCell(1), nullptr);
    EXPECT_EQ(shownCell(1)->formulaConstant(), 2.0f);
    EXPECT_EQ(listReader->child(1)->text(QAccessible::Name).toStdString(), "f of -6.16 equals -1.54");
}

TEST_F(ValuesPanel, TitleStandsOutFromItsBarForReading)
{
    const platform::View* bar = nullptr;
    for (const platform::View* v : vc->tabularDataView->subviews())
        if (dynamic_cast<const platform::NavigationBar*>(v))
            bar = v;
    ASSERT_NE(bar, nullptr);
    QWidget* widget = platform::widgetOf(*bar);
    QImage picture(widget->size(), QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    widget->render(&picture);
    const auto colorAt = [&picture](int x, int y) {
        const QColor c = picture.pixelColor(x, y);
        return platform::Color {static_cast<float>(c.redF()), static_cast<float>(c.greenF()),
            static_cast<float>(c.blueF()), 1.0f};
    };
    // The title is white and centred; beside it, at the left edge, the bar's own colour from its
    // top down to the line along its bottom.
    double lightest = 0.0;
    for (int x = 0; x < picture.width(); ++x)
        lightest = std::max(lightest, platform::relativeLuminance(colorAt(x, picture.height() / 2)));
    EXPECT_EQ(lightest, 1.0) << "a white title";
    for (int y = 0; y < picture.height() - 1; ++y)
        EXPECT_GE(platform::contrastRatio(platform::Color::whiteColor(), colorAt(2, y)), 4.5)
            << "at row " << y;
}

TEST_F(ValuesPanel, DoneButtonOfThePanelCloses)
{
    vc->tableButtonWasPressed(nullptr);
    runLoop->advance(slide);
    platform::Button* done = nullptr;
    for (platform::View* v : vc->tabularDataView->subviews())
        if (auto* b = dynamic_cast<platform::Button*>(v); b && b->title() == "Done")
            done = b;
    ASSERT_NE(done, nullptr);
    done->sendActionsForControlEvents(platform::ControlEvent::TouchUpInside);
    EXPECT_EQ(vc->tabularDataView->frame(), (Rect {0, 460, 320, 460}));
}

TEST_F(ValuesPanel, PressDuringASlideStartsFromWhereTheSlideIsHeading)
{
    vc->tabularDataView->setFrame({10, 20, 300, 400});
    vc->tableButtonWasPressed(nullptr);
    runLoop->advance(0.2);
    const Rect underway = presentation();
    ASSERT_GT(underway.minY(), 0.0f);
    ASSERT_LT(underway.minY(), 400.0f);

    // Done while opening: the target is taken from the open frame, the picture turns where it is.
    vc->doneButtonPressed();
    EXPECT_EQ(vc->tabularDataView->frame(), (Rect {10, 400, 300, 400}));
    EXPECT_EQ(presentation(), underway);
    float last = underway.minY();
    for (int i = 0; i < 10; ++i) {
        runLoop->advance(slide / 10);
        EXPECT_GE(presentation().minY(), last);
        last = presentation().minY();
    }
    EXPECT_EQ(presentation(), (Rect {10, 400, 300, 400}));

    // The table button while closing: from the closed frame, a jump and a full slide up.
    vc->tableButtonWasPressed(nullptr);
    runLoop->advance(0.2);
    vc->doneButtonPressed();
    runLoop->advance(0.1);
    vc->tableButtonWasPressed(nullptr);
    EXPECT_EQ(vc->tabularDataView->frame(), (Rect {10, 0, 300, 400}));
    EXPECT_EQ(presentation(), (Rect {10, 400, 300, 400}));
    runLoop->advance(slide);
    EXPECT_EQ(presentation(), (Rect {10, 0, 300, 400}));
}

TEST_F(ValuesPanel, TableBuildsOnlyTheRowsInView)
{
    platform::TableView* table = vc->tabularDataTableView;
    vc->tableButtonWasPressed(nullptr);
    const auto [first, last] = table->visibleRows();
    ASSERT_EQ(first, 0);
    ASSERT_GE(last, 0);
    ASSERT_LT(last, 50);
    for (long row = 0; row < 100; ++row)
        EXPECT_EQ(shownCell(row) != nullptr, row <= last) << row;
    EXPECT_EQ(shownCell(0)->label1->text(), "f(-6.28) = ");
    EXPECT_EQ(shownCell(0)->formulaConstant(), 1.0f);

    // A change of the constant reaches rows built from then on only.
    typeIntoField("2.5");
    const float h = table->rowHeight();
    table->setContentOffset(h); // one row further: the old rows stay, one new row comes in
    ASSERT_EQ(table->visibleRows().first, 1);
    EXPECT_EQ(shownCell(0), nullptr);
    EXPECT_EQ(shownCell(1)->formulaConstant(), 1.0f);
    const long incoming = table->visibleRows().second;
    ASSERT_NE(shownCell(incoming), nullptr);
    EXPECT_EQ(shownCell(incoming)->formulaConstant(), 2.5f);

    // Far down: row 99 is built when it comes into view, and the top rows are dropped.
    EXPECT_EQ(shownCell(99), nullptr);
    table->setContentOffset(table->maximumContentOffset());
    ASSERT_NE(shownCell(99), nullptr);
    EXPECT_EQ(shownCell(99)->label2->text(), "-1.92935");
    EXPECT_EQ(shownCell(1), nullptr);

    // Back to the top: row 1 is built anew with the text of that moment.
    typeIntoField("-1");
    table->setContentOffset(0);
    ASSERT_NE(shownCell(1), nullptr);
    EXPECT_EQ(shownCell(1)->formulaConstant(), -1.0f);
    EXPECT_EQ(shownCell(1)->label2->text(), "0.77174");
    EXPECT_EQ(shownCell(99), nullptr);

    // The table button rebuilds every row in view.
    typeIntoField("2");
    vc->tableButtonWasPressed(nullptr);
    for (long row = table->visibleRows().first; row <= table->visibleRows().second; ++row)
        EXPECT_EQ(shownCell(row)->formulaConstant(), 2.0f) << row;
}

} // namespace
