// Where the keyboard focus is shows only once the keyboard has been used, and never over the
// window's own picture: every pixel that the mark changes lies in a band 2 to 4 points outside
// the focused control (or graph element), keeps the graph's border and curve as they were, and
// stands out by at least 3:1 from what it covers.

#include "AppFixture.h"
#include "platform/core/Contrast.h"
#include "platform/qt/FocusRing_p.h"
#include "platform/qt/Screen_p.h"
#include "platform/qt/WidgetBacking_p.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QContextMenuEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>

namespace {

class FocusMark : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        launch();
        showWindow();
    }

    platform::FocusRing& ring() const { return app->screen().focusRing(); }
    QImage picture() const
    {
        QApplication::processEvents();
        return window()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    QRect onScreen(const QWidget* w) const { return QRect(w->mapTo(window(), QPoint(0, 0)), w->size()); }
    QPushButton* buttonNamed(const QString& name) const
    {
        for (auto* b : window()->findChildren<QPushButton*>())
            if (b->accessibleName() == name && b->isVisible())
                return b;
        return nullptr;
    }
    void press(QWidget* w, Qt::Key key) { QTest::keyClick(w, key); }

    // What the mark changed between `before` and `after`: each changed pixel must lie in the band
    // from `gap` to `gap + width` points outside `around` (the parts of the control's own drawing
    // inside `around` are the control's), and contrast 3:1 with what it covered there.
    void expectMarkOnlyInTheBandAround(const QRect& around, const QImage& before, const QImage& after)
    {
        const QRect outer = around.adjusted(-4, -4, 4, 4), inner = around.adjusted(-2, -2, 2, 2);
        const QRgb mark = ring().color().rgb();
        int marked = 0, outside = 0, faint = 0;
        for (int y = 0; y < before.height(); ++y)
            for (int x = 0; x < before.width(); ++x) {
                if (before.pixel(x, y) == after.pixel(x, y) || around.contains(x, y))
                    continue;
                if (!outer.contains(x, y) || inner.contains(x, y)) {
                    ++outside;
                    continue;
                }
                // In the band: the mark's own colour, or the antialiased edge of a curve or a
                // border drawn over it.
                if (after.pixel(x, y) != mark)
                    continue;
                ++marked;
                const double contrast = platform::contrastRatio(
                    platform::fromQColor(QColor(before.pixel(x, y))), platform::fromQColor(QColor(mark)));
                faint += contrast < platform::focusMarkContrast;
            }
        EXPECT_EQ(outside, 0) << "pixels changed away from the mark's band";
        // A band 2 pixels wide all round has 4 × (width + height) pixels and more; curves and a
        // border drawn over it take some.
        EXPECT_GT(marked, 2 * (around.width() + around.height())) << "a mark 2 px wide round most of it";
        EXPECT_EQ(faint, 0) << "mark pixels with less than 3:1 against what they cover";
    }
};

TEST_F(FocusMark, NoneAtLaunchThoughTheGraphHasTheFocus)
{
    EXPECT_TRUE(widgetOf(vc->graphingView)->hasFocus());
    EXPECT_FALSE(ring().isFocusVisible());
    EXPECT_FALSE(ring().ringOnScreen().has_value());
    // The graph's black border is all black: on its top edge, in the middle of its band.
    const QImage shown = picture();
    const QRect graph(20, 56, 280, 200); // its frame, under the status strip
    for (int x = graph.left() + 6; x < graph.right() - 6; x += 7)
        EXPECT_EQ(QColor(shown.pixel(x, graph.top() + 1)), QColor(Qt::black)) << "border at x " << x;
}

struct Target {
    const char* name;
    std::function<QRect(FocusMark&)> reach; // moves the focus there with keys; where it is on screen
};

TEST_F(FocusMark, TheKeyboardShowsAMarkOutsideEachControlAndGraphElement)
{
    QWidget* graph = widgetOf(vc->graphingView);
    const QRect graphOnScreen(20, 56, 280, 200); // the graph's frame under the status strip
    // The graph's elements: the area above the strip of points, and the three points.
    const QRect elements[] = {{20, 56, 280, 160}, {35, 216, 60, 40}, {125, 216, 60, 40}, {210, 216, 60, 40}};

    const QImage plain = picture();
    press(graph, Qt::Key_Right);
    EXPECT_TRUE(ring().isFocusVisible()) << "an arrow key counts as using the keyboard";
    QImage marked = picture();
    {
        SCOPED_TRACE("the graph's second element");
        expectMarkOnlyInTheBandAround(elements[1], plain, marked);
        // Inside the graph, the border and the curve keep their pixels: only background changed.
        int coveredPicture = 0;
        for (int y = graphOnScreen.top(); y <= graphOnScreen.bottom(); ++y)
            for (int x = graphOnScreen.left(); x <= graphOnScreen.right(); ++x) {
                if (plain.pixel(x, y) != marked.pixel(x, y) && QColor(plain.pixel(x, y)) != QColor(Qt::white))
                    ++coveredPicture;
            }
        EXPECT_EQ(coveredPicture, 0) << "pixels of the border or the curve that the mark changed";
    }
    for (int i : {2, 3, 3}) {
        press(graph, Qt::Key_Right);
        SCOPED_TRACE("graph element " + std::to_string(i));
        expectMarkOnlyInTheBandAround(elements[i], plain, picture());
    }
    press(graph, Qt::Key_Home);
    for (int i = 0; i < 3; ++i)
        press(graph, Qt::Key_Left);
    {
        SCOPED_TRACE("the graph area");
        expectMarkOnlyInTheBandAround(elements[0], plain, picture());
    }

    // On through the controls with Tab: each one marked in turn.
    for (int tabs = 0; tabs < 5; ++tabs) {
        press(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        ASSERT_NE(focused, graph) << "five controls after the graph";
        SCOPED_TRACE(focused->accessibleName().toStdString());
        ASSERT_TRUE(ring().ringOnScreen().has_value());
        EXPECT_EQ(*ring().ringOnScreen(), onScreen(focused).adjusted(-4, -4, 4, 4));
        // Compared with the same control focused but unmarked (its own look may change with focus).
        ring().setFocusVisible(false);
        const QImage unmarked = picture();
        ring().setFocusVisible(true);
        expectMarkOnlyInTheBandAround(onScreen(focused), unmarked, picture());
    }
}

TEST_F(FocusMark, APointerPressHidesItAgain)
{
    press(widgetOf(vc->graphingView), Qt::Key_Tab);
    ASSERT_TRUE(ring().ringOnScreen().has_value());
    QTest::mouseClick(widgetOf(vc->slider), Qt::LeftButton);
    EXPECT_FALSE(ring().isFocusVisible());
    EXPECT_FALSE(ring().ringOnScreen().has_value());
}

// A key pressed in any widget of the window shows the mark, a press of any button hides it, in
// widgets shown after launch too; in the field's menu, a window of its own, neither counts.
TEST_F(FocusMark, EveryWidgetOfTheWindowCountsButNotTheFieldsMenu)
{
    vc->tableButtonWasPressed(nullptr); // the values panel, put in after launch
    runLoop->advance(0.6);
    const auto key = [](QWidget* w) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_F20, Qt::NoModifier);
        QApplication::sendEvent(w, &press);
    };
    const auto click = [](QWidget* w) {
        // The right button: no control acts on it, and any button hides the mark.
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(w->mapToGlobal(QPoint(1, 1))),
            Qt::RightButton, Qt::RightButton, Qt::NoModifier);
        QApplication::sendEvent(w, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(1, 1), QPointF(w->mapToGlobal(QPoint(1, 1))),
            Qt::RightButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w, &release);
    };
    int widgets = 0;
    for (QWidget* w : window()->findChildren<QWidget*>()) {
        if (!w->isVisible() || w->window() != window())
            continue;
        ++widgets;
        SCOPED_TRACE(w->metaObject()->className());
        ring().setFocusVisible(false);
        key(w);
        EXPECT_TRUE(ring().isFocusVisible()) << "a key in it";
        click(w);
        EXPECT_FALSE(ring().isFocusVisible()) << "a press in it";
    }
    EXPECT_GT(widgets, 10);
    bool tableSeen = false;
    for (QWidget* w = widgetOf(vc->tabularDataTableView); w; w = w->parentWidget())
        tableSeen = tableSeen || w == window();
    EXPECT_TRUE(tableSeen) << "the values panel is in the window";
    // The list's own filter on its rows' area takes a left press for dragging: the press counts
    // all the same.
    auto* list = qobject_cast<QAbstractScrollArea*>(widgetOf(vc->tabularDataTableView));
    ASSERT_NE(list, nullptr);
    ring().setFocusVisible(true);
    QTest::mouseClick(list->viewport(), Qt::LeftButton);
    EXPECT_FALSE(ring().isFocusVisible()) << "a left press in the list";

    QWidget* field = widgetOf(vc->valueField);
    QContextMenuEvent rightClick(
        QContextMenuEvent::Mouse, QPoint(10, 10), field->mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(field, &rightClick);
    QWidget* menu = QApplication::activePopupWidget();
    ASSERT_NE(menu, nullptr);
    ring().setFocusVisible(false);
    key(menu);
    EXPECT_FALSE(ring().isFocusVisible()) << "a key in the menu";
    ring().setFocusVisible(true);
    click(menu);
    EXPECT_TRUE(ring().isFocusVisible()) << "a press in the menu";
    menu->close();
    QApplication::processEvents();
}

TEST_F(FocusMark, ALockedButtonAndTheGuideAreMarkedToo)
{
    QWidget* run = widgetOf(vc->stopWatch);
    run->setFocus();
    press(run, Qt::Key_Space); // Run: the stop button takes the focus, locked for 6 s
    runLoop->advance(0.1);
    QPushButton* stop = buttonNamed(QStringLiteral("Stop animating graph"));
    ASSERT_NE(stop, nullptr);
    ASSERT_TRUE(stop->hasFocus());
    ASSERT_TRUE(ring().ringOnScreen().has_value()) << "the locked stop button shows where the focus is";
    EXPECT_EQ(*ring().ringOnScreen(), onScreen(stop).adjusted(-4, -4, 4, 4));

    // The info screen's guide, on a dark page: the mark turns light to stand out.
    vc->info(nullptr);
    runLoop->advance(2.0);
    QWidget* guide = nullptr;
    for (QWidget* w : window()->findChildren<QWidget*>())
        if (w->isVisible() && (w->focusPolicy() & Qt::TabFocus) && w->inherits("QLabel"))
            guide = w;
    ASSERT_NE(guide, nullptr);
    guide->setFocus();
    press(guide, Qt::Key_Down);
    ASSERT_TRUE(ring().ringOnScreen().has_value()) << "the guide shows where the focus is";
    const platform::Color page
        = platform::fromQColor(QColor(picture().pixel(onScreen(guide).left() - 6, onScreen(guide).top())));
    EXPECT_GE(
        platform::contrastRatio(platform::fromQColor(ring().color()), page), platform::focusMarkContrast);
}

// The list marks its focused row itself: a ring along the row's own edge, its outer 2 points, in
// one colour that stands out 3:1 from the row. Bevelled corners may leave out the few pixels
// nearest each corner.
TEST_F(FocusMark, TheListRingsItsFocusedRowAlongTheRowsEdge)
{
    app->screen().setRoom([] { return platform::Screen::Room {{3840, 2160}, {8, 40}}; });
    for (const double zoom : {1.0, 2.0}) {
        SCOPED_TRACE("zoom " + std::to_string(zoom));
        app->screen().setZoom(zoom);
        vc->tableButtonWasPressed(nullptr);
        runLoop->advance(0.6);
        auto* list = qobject_cast<QAbstractScrollArea*>(widgetOf(vc->tabularDataTableView));
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(list->hasFocus());
        press(list, Qt::Key_Down);
        ASSERT_TRUE(ring().isFocusVisible());
        const QImage marked = picture();
        ring().setFocusVisible(false);
        const QImage unmarked = picture();
        ring().setFocusVisible(true);

        const platform::Rect r = vc->tabularDataTableView->rectForRow(vc->tabularDataTableView->focusedRow());
        const QRect row(list->viewport()->mapTo(window(), QPoint(0, qRound(r.minY() * zoom))),
            QSize(list->viewport()->width(), qRound(r.height() * zoom)));
        const int band = qRound(platform::FocusRing::width * zoom);
        const QRect inside = row.adjusted(band, band, -band, -band);
        std::optional<QRgb> mark;
        int outside = 0, unmarkedInBand = 0, otherColour = 0, faint = 0;
        for (int y = 0; y < marked.height(); ++y)
            for (int x = 0; x < marked.width(); ++x) {
                const bool inBand = row.contains(x, y) && !inside.contains(x, y);
                if (!inBand) {
                    outside += marked.pixel(x, y) != unmarked.pixel(x, y);
                    continue;
                }
                // Pixels from the nearest corner, along each edge.
                const int dx = std::min(x - row.left(), row.right() - x);
                const int dy = std::min(y - row.top(), row.bottom() - y);
                const bool bevelled = dx + dy + 1 <= band / 2;
                if (marked.pixel(x, y) == unmarked.pixel(x, y)) {
                    unmarkedInBand += !bevelled;
                    continue;
                }
                if (!mark)
                    mark = marked.pixel(x, y);
                otherColour += marked.pixel(x, y) != *mark;
                faint += platform::contrastRatio(platform::fromQColor(QColor(unmarked.pixel(x, y))),
                             platform::fromQColor(QColor(marked.pixel(x, y))))
                    < platform::focusMarkContrast;
            }
        EXPECT_EQ(outside, 0) << "pixels changed away from the row's edge";
        EXPECT_EQ(unmarkedInBand, 0) << "pixels of the row's edge left unmarked";
        EXPECT_EQ(otherColour, 0) << "the ring is one colour";
        EXPECT_EQ(faint, 0) << "ring pixels with less than 3:1 against the row";

        press(list, Qt::Key_Escape);
        runLoop->advance(0.6);
    }
}

TEST(FocusMarkColor, StandsOutFromEveryBackgroundItIsDrawnOver)
{
    using platform::Color;
    const Color highlight {48 / 255.0f, 140 / 255.0f, 198 / 255.0f, 1.0f};
    struct Row {
        const char* name;
        std::vector<Color> backgrounds;
    };
    const Row rows[] = {
        {"white page", {Color::whiteColor()}},
        {"pale blue backdrop and grey page",
            {{206 / 255.0f, 222 / 255.0f, 240 / 255.0f, 1}, {236 / 255.0f, 240 / 255.0f, 245 / 255.0f, 1}}},
        {"dark page", {{38 / 255.0f, 44 / 255.0f, 56 / 255.0f, 1}}},
        {"black", {Color::blackColor()}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Color mark = platform::focusMarkColor(highlight, row.backgrounds);
        for (const Color& b : row.backgrounds)
            EXPECT_GE(platform::contrastRatio(mark, b), 3.0);
    }
    // WCAG's own figures: black on white is 21:1, a colour against itself 1:1.
    EXPECT_NEAR(platform::contrastRatio(Color::blackColor(), Color::whiteColor()), 21.0, 1e-9);
    EXPECT_NEAR(platform::contrastRatio(highlight, highlight), 1.0, 1e-9);
    // #767676 on white is the classic 4.54:1.
    EXPECT_NEAR(platform::contrastRatio({118 / 255.0f, 118 / 255.0f, 118 / 255.0f, 1}, Color::whiteColor()),
        4.54, 0.01);
}

} // namespace
