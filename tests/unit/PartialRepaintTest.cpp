// The window repaints only what changes: the curve's old and new segments, the text field, the
// slider, the strips a sliding backdrop leaves and enters. Whatever it leaves alone must already
// show the right thing, so what the window shows after any number of such repaints is the whole
// window drawn afresh.

#include "AppFixture.h"
#include "platform/qt/Screen_p.h"
#include "platform/qt/WidgetBacking_p.h"

#include <QApplication>
#include <QImage>
#include <QPaintEvent>
#include <QPixmap>
#include <QScreen>
#include <QStyle>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

constexpr double period = static_cast<double>(0.02f);

class PartialRepaint : public AppFixture {
protected:
    // Lets the window repaint what it was asked to, as the event loop would.
    void repaint() { QApplication::processEvents(); }

    // Moves virtual time on tick by tick, repainting after each.
    void sweepFor(double seconds)
    {
        for (double t = 0.0; t < seconds; t += period) {
            runLoop->advance(period);
            repaint();
        }
    }

    // What the window shows now (its backing store), and the whole window drawn afresh.
    QImage shown() { return window()->screen()->grabWindow(window()->winId()).toImage(); }
    QImage drawnAfresh() { return window()->grab().toImage().convertToFormat(shown().format()); }

    // Qt's rasterizer steps an anti-aliased edge from the top of the area being painted, so an
    // edge drawn within a small area may differ from the same edge drawn whole by a level or two
    // of a colour; anything staler differs by far more (the backdrop's blue against the page's
    // grey is 30 levels apart, a missing curve over a hundred).
    static bool differsVisibly(QRgb a, QRgb b)
    {
        constexpr int rounding = 3;
        return std::abs(qRed(a) - qRed(b)) > rounding || std::abs(qGreen(a) - qGreen(b)) > rounding
            || std::abs(qBlue(a) - qBlue(b)) > rounding;
    }

    void expectShownIsDrawnAfresh(const char* when)
    {
        const QImage a = shown(), b = drawnAfresh();
        ASSERT_EQ(a.size(), b.size()) << when;
        int stale = 0;
        QRect where;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                if (differsVisibly(a.pixel(x, y), b.pixel(x, y))) {
                    ++stale;
                    where |= QRect(x, y, 1, 1);
                }
        EXPECT_EQ(stale, 0) << when << ": pixels left stale by a partial repaint, within (" << where.x()
                            << ", " << where.y() << ") " << where.width() << " x " << where.height();
    }
};

TEST_F(PartialRepaint, WindowAfterSweepingAndSlidingIsTheWholeWindowDrawnAfresh)
{
    launch();
    window()->show();
    repaint();
    expectShownIsDrawnAfresh("after the launch");

    vc->stopWatch->sendActionsForControlEvents(platform::ControlEvent::TouchUpInside);
    sweepFor(3.0);
    expectShownIsDrawnAfresh("while the backdrop slides away and the curve sweeps");
    sweepFor(7.0);
    expectShownIsDrawnAfresh("after the slide, sweeping past the slider's end and back");

    vc->stopWatch2->sendActionsForControlEvents(platform::ControlEvent::TouchUpInside);
    sweepFor(4.0);
    expectShownIsDrawnAfresh("while the backdrop slides back");
    sweepFor(5.0);
    expectShownIsDrawnAfresh("stopped");
}

// What a widget is asked to paint.
class PaintedRegion : public QObject {
public:
    QRegion region;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            region += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
};

// A new number in the field (as every tick of the sweep puts there) repaints the field inside its
// frame only, at any zoom, and leaves nothing stale.
TEST_F(PartialRepaint, ANewTextRepaintsTheFieldInsideItsFrameOnly)
{
    launch();
    window()->show();
    repaint();
    QWidget* field = platform::widgetOf(*vc->valueField);
    for (const double zoom : {1.0, 2.0}) {
        SCOPED_TRACE("zoom " + std::to_string(zoom));
        app->screen().setZoom(zoom);
        repaint();
        PaintedRegion painted;
        field->installEventFilter(&painted);
        vc->valueField->setText(zoom == 1.0 ? "0.12345" : "-1.98765");
        repaint();
        field->removeEventFilter(&painted);
        const int frame = field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, field);
        ASSERT_GT(frame, 0);
        const QRect inside = field->rect().adjusted(frame, frame, -frame, -frame);
        EXPECT_FALSE(painted.region.isEmpty()) << "the new text was not drawn";
        EXPECT_TRUE(inside.contains(painted.region.boundingRect()))
            << "painted " << painted.region.boundingRect().x() << ", " << painted.region.boundingRect().y()
            << " " << painted.region.boundingRect().width() << " x " << painted.region.boundingRect().height()
            << " of a field of " << field->width() << " x " << field->height();
        expectShownIsDrawnAfresh("after the new text");
    }
}

} // namespace
