// The cost of the sweep's tick: parse the text, step, format, move the slider, refresh the graph
// and rebuild its curve, through the real controls offscreen. Time on the run loop is virtual,
// so each iteration delivers exactly one tick.

#include "AudioGraph.h"
#include "LaunchedApp.h"
#include "TabularDataCell.h"
#include "platform/Strings.h"
#include "platform/qt/Accessibility.h"
#include "platform/qt/WidgetBacking_p.h"

#include <QApplication>
#include <QImage>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>

namespace {

// The application launched on the manual clock; a benchmark cannot go on without it.
struct Launched : LaunchedApp {
    Launched()
    {
        if (auto error = launch()) {
            fprintf(stderr, "launch failed: %s\n", error->c_str());
            std::abort();
        }
    }
};

void BM_SweepTick(benchmark::State& state)
{
    Launched launched;
    ViewController* vc = launched.vc;
    vc->valueField->setText("0.50000");
    vc->stopWatchStateOn = true;
    vc->_countdownValue(); // arms the first period
    const double period = static_cast<double>(0.02f);
    for (auto _ : state)
        launched.runLoop->advance(period);
    vc->stopWatchStateOn = false;
    launched.runLoop->advance(1.0);
    state.counters["C"] = platform::floatValue(vc->valueField->text());
}
BENCHMARK(BM_SweepTick);

// One tick and the repaint of what it changed, as the event loop would do it next. Kept out of
// line so that a profiler can count it alone (valgrind --toggle-collect='*paintedTick*').
int paintedTicks = 0;
[[gnu::noinline]] void paintedTick(LaunchedApp& launched, double period)
{
    ++paintedTicks;
    launched.runLoop->advance(period);
    QApplication::processEvents();
}

// A tick as the shown window lives it: the tick, then the repaint of what it changed into the
// window's backing store (all but the flush to the screen), after the backdrop has slid away.
void BM_SweepTickPainted(benchmark::State& state)
{
    Launched launched;
    launched.showWindow();
    ViewController* vc = launched.vc;
    vc->stopWatch->sendActionsForControlEvents(platform::ControlEvent::TouchUpInside);
    const double period = static_cast<double>(0.02f);
    for (double t = 0.0; t < 9.0; t += period) {
        launched.runLoop->advance(period);
        QApplication::processEvents();
    }
    for (auto _ : state)
        paintedTick(launched, period);
    vc->stopWatch2->sendActionsForControlEvents(platform::ControlEvent::TouchUpInside);
    launched.runLoop->advance(10.0);
    // Every tick painted in this process, over all of the benchmark's runs: what a profile's
    // count divides by.
    state.counters["ticks_in_all_runs"] = paintedTicks;
}
BENCHMARK(BM_SweepTickPainted);

// Painting the graph view after a tick: background, curve and border, into an image the size of
// the main view (the view draws over it unclipped), with the curve changing each time.
void BM_PaintGraph(benchmark::State& state)
{
    Launched launched;
    ViewController* vc = launched.vc;
    QWidget* graph = platform::widgetOf(*vc->graphingView);
    QImage target(graph->size() * int(state.range(0)), QImage::Format_ARGB32_Premultiplied);
    target.setDevicePixelRatio(double(state.range(0)));
    float c = -2.0f;
    for (auto _ : state) {
        vc->graphingView->setFormulaConstant(c);
        target.fill(Qt::transparent);
        graph->render(&target, QPoint(), QRegion(), QWidget::DrawChildren);
        c = c > 2.0f ? -2.0f : c + 0.05f;
    }
    state.counters["pixels"] = target.width() * target.height();
    // What the kept images of the graph's background and border hold.
    state.counters["frame_bytes"]
        = static_cast<double>(platform::widgetBacking(*vc->graphingView).frameImages().bytes());
}
BENCHMARK(BM_PaintGraph)->Arg(1)->Arg(2);

void BM_CurvePath(benchmark::State& state)
{
    float c = -2.0f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(GraphingView::curvePath(c, {0, 0, 280, 200}));
        c = c > 2.0f ? -2.0f : c + 0.005f;
    }
}
BENCHMARK(BM_CurvePath);

// What H costs the main thread before the sound starts: the whole curve's samples, and one trace
// step's tone.
void BM_CurveSound(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(audiograph::curveSound(1.0f));
}
BENCHMARK(BM_CurveSound)->Unit(benchmark::kMillisecond);

void BM_StepSound(benchmark::State& state)
{
    const trace::Point point = trace::pointAt(1.0f, 10);
    for (auto _ : state)
        benchmark::DoNotOptimize(audiograph::stepSound(point));
}
BENCHMARK(BM_StepSound)->Unit(benchmark::kMicrosecond);

void BM_ParseAndFormat(benchmark::State& state)
{
    std::string text = "0.50000";
    for (auto _ : state) {
        const float v = platform::floatValue(text) + 0.005f;
        text = platform::format("%.5f", static_cast<double>(v));
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_ParseAndFormat);

void BM_ValueRow(benchmark::State& state)
{
    int row = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(TabularDataCell::textsForRow(row, 1.0f));
        row = (row + 1) % 100;
    }
}
BENCHMARK(BM_ValueRow);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    platform::installAccessibility();
    std::setlocale(LC_NUMERIC, "C");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
