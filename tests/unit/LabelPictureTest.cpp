// A label of plain text keeps a picture of itself and copies it when repainted with nothing about it changed:
// the curve crosses labels on every tick of the sweep. The picture must never be stale: after any
// change the label shows what a plain QLabel with the same properties shows.

#include "AppFixture.h"
#include "platform/qt/LabelWidget_p.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPaintEvent>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <vector>

namespace {

class PaintCount : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

using LabelPicture = AppFixture;

TEST_F(LabelPicture, ALabelRepaintedTickAfterTickIsDrawnOnlyOnce)
{
    launch();
    showWindow();
    // The label widgets have no meta-object of their own: find them among the QLabels.
    std::vector<platform::LabelWidget*> labels;
    for (QLabel* label : window()->findChildren<QLabel*>())
        if (auto* ours = dynamic_cast<platform::LabelWidget*>(label))
            labels.push_back(ours);
    ASSERT_FALSE(labels.empty());
    std::map<platform::LabelWidget*, qint64> pictureBefore;
    std::map<platform::LabelWidget*, PaintCount> painted;
    for (platform::LabelWidget* label : labels) {
        pictureBefore[label] = label->picture().cacheKey();
        label->installEventFilter(&painted[label]);
    }

    // Run, and sweep past the backdrop's slide: C from 1 towards 2, where the curve's spikes
    // reach over the labels above and below the graph.
    vc->stopWatch->sendActionsForControlEvents(platform::ControlEvent::TouchUpInside);
    const double period = static_cast<double>(0.02f);
    for (double t = 0.0; t < 12.0; t += period) {
        runLoop->advance(period);
        QApplication::processEvents();
    }

    int repaintedOften = 0;
    for (platform::LabelWidget* label : labels) {
        label->removeEventFilter(&painted[label]);
        if (painted[label].paints < 100)
            continue;
        ++repaintedOften;
        // The same picture as before the run, copied each time.
        EXPECT_EQ(label->picture().cacheKey(), pictureBefore[label])
            << label->text().toStdString() << ": repainted " << painted[label].paints << " times";
    }
    EXPECT_GT(repaintedOften, 0) << "no label was repainted by the sweep";
}

// Every pixel of `a` within `levels` of `b`'s.
bool samePicture(const QImage& a, const QImage& b, int levels, std::string& where)
{
    if (a.size() != b.size()) {
        where = "different sizes";
        return false;
    }
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > levels || std::abs(qGreen(p) - qGreen(q)) > levels
                || std::abs(qBlue(p) - qBlue(q)) > levels) {
                where = "(" + std::to_string(x) + ", " + std::to_string(y) + "): " + QColor::fromRgba(p).name().toStdString() + " against "
                    + QColor::fromRgba(q).name().toStdString();
                return false;
            }
        }
    return true;
}

TEST(LabelPictureAlone, AfterEachChangeShowsWhatAPlainLabelShows)
{
    platform::LabelWidget label;
    QLabel reference;
    for (QLabel* l : {static_cast<QLabel*>(&label), &reference}) {
        l->resize(200, 60);
        l->setText(QStringLiteral("from −2 to 2"));
        l->setAutoFillBackground(true);
        l->setPalette(QPalette(QColor(236, 240, 245)));
    }

    const std::function<void(QLabel&)> changes[] = {
        [](QLabel& l) { l.setText(QStringLiteral("● Stopped")); },
        [](QLabel& l) {
            QPalette p = l.palette();
            p.setColor(QPalette::WindowText, QColor(200, 0, 0));
            l.setPalette(p);
        },
        [](QLabel& l) {
            QFont f = l.font();
            f.setPixelSize(20);
            l.setFont(f);
        },
        [](QLabel& l) { l.setAlignment(Qt::AlignRight | Qt::AlignBottom); },
        [](QLabel& l) { l.setEnabled(false); },
        [](QLabel& l) { l.resize(120, 80); },
        [](QLabel& l) {
            l.setWordWrap(true);
            l.setText(QStringLiteral("a longer text that wraps onto a second line"));
        },
    };
    int step = 0;
    for (const auto& change : changes) {
        SCOPED_TRACE("change " + std::to_string(++step));
        label.grab(); // the picture as it was, kept
        const qint64 kept = label.picture().cacheKey();
        change(label);
        change(reference);
        std::string where;
        const QImage li = label.grab().toImage(), ri = reference.grab().toImage();
        EXPECT_TRUE(samePicture(li, ri, 2, where))
            << "first differing pixel " << where;
        const qint64 redrawn = label.picture().cacheKey();
        EXPECT_NE(redrawn, kept) << "the change went unseen";
        label.grab();
        EXPECT_EQ(label.picture().cacheKey(), redrawn) << "drawn again with nothing changed";
    }
}

} // namespace
