// The graph as the program draws it, against the graph drawn with plain Qt from what the graph
// is: a rounded background, the curve through its 36 samples stroked 4 points wide in 50 % grey
// with round caps and mitred joins (bevelled beyond a miter limit of 10), and a 3-point black
// border with 4-point corners above it. Nothing of the program's painting is used for the
// reference; the curve's points are worked out here, step by step, from the formula.

#include "AppFixture.h"
#include "PictureComparison.h"
#include "platform/Strings.h"
#include "platform/qt/Screen_p.h"
#include "platform/qt/WidgetBacking_p.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

// The curve's 36 samples for constant `c` on bounds (bx, by, bw, bh), from -2π upwards in steps
// of 0.35, in the float and double steps that make the result. The curve starts with a move to the
// middle of the left margin, with which the first sample practically coincides (a few millionths
// of a point to its left): what shows is the 35 segments between the samples.
std::vector<QPointF> curvePoints(float c, float bx, float by, float bw, float bh)
{
    const double twoPi = 6.283185307179586, fourPi = 12.566370614359172;
    const float x0 = bx + 10.0f;
    const float w = bw - 20.0f;
    const float midY = by + bh / 2.0f;
    const float h = bh;
    std::vector<QPointF> points;
    float xf = -6.2831854820251465f;
    double xd = xf;
    for (int i = 0; i < 36; ++i) {
        const float X
            = static_cast<float>(((xd + twoPi) / fourPi) * static_cast<double>(w) + static_cast<double>(x0));
        const float q = c / xf;
        const float t = static_cast<float>(static_cast<double>(q) * std::tan(xd));
        const float Y = midY + h * (t / 7.0f);
        points.emplace_back(X, Y);
        xf = static_cast<float>(xd + 0.35);
        xd = xf;
    }
    return points;
}

// For each point where two segments meet: 1 / sin(θ / 2) for the angle θ between them, the
// distance from the point to a mitre's tip in half line widths.
std::vector<double> miterRatios(const std::vector<QPointF>& p)
{
    std::vector<double> ratios;
    for (size_t i = 1; i + 1 < p.size(); ++i) {
        const QPointF a = p[i] - p[i - 1], b = p[i + 1] - p[i];
        const double cosTurn
            = QPointF::dotProduct(a, b) / std::hypot(a.x(), a.y()) / std::hypot(b.x(), b.y());
        ratios.push_back(1.0 / std::sqrt(std::max(0.0, (1.0 + cosTurn) / 2.0)));
    }
    return ratios;
}

bool mitred(double ratio) { return ratio <= 10.0; }

// The constant, written with five decimals, nearest above or below which some join of the curve
// turns from mitred to bevelled: the curve steepens with |C|, and so do its turns.
std::string constantWhereAJoinCrossesTheLimit(bool bevelled)
{
    const auto joinsMitred = [](float c) {
        int n = 0;
        for (double r : miterRatios(curvePoints(c, 0, 0, 280, 200)))
            n += mitred(r);
        return n;
    };
    // In steps of 0.001, then halving down to the fifth decimal.
    for (int k = 1; k < 2000; ++k) {
        int lo = k * 100, hi = (k + 1) * 100;
        if (joinsMitred(static_cast<float>(hi) / 100000.0f)
            >= joinsMitred(static_cast<float>(lo) / 100000.0f))
            continue;
        while (hi - lo > 1) {
            const int mid = (lo + hi) / 2;
            if (joinsMitred(static_cast<float>(mid) / 100000.0f)
                < joinsMitred(static_cast<float>(lo) / 100000.0f))
                hi = mid;
            else
                lo = mid;
        }
        return platform::format(
            "%.5f", static_cast<double>(static_cast<float>(bevelled ? hi : lo) / 100000.0f));
    }
    return "none found";
}

struct PictureCase {
    const char* name;
    std::string typed; // what the user types into the field
    float drawn; // the constant the graph draws, after the slider's range
};

void PrintTo(const PictureCase& c, std::ostream* os) { *os << c.name << " (typed \"" << c.typed << "\")"; }

std::vector<PictureCase> pictureCases()
{
    const std::string below = constantWhereAJoinCrossesTheLimit(false);
    const std::string above = constantWhereAJoinCrossesTheLimit(true);
    return {
        {"Zero", "0", 0.0f},
        {"Half", "0.5", 0.5f},
        {"MinusHalf", "-0.5", -0.5f},
        {"One", "1", 1.0f},
        {"MinusOne", "-1", -1.0f},
        // The first join's mitre would reach far to the left of the graph here, were the
        // curve's tiny first segment (from the margin to the first sample) taken as a turn.
        {"NineTenths", "0.9", 0.9f},
        {"MinusOnePointTwo", "-1.2", -1.2f},
        {"Two", "2", 2.0f},
        {"MinusTwo", "-2", -2.0f},
        {"JustBelowTheMiterLimit", below, platform::floatValue(below)},
        {"JustBeyondTheMiterLimit", above, platform::floatValue(above)},
        {"TypedBeyondTheRange", "7.5", 2.0f},
        {"TypedBelowTheRange", "-40", -2.0f},
    };
}

// The reference: the graph at `frame` (in the image's coordinates) drawn from its description.
QImage referencePicture(
    const QSize& size, qreal ratio, const QRectF& frame, const QColor& background, float c)
{
    QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(frame.topLeft());
    const QRectF bounds(0, 0, frame.width(), frame.height());

    QPainterPath rounded;
    rounded.addRoundedRect(bounds, 4.0, 4.0);
    p.fillPath(rounded, background);

    const std::vector<QPointF> points
        = curvePoints(c, 0.0f, 0.0f, static_cast<float>(frame.width()), static_cast<float>(frame.height()));
    QPainterPath curve(points.front());
    for (size_t i = 1; i < points.size(); ++i)
        curve.lineTo(points[i]);
    QPen pen(QColor::fromRgbF(0.5, 0.5, 0.5), 4.0);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::SvgMiterJoin);
    pen.setMiterLimit(10.0);
    p.strokePath(curve, pen);

    // The border: the band between the 4-point rounded edge and the edge 3 points further in,
    // whose corners are rounded by what is left, 1 point.
    QPainterPath border;
    border.addRoundedRect(bounds, 4.0, 4.0);
    border.addRoundedRect(bounds.adjusted(3, 3, -3, -3), 1.0, 1.0);
    border.setFillRule(Qt::OddEvenFill);
    p.fillPath(border, Qt::black);
    return image;
}

class GraphPictures : public AppFixture {
protected:
    // The graph's widget covers its superview (the curve is not clipped to the graph's frame):
    // the program's picture of it, alone, at pixel ratio `ratio`.
    QImage programPicture(qreal ratio)
    {
        QWidget* widget = platform::widgetOf(*vc->graphingView);
        QImage image(widget->size() * ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    }

    QRectF graphFrameInWidget() const
    {
        const platform::Rect f = vc->graphingView->frame();
        return QRectF(f.minX(), f.minY(), f.width(), f.height());
    }
};

class GraphPicture : public GraphPictures, public ::testing::WithParamInterface<PictureCase> { };

TEST_P(GraphPicture, ProgramDrawsTheGraphAsDescribed)
{
    const PictureCase& c = GetParam();
    ASSERT_NE(c.typed, "none found") << "no constant in (0, 2] turns a join from mitred to bevelled";
    launch();
    typeIntoField(c.typed);
    const QColor background = platform::toQColor(vc->graphingView->layer().backgroundColor());
    for (const qreal ratio : {1.0, 2.0}) {
        SCOPED_TRACE("pixel ratio " + std::to_string(ratio) + ", C typed as " + c.typed);
        const QImage program = programPicture(ratio);
        const QImage reference
            = referencePicture(program.size() / ratio, ratio, graphFrameInWidget(), background, c.drawn);
        const Comparison result = compare(program, reference);
        expectAlike(result);
        RecordProperty("edge pixels differing at ratio " + std::to_string(int(ratio)),
            std::to_string(result.edgeDiffering) + " of " + std::to_string(result.referenceEdgePixels));
        if (HasFailure()) {
            program.save(
                QString::fromStdString("/tmp/graph-picture-program-" + std::string(c.name) + ".png"));
            reference.save(
                QString::fromStdString("/tmp/graph-picture-reference-" + std::string(c.name) + ".png"));
            ADD_FAILURE() << "differences within (" << result.where.x() << ", " << result.where.y() << ") "
                          << result.where.width() << " x " << result.where.height() << ";" << result.examples
                          << " both pictures saved in /tmp as graph-picture-*-" << c.name << ".png";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Constants, GraphPicture, ::testing::ValuesIn(pictureCases()),
    [](const auto& info) { return std::string(info.param.name); });

// The graph against the reference pictures in data/graph-reference, which
// tests/support/graph_reference.py draws from what the graph is, pixel by pixel, by the exact share
// of each pixel the shapes cover: the same files every browser engine's canvas is compared with
// (tests/web/test_graph_engines.py), to the same tolerance.
struct ReferenceFileCase {
    const char* name;
    std::string typed;
    const char* file;
    qreal ratio;
};

void PrintTo(const ReferenceFileCase& c, std::ostream* os) { *os << c.name; }

class GraphReferenceFile : public GraphPictures, public ::testing::WithParamInterface<ReferenceFileCase> { };

TEST_P(GraphReferenceFile, ProgramDrawsTheReferencePicture)
{
    const ReferenceFileCase& c = GetParam();
    launch();
    typeIntoField(c.typed);
    // The frame and the picture's size the references are drawn for.
    ASSERT_EQ(graphFrameInWidget(), QRectF(20, 36, 280, 200));
    const QImage program = programPicture(c.ratio);
    const QImage file(QString(SWEEPGRAPH_TEST_DATA_DIR "/graph-reference/") + c.file);
    ASSERT_FALSE(file.isNull()) << c.file;
    const QImage reference = file.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    ASSERT_EQ(program.size(), reference.size());
    const Comparison result = compare(program, reference);
    expectAlike(result);
    RecordProperty("edge pixels differing",
        std::to_string(result.edgeDiffering) + " of " + std::to_string(result.referenceEdgePixels));
    if (HasFailure()) {
        program.save(QString::fromStdString("/tmp/graph-reference-program-" + std::string(c.name) + ".png"));
        ADD_FAILURE() << "differences within (" << result.where.x() << ", " << result.where.y() << ") "
                      << result.where.width() << " x " << result.where.height() << ";" << result.examples
                      << " the program's picture saved as /tmp/graph-reference-program-" << c.name << ".png";
    }
}

INSTANTIATE_TEST_SUITE_P(Files, GraphReferenceFile,
    ::testing::Values(ReferenceFileCase {"One", "1", "c1-ratio1.png", 1.0},
        ReferenceFileCase {"Two", "2", "c2-ratio1.png", 1.0},
        ReferenceFileCase {"MinusNineTenths", "-0.9", "c-0.9-ratio1.png", 1.0},
        ReferenceFileCase {"OneAtRatioTwo", "1", "c1-ratio2.png", 2.0},
        ReferenceFileCase {"TwoAtRatioTwo", "2", "c2-ratio2.png", 2.0},
        ReferenceFileCase {"MinusNineTenthsAtRatioTwo", "-0.9", "c-0.9-ratio2.png", 2.0}),
    [](const auto& info) { return std::string(info.param.name); });

// The background and the border are kept as images of device pixels. Whatever changes what they
// show or where their pixels fall draws them again, and the picture stays the described one; a
// repaint with nothing changed draws nothing again. Each row changes one thing, after the rows
// before it.
class GraphFrameImages : public GraphPicture { };

TEST_F(GraphFrameImages, AreDrawnAgainWhenTheirViewChangesAndOnlyThen)
{
    launch();
    showWindow();
    typeIntoField("1");
    platform::FrameImages& images = platform::widgetBacking(*vc->graphingView).frameImages();
    // Images drawn afresh are new images, with new cache keys.
    const auto drawnImages = [&images] {
        return images.strips.empty() ? qint64(0) : images.strips.front().background.cacheKey();
    };
    struct Step {
        const char* what;
        std::function<void()> change;
        qreal ratio;
        bool redraws;
    };
    const auto zoomTo = [this](double zoom) { return [this, zoom] { app->screen().setZoom(zoom); }; };
    const std::vector<Step> steps = {
        {"as the shown window drew them", [] {}, 1.0, false},
        {"pixel ratio 2", [] {}, 2.0, true},
        {"nothing changed at ratio 2", [] {}, 2.0, false},
        {"another background colour",
            [this] {
                vc->graphingView->layer().setBackgroundColor({0.2f, 0.6f, 0.9f, 1.0f});
            },
            2.0, true},
        {"a smaller graph",
            [this] {
                const platform::Rect f = vc->graphingView->frame();
                vc->graphingView->setFrame({f.minX(), f.minY(), f.width() - 40.0f, f.height() - 30.0f});
                vc->graphingView->setFormulaConstant(1.0f);
            },
            2.0, true},
        {"zoom 150 %", zoomTo(1.5), 1.0, true},
        {"zoom 200 %", zoomTo(2.0), 1.0, true},
        {"pixel ratio 2 at 150 %", zoomTo(1.5), 2.0, true},
        {"back to 100 %", zoomTo(1.0), 1.0, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        const qint64 before = drawnImages();
        const double zoom = app->screen().zoom();
        const QImage program = programPicture(step.ratio);
        EXPECT_EQ(drawnImages() != before, step.redraws);
        // The zoomed graph is the unzoomed one on a device with as many more pixels.
        const QSize unzoomed(static_cast<int>(std::lround(program.width() / (step.ratio * zoom))),
            static_cast<int>(std::lround(program.height() / (step.ratio * zoom))));
        ASSERT_EQ(QSize(static_cast<int>(std::lround(unzoomed.width() * step.ratio * zoom)),
                      static_cast<int>(std::lround(unzoomed.height() * step.ratio * zoom))),
            program.size());
        const QColor background = platform::toQColor(vc->graphingView->layer().backgroundColor());
        const QImage reference
            = referencePicture(unzoomed, step.ratio * zoom, graphFrameInWidget(), background, 1.0f);
        const Comparison result = compare(program, reference);
        expectAlike(result);
        if (HasFailure()) {
            program.save("/tmp/graph-frame-program.png");
            reference.save("/tmp/graph-frame-reference.png");
            FAIL() << "at " << step.what << "; differences within (" << result.where.x() << ", "
                   << result.where.y() << ") " << result.where.width() << " x " << result.where.height()
                   << ";" << result.examples << " both pictures saved in /tmp as graph-frame-*.png";
        }
    }
}

TEST(GraphPictureReference, TheMiterLimitCasesStraddleTheLimit)
{
    // The two constants must really put one join on either side of the limit, else the table
    // would not tell a miter limit of 10 from another.
    const std::vector<PictureCase> cases = pictureCases();
    const auto find = [&](const char* name) {
        for (const auto& c : cases)
            if (std::string(c.name) == name)
                return c.drawn;
        return NAN;
    };
    const std::vector<double> below
        = miterRatios(curvePoints(find("JustBelowTheMiterLimit"), 0, 0, 280, 200));
    const std::vector<double> above
        = miterRatios(curvePoints(find("JustBeyondTheMiterLimit"), 0, 0, 280, 200));
    ASSERT_EQ(below.size(), above.size());
    int crossing = 0;
    for (size_t i = 0; i < below.size(); ++i)
        crossing += mitred(below[i]) && !mitred(above[i]) && below[i] > 9.9 && above[i] < 10.1;
    EXPECT_GE(crossing, 1) << "a join with a mitre just within the limit below and just beyond it above";
}

} // namespace
