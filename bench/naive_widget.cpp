// The yardstick for the sweep's cost: the same drawing done the plain Qt way. A QTimer every
// 20 ms steps the constant, calls update(), and paintEvent() fills the window and draws the
// curve as an anti-aliased 36-point polyline in a 280 x 200 frame, in a 320 x 480 window like the
// program's. With NAIVE_WIDGET_TRACE=<file> it writes one line per frame painted (start and end
// in seconds), as the program's run-loop trace does per tick, so both pay the same for being
// counted.
//
// With NAIVE_WIDGET_FLOOR=1 it is the floor instead: the same timer and constant, but each frame
// repaints and flushes a single pixel. What that costs, any widget that shows a new frame every
// 20 ms pays on this platform (the wake-ups, the event loop, the paint and the flush to the
// server), whatever it draws.
//
// With NAIVE_WIDGET_CONTROLS=1 the constant shows in a QLineEdit and on a QSlider below the graph,
// both set every frame as the program sets its field and slider on every tick, in place of the
// drawn text: the naive way to the same window.

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPainter>
#include <QPolygonF>
#include <QSlider>
#include <QTimer>
#include <QWidget>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

class NaiveGraph : public QWidget {
public:
    NaiveGraph()
    {
        setWindowTitle(QStringLiteral("Naive graph"));
        setFixedSize(320, 480);
        if (const char* trace = std::getenv("NAIVE_WIDGET_TRACE"); trace && *trace) {
            m_trace = std::fopen(trace, "w");
            if (m_trace)
                std::setvbuf(m_trace, nullptr, _IOLBF, 0);
        }
        m_floor = qEnvironmentVariableIntValue("NAIVE_WIDGET_FLOOR") == 1;
        if (qEnvironmentVariableIntValue("NAIVE_WIDGET_CONTROLS") == 1) {
            m_field = new QLineEdit(this);
            m_field->setGeometry(20, 270, 280, 30);
            m_slider = new QSlider(Qt::Horizontal, this);
            m_slider->setGeometry(20, 310, 280, 30);
            m_slider->setRange(-2000, 2000);
        }
        m_clock.start();
        connect(&m_timer, &QTimer::timeout, this, [this] {
            m_c += m_up ? 0.005f : -0.005f;
            if (m_c > 2.0f)
                m_up = false;
            else if (m_c < -2.0f)
                m_up = true;
            if (m_floor) {
                update(0, 0, 1, 1);
                return;
            }
            if (m_field) {
                m_field->setText(QString::number(m_c, 'f', 5));
                m_slider->setValue(static_cast<int>(std::lround(m_c * 1000.0f)));
            }
            update();
        });
        m_timer.start(20);
    }
    ~NaiveGraph() override
    {
        if (m_trace)
            std::fclose(m_trace);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const double start = m_clock.nsecsElapsed() * 1e-9;
        QPainter p(this);
        if (m_floor) {
            p.fillRect(0, 0, 1, 1, m_up ? Qt::black : Qt::white);
            traceFrame(start);
            return;
        }
        p.setRenderHint(QPainter::Antialiasing, true);
        p.fillRect(rect(), QColor(236, 240, 245));
        const QRectF frame(20, 56, 280, 200);
        p.setPen(QPen(Qt::black, 3));
        p.setBrush(Qt::white);
        p.drawRoundedRect(frame, 4, 4);
        QPolygonF curve;
        for (int i = 0; i < 36; ++i) {
            const double x = -2.0 * M_PI + 0.35 * i;
            const double y = m_c / x * std::tan(x);
            curve << QPointF(frame.left() + 10 + (x + 2 * M_PI) / (4 * M_PI) * (frame.width() - 20),
                frame.center().y() + frame.height() * y / 7.0);
        }
        QPen pen(Qt::gray, 4);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        p.setPen(pen);
        p.drawPolyline(curve);
        p.setPen(Qt::black);
        if (!m_field)
            p.drawText(QRectF(20, 270, 280, 30), Qt::AlignCenter, QString::number(m_c, 'f', 5));
        traceFrame(start);
    }

private:
    void traceFrame(double start)
    {
        if (m_trace)
            std::fprintf(m_trace, "%.6f %.6f\n", start, m_clock.nsecsElapsed() * 1e-9);
    }

    bool m_floor = false;
    QLineEdit* m_field = nullptr;
    QSlider* m_slider = nullptr;
    QTimer m_timer;
    QElapsedTimer m_clock;
    std::FILE* m_trace = nullptr;
    float m_c = 0.0f;
    bool m_up = true;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    NaiveGraph graph;
    graph.show();
    return app.exec();
}
