// Zoom: the whole window, its content and its size, scaled by one factor from points to pixels.
// The picture at a zoom is checked against the picture at 100 % drawn on a denser device (a pixel
// ratio of the same factor), which is what the zoom is meant to look like.

#include "platform/core/Zoom.h"
#include "AccessibilityRecorder.h"
#include "AppFixture.h"
#include "PictureComparison.h"
#include "Probe.h"
#include "info.h"
#include "platform/qt/FlipTransition_p.h"
#include "platform/qt/Screen_p.h"
#include "platform/qt/WidgetBacking_p.h"

#include <QAccessible>
#include <QApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMoveEvent>
#include <QPainter>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QTime>
#include <QWheelEvent>

#include <cmath>
#include <functional>
#include <string>

using platform::Zoom;

namespace {

TEST(ZoomSteps, EachStepGoesToTheNextOneAndStopsAtTheEnds)
{
    const struct {
        const char* name;
        double from, larger, smaller;
    } cases[] = {
        {"from 100 %", 1.0, 1.1, 0.9},
        {"from the smallest", 0.5, 0.67, 0.5},
        {"from the largest", 3.0, 3.0, 2.5},
        {"from 67 %", 0.67, 0.75, 0.5},
        {"from between two steps", 1.2, 1.25, 1.1},
        {"from below the smallest", 0.3, 0.5, 0.5},
        {"from above the largest", 4.0, 3.0, 3.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(Zoom::larger(c.from), c.larger);
        EXPECT_DOUBLE_EQ(Zoom::smaller(c.from), c.smaller);
    }
}

// A window of 320 x 480 points and a frame of 8 x 40 pixels: at zoom z it needs 320 z + 8 by
// 480 z + 40 pixels.
TEST(ZoomSteps, TheFirstZoomIsTheLargestUpTo100PercentThatFits)
{
    const struct {
        const char* name;
        double width, height, zoom;
    } cases[] = {
        {"a large screen stays at 100 %", 1920, 1080, 1.0},
        {"room for exactly 100 %", 328, 520, 1.0},
        {"a pixel short of 100 %", 328, 519, 0.9},
        // 1280 x 800 at a scale of 2: 480 z + 40 <= 400 gives z <= 0.75.
        {"1280 x 800 at scale 2", 640, 400, 0.75},
        {"room for exactly 90 %", 296, 472, 0.9},
        {"a pixel short of 90 %", 296, 471, 0.8},
        // 320 z + 8 <= 200 gives z <= 0.6: the next step down is 50 %.
        {"narrow", 200, 1000, 0.5},
        {"too small for any step", 100, 100, 0.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(Zoom::fitting(320, 480, 8, 40, c.width, c.height), c.zoom);
    }
}

// The screen in a window of any size: as large as fits, proportions kept, centred.
TEST(ZoomFit, TheScreenIsShownAsLargeAsTheWindowAllowsAndCentred)
{
    const struct {
        const char* name;
        int windowWidth, windowHeight;
        double scale;
        QRect content;
    } cases[] = {
        {"the window at 100 %", 320, 480, 1.0, {0, 0, 320, 480}},
        {"the window at 200 %", 640, 960, 2.0, {0, 0, 640, 960}},
        // 748 / 480 = 1.5583: 498.67 x 748, of which the whole 498 pixels show, centred.
        {"maximized on Weston", 1100, 748, 748.0 / 480.0, {301, 0, 498, 748}},
        {"full HD", 1920, 1080, 2.25, {600, 0, 720, 1080}},
        // 360 / 320 = 1.125: 360 x 540, with 90 pixels above and below.
        {"a phone", 360, 720, 1.125, {0, 90, 360, 540}},
        // 300 / 480 = 0.625: 200 x 300, with 50 pixels either side.
        {"a small square", 300, 300, 0.625, {50, 0, 200, 300}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Zoom::Fit fit = Zoom::fit(320, 480, c.windowWidth, c.windowHeight);
        EXPECT_DOUBLE_EQ(fit.scale, c.scale);
        EXPECT_EQ(QRect(fit.x, fit.y, fit.width, fit.height), c.content);
    }
}

class Zoomed : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        launch();
        // A desktop with room for every step.
        app->screen().setRoom([] { return platform::Screen::Room {{3840, 2160}, {8, 40}}; });
        showWindow();
    }

    double zoom() const { return app->screen().zoom(); }

    // The window at `ratio` pixels a pixel, as the desktop would draw it on such a screen.
    QImage picture(qreal ratio = 1.0) const
    {
        QImage image(window()->size() * ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        window()->render(&image);
        image.setDevicePixelRatio(1.0);
        return image;
    }

    void expectWindowSizeFor(double z) const
    {
        const QSize expected(static_cast<int>(std::lround(320 * z)), static_cast<int>(std::lround(480 * z)));
        EXPECT_EQ(window()->size(), expected);
        // The window manager may still make it any size from the smallest step's up.
        EXPECT_EQ(window()->minimumSize(), platform::Screen::minimumWindowSize());
        EXPECT_EQ(window()->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    }

    // The flips under way.
    std::vector<QWidget*> turns() const
    {
        std::vector<QWidget*> found;
        for (QWidget* w : window()->findChildren<QWidget*>())
            if (dynamic_cast<platform::FlipTransition*>(w) && w->isVisible())
                found.push_back(w);
        return found;
    }

    static QRectF zoomedRect(const QRectF& r, double scale)
    {
        return {r.x() * scale, r.y() * scale, r.width() * scale, r.height() * scale};
    }

    // Where a widget of the window lies, relative to the window, in pixels.
    QRect placeOf(const QWidget* widget) const
    {
        return QRect(widget->mapTo(window(), QPoint(0, 0)), widget->size());
    }
};

TEST_F(Zoomed, TheKeysStepTheZoomWhereverTheFocusIsAndTheWindowFollows)
{
    const struct {
        const char* where;
        std::function<QWidget*(ViewController&)> widget;
    } places[] = {
        {"the text field", [](ViewController& c) { return platform::widgetOf(*c.valueField); }},
        {"the slider", [](ViewController& c) { return platform::widgetOf(*c.slider); }},
        {"the Run button", [](ViewController& c) { return platform::widgetOf(*c.stopWatch); }},
        {"the graph", [](ViewController& c) { return platform::widgetOf(*c.graphingView); }},
    };
    for (const auto& place : places) {
        SCOPED_TRACE(place.where);
        QWidget* focused = place.widget(*vc);
        focused->setFocus();
        const std::string before = vc->valueField->text();
        const struct {
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
            double zoom;
        } presses[] = {
            {Qt::Key_Plus, Qt::ControlModifier, 1.1},
            {Qt::Key_Equal, Qt::ControlModifier, 1.25},
            {Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier, 1.5},
            {Qt::Key_Plus, Qt::ControlModifier, 1.75},
            {Qt::Key_Plus, Qt::ControlModifier, 2.0},
            {Qt::Key_Plus, Qt::ControlModifier, 2.5},
            {Qt::Key_Plus, Qt::ControlModifier, 3.0},
            {Qt::Key_Plus, Qt::ControlModifier, 3.0}, // the largest
            {Qt::Key_0, Qt::ControlModifier, 1.0},
            {Qt::Key_Minus, Qt::ControlModifier, 0.9},
            {Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier, 0.8},
            {Qt::Key_Minus, Qt::ControlModifier, 0.75},
            {Qt::Key_Minus, Qt::ControlModifier, 0.67},
            {Qt::Key_Minus, Qt::ControlModifier, 0.5},
            {Qt::Key_Minus, Qt::ControlModifier, 0.5}, // the smallest
            {Qt::Key_0, Qt::ControlModifier | Qt::KeypadModifier, 1.0},
        };
        for (const auto& press : presses) {
            QTest::keyClick(focused, press.key, press.modifiers);
            EXPECT_DOUBLE_EQ(zoom(), press.zoom)
                << "after key " << QKeySequence(press.key).toString().toStdString();
            expectWindowSizeFor(zoom());
        }
        // The keys typed nothing and left the focus where it was.
        EXPECT_EQ(vc->valueField->text(), before);
        EXPECT_TRUE(focused->hasFocus());
    }
}

TEST_F(Zoomed, CtrlWithTheWheelZoomsAndTheWheelAloneDoesNot)
{
    QWidget* slider = platform::widgetOf(*vc->slider);
    const float value = vc->slider->value();
    auto turn = [slider](int angle, Qt::KeyboardModifiers modifiers) {
        const QPointF at(slider->width() / 2.0, slider->height() / 2.0);
        QWheelEvent wheel(at, slider->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton, modifiers,
            Qt::NoScrollPhase, false);
        QApplication::sendEvent(slider, &wheel);
    };
    turn(120, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(zoom(), 1.1);
    turn(-240, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(zoom(), 0.9);
    // A touchpad's small steps zoom once they add up to a notch.
    turn(60, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(zoom(), 0.9);
    turn(60, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(zoom(), 1.0);
    expectWindowSizeFor(1.0);
    // Ctrl with the wheel left the slider alone; the wheel alone is the slider's.
    EXPECT_EQ(vc->slider->value(), value);
    turn(120, Qt::NoModifier);
    EXPECT_DOUBLE_EQ(zoom(), 1.0);
}

TEST_F(Zoomed, ViewsAndAccessibleFramesScaleWithTheZoom)
{
    struct Item {
        const char* name;
        std::function<QAccessibleInterface*()> interface;
    };
    QWidget* graph = platform::widgetOf(*vc->graphingView);
    const std::vector<Item> items {
        {"the graph", [graph] { return QAccessible::queryAccessibleInterface(graph); }},
        {"the graph's first element",
            [graph] { return QAccessible::queryAccessibleInterface(graph)->child(0); }},
        {"the graph's last element",
            [graph] { return QAccessible::queryAccessibleInterface(graph)->child(3); }},
        {"the text field",
            [this] { return QAccessible::queryAccessibleInterface(platform::widgetOf(*vc->valueField)); }},
        {"the Run button",
            [this] { return QAccessible::queryAccessibleInterface(platform::widgetOf(*vc->stopWatch)); }},
    };
    auto inWindow = [this](QRect r) { return r.translated(-window()->mapToGlobal(QPoint(0, 0))); };
    std::vector<QRect> at100;
    for (const auto& item : items) {
        QAccessibleInterface* iface = item.interface();
        ASSERT_NE(iface, nullptr) << item.name;
        at100.push_back(inWindow(iface->rect()));
        ASSERT_FALSE(at100.back().isEmpty()) << item.name;
    }
    for (const double z : {2.0, 0.5, 1.5}) {
        app->screen().setZoom(z);
        QApplication::processEvents();
        for (size_t i = 0; i < items.size(); ++i) {
            SCOPED_TRACE(std::string(items[i].name) + " at zoom " + std::to_string(z));
            const QRect r = inWindow(items[i].interface()->rect());
            const QRectF expected(
                at100[i].x() * z, at100[i].y() * z, at100[i].width() * z, at100[i].height() * z);
            EXPECT_NEAR(r.x(), expected.x(), 1.0);
            EXPECT_NEAR(r.y(), expected.y(), 1.0);
            EXPECT_NEAR(r.width(), expected.width(), 1.5);
            EXPECT_NEAR(r.height(), expected.height(), 1.5);
        }
        // The views keep their frames in points.
        EXPECT_EQ(vc->graphingView->frame(), (platform::Rect {20, 36, 280, 200}));
    }
}

// The values panel: its rows are views placed by the list, and a screen reader reads each row at
// the frame it shows at.
TEST_F(Zoomed, TheValuesRowsAndTheirAccessibleFramesScale)
{
    vc->tableButtonWasPressed(nullptr);
    runLoop->advance(1.0);
    QApplication::processEvents();
    QWidget* list = platform::widgetOf(*vc->tabularDataTableView);
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(list);
    ASSERT_NE(table, nullptr);
    ASSERT_GT(table->childCount(), 2);
    auto inWindow = [this](QRect r) { return r.translated(-window()->mapToGlobal(QPoint(0, 0))); };
    const QRect first = inWindow(table->child(0)->rect()), second = inWindow(table->child(1)->rect());
    ASSERT_FALSE(first.isEmpty());
    const float rowHeight = vc->tabularDataTableView->rowHeight();
    EXPECT_NEAR(second.y() - first.y(), rowHeight, 1.0);

    app->screen().setZoom(2.0);
    QApplication::processEvents();
    for (const int row : {0, 1}) {
        SCOPED_TRACE("row " + std::to_string(row));
        const QRect at100 = row == 0 ? first : second;
        const QRect r = inWindow(table->child(row)->rect());
        EXPECT_NEAR(r.x(), 2 * at100.x(), 1.0);
        EXPECT_NEAR(r.y(), 2 * at100.y(), 1.0);
        EXPECT_NEAR(r.height(), 2 * at100.height(), 1.5);
        // The row's width is the list's inside, which keeps its scroll bar's pixels.
        EXPECT_GT(r.width(), 2 * at100.width() - 20);
        // The row's view lies where the screen reader says.
        auto* cell
            = vc->tabularDataTableView->cellForRowAtIndexPath(platform::IndexPath {.section = 0, .row = row});
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(placeOf(platform::widgetOf(*cell)).top(), r.top());
        EXPECT_NEAR(placeOf(platform::widgetOf(*cell)).height(), r.height(), 1.0);
    }
}

// The slider's handle is taken where it shows: pressed at its middle at 200 % and dragged to the
// slider's right end, it sets the largest value.
TEST_F(Zoomed, TheSlidersHandleIsDraggedWhereItShows)
{
    typeIntoField("0");
    app->screen().setZoom(2.0);
    QApplication::processEvents();
    auto* slider = static_cast<QSlider*>(platform::widgetOf(*vc->slider));
    // Where the style puts the handle in the slider's frame in points, taken to pixels.
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.rect = QRect(0, 0, 284, 24);
    option.orientation = Qt::Horizontal;
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = option.sliderValue = slider->value();
    option.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderHandle;
    const QRect handle
        = slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider);
    const QPoint middle = handle.center() * 2;
    ASSERT_NEAR(middle.x(), slider->width() / 2, 4) << "C = 0 puts the handle half-way";

    QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, middle);
    for (int x = middle.x(); x <= slider->width() + 20; x += 40)
        QTest::mouseMove(slider, QPoint(x, middle.y()));
    QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, QPoint(slider->width() + 20, middle.y()));
    EXPECT_FLOAT_EQ(vc->slider->value(), 2.0f);
}

// The message about an unexpected error spans the window at any zoom, in text of the zoom's size.
TEST_F(Zoomed, TheErrorMessageSpansTheWindowAtTheZoom)
{
    QLabel* message = app->screen().errorMessage();
    const QFont unzoomed = message->font();
    app->screen().setZoom(2.0);
    app->screen().showErrorMessage("the test's own error");
    QApplication::processEvents();
    EXPECT_EQ(message->geometry().left(), 0);
    EXPECT_EQ(message->width(), 640);
    EXPECT_GE(message->height(), 80);
    if (unzoomed.pixelSize() > 0)
        EXPECT_EQ(message->font().pixelSize(), 2 * unzoomed.pixelSize());
    else
        EXPECT_DOUBLE_EQ(message->font().pointSizeF(), 2 * unzoomed.pointSizeF());
    EXPECT_EQ(message->margin(), 16);

    app->screen().setZoom(0.5);
    EXPECT_EQ(message->width(), 160) << "a message shown when the zoom changes follows it";
    app->screen().setZoom(1.0);
    EXPECT_EQ(message->width(), 320);
    EXPECT_EQ(message->font(), unzoomed);
}

// The whole window at 200 % against the window at 100 % on a screen of two pixels a point.
TEST_F(Zoomed, TheWindowAt200PercentIsTheWindowAtPixelRatioTwo)
{
    typeIntoField("-0.5");
    QImage reference, program;
    QFont fieldFontAt100;
    // The status strip shows the time: both pictures are taken within one minute.
    do {
        const QTime started = QTime::currentTime();
        app->screen().setZoom(1.0);
        QApplication::processEvents();
        fieldFontAt100 = widgetOf(vc->valueField)->font();
        reference = picture(2.0);
        app->screen().setZoom(2.0);
        QApplication::processEvents();
        program = picture();
        if (QTime::currentTime().minute() == started.minute())
            break;
    } while (true);
    ASSERT_EQ(program.size(), reference.size());
    ASSERT_EQ(program.size(), QSize(640, 960));
    const struct {
        const char* name;
        platform::View* view;
    } parts[] = {
        {"the graph", vc->graphingView},
        {"the formula", vc->resultLabel},
        {"the slider", vc->slider},
        {"the Run button", vc->stopWatch},
        {"the Values button", vc->stopWatch2},
    };
    {
        // The whole window but the text field, which is Qt's own line edit: it lays its text out
        // in pixels, at its font made larger, and is checked apart below.
        SCOPED_TRACE("the whole window");
        const platform::Rect f = vc->valueField->convertRectToScreen(vc->valueField->bounds());
        const QRect field
            = QRectF(f.minX() * 2 - 8, f.minY() * 2 - 8, f.width() * 2 + 16, f.height() * 2 + 16)
                  .toAlignedRect();
        QImage withoutField = program.copy();
        {
            QPainter p(&withoutField);
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.drawImage(field.topLeft(), reference.copy(field));
        }
        const Comparison result = compare(withoutField, reference);
        expectAlike(result);
    }
    for (const auto& part : parts) {
        SCOPED_TRACE(part.name);
        const platform::Rect f = part.view->convertRectToScreen(part.view->bounds());
        // The part and a margin round it, in pixels at 200 %.
        const QRect area = QRectF(f.minX() * 2 - 8, f.minY() * 2 - 8, f.width() * 2 + 16, f.height() * 2 + 16)
                               .toAlignedRect()
                               .intersected(program.rect());
        const Comparison result = compare(program.copy(area), reference.copy(area));
        RecordProperty(std::string(part.name) + ": edge pixels differing",
            std::to_string(result.edgeDiffering) + " of " + std::to_string(result.referenceEdgePixels));
        expectAlike(result);
    }
    {
        // The text field: its frame stays Qt's own, its text is twice as large.
        SCOPED_TRACE("the text field");
        const QLineEdit* field = static_cast<QLineEdit*>(platform::widgetOf(*vc->valueField));
        const QFont unzoomed = fieldFontAt100;
        const QFont zoomed = field->font();
        if (unzoomed.pixelSize() > 0)
            EXPECT_EQ(zoomed.pixelSize(), 2 * unzoomed.pixelSize());
        else
            EXPECT_DOUBLE_EQ(zoomed.pointSizeF(), 2 * unzoomed.pointSizeF());
        const QString text = field->text();
        const double ratio
            = QFontMetricsF(zoomed).horizontalAdvance(text) / QFontMetricsF(unzoomed).horizontalAdvance(text);
        EXPECT_NEAR(ratio, 2.0, 0.1);
    }
    if (HasFailure()) {
        program.save(QStringLiteral("/tmp/zoom-program.png"));
        reference.save(QStringLiteral("/tmp/zoom-reference.png"));
        ADD_FAILURE() << "both pictures saved in /tmp as zoom-*.png";
    }
}

// However the desktop sizes the window, the screen shows whole at the largest scale that fits,
// centred, the page's colour round it; the graph looks as the 100 % graph on a device as much
// denser, and the accessible frames follow.
TEST_F(Zoomed, AWindowOfAnySizeShowsTheScreenAsLargeAsFits)
{
    typeIntoField("-0.5");
    app->screen().setZoom(1.0);
    const platform::Rect g = vc->graphingView->convertRectToScreen(vc->graphingView->bounds());
    const QRectF graph(
        g.minX() - 4, g.minY() - 4, g.width() + 8, g.height() + 8); // the border's antialiasing
    QAccessibleInterface* slider = QAccessible::queryAccessibleInterface(widgetOf(vc->slider));
    ASSERT_NE(slider, nullptr);
    const platform::Rect sf = vc->slider->convertRectToScreen(vc->slider->bounds());
    const QColor page(236, 240, 245); // the main screen's own colour
    const struct {
        const char* name;
        QSize window;
        double scale;
        QRect content;
    } cases[] = {
        {"maximized on Weston", {1100, 748}, 748.0 / 480.0, {301, 0, 498, 748}},
        {"full HD", {1920, 1080}, 2.25, {600, 0, 720, 1080}},
        {"a phone", {360, 720}, 1.125, {0, 90, 360, 540}},
        {"a small square", {300, 300}, 0.625, {50, 0, 200, 300}},
        {"back to 100 %", {320, 480}, 1.0, {0, 0, 320, 480}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        window()->resize(c.window);
        QApplication::processEvents();
        ASSERT_EQ(window()->size(), c.window);
        EXPECT_DOUBLE_EQ(zoom(), c.scale);
        const QImage shown = picture();
        // Round the content, the page's colour.
        const QRect all(QPoint(0, 0), c.window);
        for (const QPoint& at : {QPoint(0, 0), QPoint(all.right(), all.bottom()), QPoint(all.width() / 2, 0),
                 QPoint(0, all.height() / 2)}) {
            if (!c.content.contains(at)) {
                EXPECT_EQ(QColor(shown.pixel(at)), page) << "at " << at.x() << "," << at.y();
            }
        }
        // The graph: the 100 % screen drawn on a device `scale` times as dense.
        app->screen().setZoom(1.0);
        QApplication::processEvents();
        // Views lie on whole pixels, to stay sharp: the main screen's is where its place at the
        // scale rounds to, and the graph on it is drawn from there; so is the reference.
        const platform::Rect m = vc->view()->convertRectToScreen(vc->view()->bounds());
        const QPointF exact = QPointF(m.minX(), m.minY()) * c.scale;
        const QPointF snapped(std::lround(exact.x()), std::lround(exact.y()));
        QImage reference(c.content.size(), QImage::Format_ARGB32_Premultiplied);
        reference.fill(Qt::transparent);
        {
            QPainter painter(&reference);
            painter.translate(snapped - exact);
            painter.scale(c.scale, c.scale);
            window()->render(&painter);
        }
        window()->resize(c.window);
        QApplication::processEvents();
        const QRect area
            = zoomedRect(graph, c.scale).toAlignedRect().intersected(QRect(QPoint(0, 0), c.content.size()));
        const QImage program = picture().copy(area.translated(c.content.topLeft()));
        const Comparison result = compare(program, reference.copy(area));
        expectAlike(result);
        if (HasFailure()) {
            program.save(QStringLiteral("/tmp/fit-program.png"));
            reference.copy(area).save(QStringLiteral("/tmp/fit-reference.png"));
            FAIL() << "both pictures saved in /tmp as fit-*.png";
        }
        // A reader finds the slider where it shows.
        const QRect expected = zoomedRect(QRectF(sf.minX(), sf.minY(), sf.width(), sf.height()), c.scale)
                                   .toAlignedRect()
                                   .translated(window()->mapToGlobal(c.content.topLeft()));
        EXPECT_LE((slider->rect().topLeft() - expected.topLeft()).manhattanLength(), 2);
        EXPECT_LE(std::abs(slider->rect().width() - expected.width()), 2);
    }
}

// Round the screen, the window takes the colour of the page in front: the info screen's own
// while it shows, the main screen's again after.
TEST_F(Zoomed, RoundTheScreenIsTheColourOfThePageInFront)
{
    window()->resize(1100, 748);
    QApplication::processEvents();
    const auto besideTheScreen = [this] { return QColor(picture().pixel(10, 374)); };
    EXPECT_EQ(besideTheScreen(), QColor(236, 240, 245));
    vc->info(nullptr);
    runLoop->advance(platform::FlipTransition::duration + 0.1);
    EXPECT_EQ(besideTheScreen(), QColor(38, 44, 56));
    dynamic_cast<info*>(platform::Probe::modalViewController(*vc))->back(nullptr);
    runLoop->advance(platform::FlipTransition::duration + 0.1);
    EXPECT_EQ(besideTheScreen(), QColor(236, 240, 245));
}

// The info screen, its title, its guide (rich text) and its Back button, the same way.
TEST_F(Zoomed, TheInfoScreenAt200PercentIsTheInfoScreenAtPixelRatioTwo)
{
    vc->info(nullptr);
    runLoop->advance(platform::FlipTransition::duration + 0.1);
    QApplication::processEvents();
    ASSERT_NE(dynamic_cast<info*>(platform::Probe::modalViewController(*vc)), nullptr);
    QImage reference, program;
    do {
        const QTime started = QTime::currentTime();
        app->screen().setZoom(1.0);
        QApplication::processEvents();
        reference = picture(2.0);
        app->screen().setZoom(2.0);
        QApplication::processEvents();
        program = picture();
        if (QTime::currentTime().minute() == started.minute())
            break;
    } while (true);
    ASSERT_EQ(program.size(), reference.size());
    const Comparison result = compare(program, reference);
    RecordProperty("edge pixels differing",
        std::to_string(result.edgeDiffering) + " of " + std::to_string(result.referenceEdgePixels));
    expectAlike(result);
    if (HasFailure()) {
        program.save(QStringLiteral("/tmp/zoom-info-program.png"));
        reference.save(QStringLiteral("/tmp/zoom-info-reference.png"));
        ADD_FAILURE() << "differences within (" << result.where.x() << ", " << result.where.y() << ") "
                      << result.where.width() << " x " << result.where.height() << ";" << result.examples
                      << " both pictures saved in /tmp as zoom-info-*.png";
    }
}

// Back at 100 %, the window is exactly as it was before it was zoomed.
TEST_F(Zoomed, BackAt100PercentEveryPixelAndPlaceIsAsBefore)
{
    const QImage before = picture();
    std::vector<QRect> places;
    const QList<QWidget*> widgets = window()->findChildren<QWidget*>();
    for (const QWidget* w : widgets)
        places.push_back(placeOf(w));
    const QFont resultFont = platform::widgetOf(*vc->resultLabel)->font();

    for (const double z : {2.0, 0.67, 3.0}) {
        app->screen().setZoom(z);
        QApplication::processEvents();
    }
    QTest::keyClick(platform::widgetOf(*vc->valueField), Qt::Key_0, Qt::ControlModifier);
    QApplication::processEvents();

    EXPECT_EQ(picture(), before);
    ASSERT_EQ(window()->findChildren<QWidget*>(), widgets);
    for (qsizetype i = 0; i < widgets.size(); ++i)
        EXPECT_EQ(placeOf(widgets[i]), places[static_cast<size_t>(i)])
            << widgets[i]->metaObject()->className();
    EXPECT_EQ(platform::widgetOf(*vc->resultLabel)->font(), resultFont);
    expectWindowSizeFor(1.0);
}

// Zooming while things move: the sweep, the flip to the info screen and the values panel's slide
// go on, and when they end every view is where its frame says at the zoom then.
TEST_F(Zoomed, ZoomingDuringTheSweepTheFlipAndTheSlideLeavesNothingStale)
{
    auto expectPlacedAtZoom = [this](platform::View* view) {
        const platform::Rect f = view->convertRectToScreen(view->bounds());
        const double z = zoom();
        const QRect expected(static_cast<int>(std::lround(f.minX() * z)),
            static_cast<int>(std::lround(f.minY() * z)),
            static_cast<int>(std::lround(f.maxX() * z)) - static_cast<int>(std::lround(f.minX() * z)),
            static_cast<int>(std::lround(f.maxY() * z)) - static_cast<int>(std::lround(f.minY() * z)));
        const QRect shown = placeOf(platform::widgetOf(*view));
        EXPECT_NEAR(shown.x(), expected.x(), 1);
        EXPECT_NEAR(shown.y(), expected.y(), 1);
        EXPECT_NEAR(shown.width(), expected.width(), 1);
        EXPECT_NEAR(shown.height(), expected.height(), 1);
    };

    // The sweep.
    vc->stopWatchButtonWasPressed(nullptr);
    runLoop->advance(0.5);
    const std::string during = vc->valueField->text();
    app->screen().setZoom(2.0);
    runLoop->advance(0.5);
    EXPECT_NE(vc->valueField->text(), during) << "the sweep goes on";
    vc->stopWatchButtonWasPressed(nullptr);
    runLoop->advance(0.1);
    SCOPED_TRACE("after the sweep");
    expectPlacedAtZoom(vc->slider);
    expectPlacedAtZoom(vc->valueField);

    // The values panel, zoomed out half-way in and half-way out again.
    vc->tableButtonWasPressed(nullptr);
    runLoop->advance(0.2);
    app->screen().setZoom(1.5);
    runLoop->advance(1.0);
    {
        SCOPED_TRACE("the values panel in");
        expectPlacedAtZoom(vc->tabularDataView);
        expectPlacedAtZoom(vc->tabularDataTableView);
        auto* row
            = vc->tabularDataTableView->cellForRowAtIndexPath(platform::IndexPath {.section = 0, .row = 0});
        ASSERT_NE(row, nullptr);
        expectPlacedAtZoom(row);
    }
    vc->tableButtonWasPressed(nullptr);
    runLoop->advance(0.2);
    app->screen().setZoom(1.0);
    runLoop->advance(1.0);

    // The flip to the info screen and back, zoomed in half-way through each.
    constexpr double flip = platform::FlipTransition::duration;
    vc->info(nullptr);
    runLoop->advance(flip / 2);
    app->screen().setZoom(2.0);
    ASSERT_FALSE(turns().empty());
    for (QWidget* turning : turns())
        EXPECT_EQ(turning->size(), QSize(640, 920)) << "the turn covers the screen below the strip";
    runLoop->advance(flip);
    QApplication::processEvents();
    auto* presented = dynamic_cast<info*>(platform::Probe::modalViewController(*vc));
    ASSERT_NE(presented, nullptr);
    {
        SCOPED_TRACE("the info screen");
        expectPlacedAtZoom(presented->view());
        for (platform::View* sub : presented->view()->subviews())
            expectPlacedAtZoom(sub);
    }
    presented->back(nullptr);
    runLoop->advance(flip / 2);
    app->screen().setZoom(0.5);
    runLoop->advance(flip);
    QApplication::processEvents();
    EXPECT_TRUE(turns().empty());
    SCOPED_TRACE("back on the main screen");
    expectPlacedAtZoom(vc->stopWatch);
    expectPlacedAtZoom(vc->valueField);
    expectWindowSizeFor(0.5);
}

// The zoom keys never make the window larger than the desktop leaves room for; maximized or full
// screen, the window's size is the desktop's, and the keys only say the scale shown.
TEST(ZoomKeys, StayWithinTheScreenAndOnlySayTheScaleOfAMaximizedWindow)
{
    AccessibilityRecorder heard;
    LaunchedApp launched;
    ASSERT_FALSE(launched.launch().has_value());
    platform::Screen& screen = launched.app->screen();
    // 1280 x 1024 with a title bar: 480 z + 40 <= 1024 allows up to 200 %.
    screen.setRoom([] { return platform::Screen::Room {{1280, 1024}, {8, 40}}; });
    launched.showWindow();
    QWidget* window = launched.window();
    const auto ctrl = [window](Qt::Key key) { QTest::keyClick(window, key, Qt::ControlModifier); };
    for (const double step : {1.1, 1.25, 1.5, 1.75, 2.0}) {
        ctrl(Qt::Key_Plus);
        EXPECT_DOUBLE_EQ(screen.zoom(), step);
    }
    const size_t saidBefore = heard.announcements().size();
    ctrl(Qt::Key_Plus);
    EXPECT_DOUBLE_EQ(screen.zoom(), 2.0) << "250 % would not fit";
    EXPECT_EQ(window->size(), QSize(640, 960));
    ASSERT_EQ(heard.announcements().size(), saidBefore + 1) << "said once for the refused step";
    EXPECT_EQ(heard.lastAnnouncement(), "Zoom 200 % is the largest that fits the screen.");

    window->showMaximized();
    QApplication::processEvents();
    ASSERT_TRUE(window->isMaximized());
    const QSize maximized = window->size();
    const double shown = screen.zoom();
    EXPECT_DOUBLE_EQ(shown, std::min(maximized.width() / 320.0, maximized.height() / 480.0));
    for (const Qt::Key key : {Qt::Key_Plus, Qt::Key_Minus, Qt::Key_0}) {
        ctrl(key);
        EXPECT_DOUBLE_EQ(screen.zoom(), shown);
        EXPECT_EQ(window->size(), maximized);
        EXPECT_EQ(heard.lastAnnouncement(),
            "Zoom " + std::to_string(std::lround(shown * 100)) + " %, as large as the window.");
    }
    window->showNormal();
}

// F11 leaves full screen for the state the window had before it: maximized stays maximized,
// a normal window comes back at its size; also when the desktop, not F11, made it full screen.
TEST(FullScreen, LeavingItBringsBackTheStateBefore)
{
    LaunchedApp launched;
    ASSERT_FALSE(launched.launch().has_value());
    launched.showWindow();
    QWidget* window = launched.window();
    const QSize normal = window->size();
    const auto f11 = [window] {
        QTest::keyClick(window, Qt::Key_F11);
        QApplication::processEvents();
    };
    const struct {
        const char* name;
        Qt::WindowStates before;
        bool byDesktop; // full screen by the desktop's own way, left by F11
        bool throughNormal; // the desktop passes through the normal state on its way to full screen
    } cases[] = {
        {"maximized", Qt::WindowMaximized, false, false},
        {"normal", Qt::WindowNoState, false, false},
        {"maximized, full screen by the desktop", Qt::WindowMaximized, true, false},
        {"normal after a maximized round", Qt::WindowNoState, false, false},
        {"maximized, through the normal state", Qt::WindowMaximized, false, true},
        {"maximized, full screen by the desktop after an F11 round", Qt::WindowMaximized, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        window->setWindowState(c.before);
        QApplication::processEvents();
        ASSERT_EQ(window->windowState(), c.before);
        if (c.byDesktop)
            window->setWindowState(Qt::WindowFullScreen);
        else
            f11();
        if (c.throughNormal) {
            window->setWindowState(Qt::WindowNoState);
            window->setWindowState(Qt::WindowFullScreen);
        }
        QApplication::processEvents();
        ASSERT_TRUE(window->isFullScreen());
        f11();
        EXPECT_FALSE(window->isFullScreen());
        EXPECT_EQ(window->windowState(), c.before);
        if (!(c.before & Qt::WindowMaximized)) {
            EXPECT_EQ(window->size(), normal);
        }
    }
    window->showNormal();
}

// A window manager's frame is known only once the window shows: a first size that left none
// for it (a bare X display cannot tell whether a window manager runs) becomes the largest step
// that fits with it, once, as the window manager frames and moves the window.
TEST(ZoomAtLaunch, TheFirstSizeAllowsForTheFrameOnceItIsKnown)
{
    LaunchedApp launched;
    platform::Application& app = launched.create();
    bool framed = false;
    // 480 + 40 > 500 with a title bar; 480 z + 40 <= 500 gives 90 %.
    app.screen().setRoom([&framed] {
        return platform::Screen::Room {{328, 500}, framed ? QSize(8, 40) : QSize(0, 0)};
    });
    ASSERT_FALSE(app.launch().has_value());
    QWidget* window = app.screen().widget();
    ASSERT_DOUBLE_EQ(app.screen().zoom(), 1.0) << "no frame known: 100 % fits";
    QMoveEvent notFramedYet(QPoint(0, 0), QPoint(0, 0));
    QApplication::sendEvent(window, &notFramedYet);
    EXPECT_DOUBLE_EQ(app.screen().zoom(), 1.0);

    framed = true;
    QMoveEvent framing(QPoint(4, 36), QPoint(0, 0));
    QApplication::sendEvent(window, &framing);
    EXPECT_DOUBLE_EQ(app.screen().zoom(), 0.9);
    EXPECT_EQ(window->size(), QSize(288, 432));

    // Once only: what the user does afterwards is the user's.
    window->resize(320, 480);
    QMoveEvent later(QPoint(10, 40), QPoint(4, 36));
    QApplication::sendEvent(window, &later);
    EXPECT_EQ(window->size(), QSize(320, 480));
}

// At launch the window starts at the largest zoom up to 100 % that fits the room the desktop
// leaves for it.
TEST(ZoomAtLaunch, TheWindowStartsAtTheLargestZoomThatFits)
{
    const struct {
        const char* name;
        QSize available, frame;
        double zoom;
    } cases[] = {
        {"a large screen", {1920, 1080}, {8, 40}, 1.0},
        // 480 z + 40 <= 400 gives z <= 0.75.
        {"1280 x 800 at scale 2", {640, 400}, {8, 40}, 0.75},
        // 480 z + 40 <= 480 gives z <= 0.917; with no frame 100 % fits.
        {"640 x 480 with a frame", {640, 480}, {8, 40}, 0.9},
        {"640 x 480 with no frame", {640, 480}, {0, 0}, 1.0},
        {"a tiny screen", {100, 100}, {8, 40}, 0.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto runLoop = platform::RunLoop::manual();
        const platform::ClassRegistry classes = applicationClasses();
        platform::Application app(*runLoop, classes, resourceDirectory());
        app.screen().setRoom([&c] { return platform::Screen::Room {c.available, c.frame}; });
        ASSERT_FALSE(app.launch().has_value());
        EXPECT_DOUBLE_EQ(app.screen().zoom(), c.zoom);
        const QSize size(
            static_cast<int>(std::lround(320 * c.zoom)), static_cast<int>(std::lround(480 * c.zoom)));
        EXPECT_EQ(app.screen().widget()->size(), size);
        EXPECT_EQ(app.screen().widget()->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    }
}

} // namespace
