// Lines along the edges at every zoom and at scales the window's size sets, read from the
// picture of the window: each bordered control shows all four of its border lines inside its own
// pixels, and the values list separates its rows as a plain list does, with a thin line under
// every row, of the same thickness under each.

#include "AppFixture.h"
#include "platform/core/Zoom.h"
#include "platform/qt/Screen_p.h"
#include "platform/qt/WidgetBacking_p.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QImage>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

class EdgeLines : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        launch();
        app->screen().setRoom([] { return platform::Screen::Room {{3840, 2160}, {8, 40}}; });
        showWindow();
    }

    QImage picture() const
    {
        QApplication::processEvents();
        return window()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    QRect placeOf(const QWidget* w) const { return QRect(w->mapTo(window(), QPoint(0, 0)), w->size()); }

    // Runs of pixels darker than the rows' white down the column `x` points from the list's left,
    // from the top of the list's inside to its bottom: their first pixel and length, relative to
    // the inside's top.
    struct Run {
        int top;
        int length;
    };
    std::vector<Run> marksDownTheList(double xPoints) const
    {
        auto* list = static_cast<QAbstractScrollArea*>(widgetOf(vc->tabularDataTableView));
        QWidget* inside = list->viewport();
        const QPoint origin = inside->mapTo(window(), QPoint(0, 0));
        const QImage image = picture();
        const int x = origin.x() + static_cast<int>(std::lround(xPoints * app->screen().zoom()));
        std::vector<Run> runs;
        const int height = std::min(inside->height(), image.height() - origin.y());
        for (int y = 0; y < height; ++y) {
            const bool marked = qGray(image.pixel(x, origin.y() + y)) < 245;
            if (!marked)
                continue;
            if (!runs.empty() && runs.back().top + runs.back().length == y)
                ++runs.back().length;
            else
                runs.push_back({y, 1});
        }
        return runs;
    }
};

int lightness(QRgb c) { return qGray(c); }

// The lightness most of the control's inside has, a few points in from its edges: its face.
int faceOf(const QImage& image, const QRect& inside)
{
    std::vector<int> values;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            values.push_back(lightness(image.pixel(x, y)));
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

// Whether the widget at `place` in `image` shows a border line along each of its four edges:
// within the outermost pixels of that edge (as many as a point and a half takes at `scale`, at
// least two), one line of pixels that, along the middle half of the edge, is clearly darker than
// the control's face. What is missing is written to `missing`.
bool fourBorderLines(const QImage& image, const QRect& place, double scale, std::string& missing)
{
    const int depth = std::max(2, static_cast<int>(std::ceil(1.5 * scale)));
    const int faceDepth = depth + std::max(2, static_cast<int>(std::lround(3.0 * scale)));
    const int face = faceOf(image, place.adjusted(faceDepth, faceDepth, -faceDepth, -faceDepth));
    // The frame is drawn in a dark ink on a light face; a line the frame only grazes is far paler.
    constexpr int contrast = 80;
    struct Edge {
        const char* name;
        // The pixel `d` lines in from the edge at position `t` along it (0 to 1).
        std::function<QPoint(int d, double t)> at;
    };
    const QRect r = place;
    const Edge edges[] = {
        {"top", [r](int d, double t) { return QPoint(r.left() + int(t * (r.width() - 1)), r.top() + d); }},
        {"bottom",
            [r](int d, double t) { return QPoint(r.left() + int(t * (r.width() - 1)), r.bottom() - d); }},
        {"left", [r](int d, double t) { return QPoint(r.left() + d, r.top() + int(t * (r.height() - 1))); }},
        {"right",
            [r](int d, double t) { return QPoint(r.right() - d, r.top() + int(t * (r.height() - 1))); }},
    };
    bool all = true;
    std::ostringstream out;
    for (const Edge& edge : edges) {
        bool found = false;
        std::ostringstream seen;
        for (int d = 0; d < depth && !found; ++d) {
            int samples = 0, dark = 0;
            seen << " line " << d << ":";
            for (double t = 0.25; t <= 0.75; t += 0.025) {
                const int line = lightness(image.pixel(edge.at(d, t)));
                ++samples;
                if (line <= face - contrast)
                    ++dark;
                else if (samples - dark <= 3)
                    seen << " " << line << " at " << t;
            }
            found = dark == samples;
        }
        if (!found) {
            all = false;
            out << edge.name << " (face " << face << ", lines:" << seen.str() << ") ";
        }
    }
    missing = out.str();
    return all;
}

TEST_F(EdgeLines, EachControlShowsItsWholeFrameAtEveryZoomAndFittedScale)
{
    struct Control {
        const char* name;
        platform::View* view;
    };
    auto* done = [this]() -> platform::View* {
        for (platform::View* v : vc->tabularDataView->subviews())
            if (dynamic_cast<platform::Button*>(v))
                return v;
        return nullptr;
    }();
    ASSERT_NE(done, nullptr);
    vc->tableButtonWasPressed(nullptr);
    runLoop->advance(1.0);
    vc->doneButtonPressed();
    runLoop->advance(1.0);
    const Control mainControls[] = {
        {"Run", vc->stopWatch},
        {"Values",
            [this]() -> platform::View* {
                for (platform::View* v : vc->view()->subviews())
                    if (auto* b = dynamic_cast<platform::Button*>(v); b && b->title() == "Values")
                        return v;
                return nullptr;
            }()},
        {"the text field", vc->valueField},
    };
    for (const Control& c : mainControls)
        ASSERT_NE(c.view, nullptr) << c.name;

    auto check = [&](const std::string& where, double scale) {
        SCOPED_TRACE(where);
        const QImage main = picture();
        for (const Control& c : mainControls) {
            std::string missing;
            EXPECT_TRUE(fourBorderLines(main, placeOf(widgetOf(c.view)), scale, missing))
                << c.name << " lacks: " << missing;
        }
        vc->tableButtonWasPressed(nullptr);
        runLoop->advance(1.0);
        const QImage panel = picture();
        std::string missing;
        EXPECT_TRUE(fourBorderLines(panel, placeOf(widgetOf(done)), scale, missing))
            << "Done lacks: " << missing;
        vc->doneButtonPressed();
        runLoop->advance(1.0);
    };
    for (const double step : platform::Zoom::steps) {
        app->screen().setZoom(step);
        check("zoom " + std::to_string(step), step);
    }
    app->screen().setZoom(1.0);
    const QSize windows[] = {{214, 322}, {300, 300}, {1100, 748}, {360, 720}, {251, 377}};
    for (const QSize& size : windows) {
        window()->resize(size);
        QApplication::processEvents();
        check("a window of " + std::to_string(size.width()) + " x " + std::to_string(size.height()),
            app->screen().zoom());
    }
}

TEST_F(EdgeLines, EveryValuesRowInViewHasOneLineUnderItAtEveryZoom)
{
    vc->tableButtonWasPressed(nullptr);
    runLoop->advance(1.0);
    const float rowHeight = vc->tabularDataTableView->rowHeight();
    auto check = [&](const std::string& where) {
        SCOPED_TRACE(where);
        const double zoom = app->screen().zoom();
        auto* list = static_cast<QAbstractScrollArea*>(widgetOf(vc->tabularDataTableView));
        const int insideHeight = std::min(list->viewport()->height(),
            window()->height() - list->viewport()->mapTo(window(), QPoint(0, 0)).y());
        // Right of the rows' two labels (5 to 205 points), left of the scroll bar.
        const std::vector<Run> runs = marksDownTheList(240.0);
        std::ostringstream seen;
        for (const Run& r : runs)
            seen << " " << r.top << "+" << r.length;
        // Each row's lower edge, where the row's line ends, in the inside's pixels.
        int expected = 0;
        const int thickest = std::max(1, static_cast<int>(std::ceil(zoom)));
        for (int row = 1;; ++row) {
            const double edge = row * rowHeight * zoom;
            if (edge > insideHeight)
                break;
            ++expected;
            bool found = false;
            for (const Run& r : runs)
                found = found || (std::abs(r.top + r.length - edge) <= 1.5 && r.length <= thickest);
            EXPECT_TRUE(found) << "no line under row " << row - 1 << " (its edge at " << edge
                               << " pixels); marks:" << seen.str();
        }
        EXPECT_EQ(static_cast<int>(runs.size()), expected) << "marks:" << seen.str();
        for (const Run& r : runs)
            EXPECT_EQ(r.length, runs.front().length)
                << "each line as thick as the others; marks:" << seen.str();
    };
    for (const double step : platform::Zoom::steps) {
        app->screen().setZoom(step);
        check("zoom " + std::to_string(step));
    }
    app->screen().setZoom(1.0);
    for (const QSize& size : {QSize(214, 322), QSize(300, 300), QSize(1100, 748), QSize(251, 377)}) {
        window()->resize(size);
        QApplication::processEvents();
        check("a window of " + std::to_string(size.width()) + " x " + std::to_string(size.height()));
    }
}

} // namespace
