/*
 * Paints the strip and keeps its clock text current: showing it takes the time and starts a
 * one-shot timer, each timeout takes the time again and repaints, and hiding it stops the chain.
 */
#include "platform/qt/StatusStrip_p.h"

#include "platform/qt/Screen_p.h"

#include <QPainter>
#include <QTime>
#include <QTimer>

namespace platform {

StatusStrip::StatusStrip(QWidget* parent)
    : QWidget(parent)
    , m_minuteTimer(new QTimer(this))
{
    m_minuteTimer->setSingleShot(true);
    QObject::connect(m_minuteTimer, &QTimer::timeout, this, [this] {
        takeTime();
        update();
    });
    setAccessibleName(QStringLiteral("Status"));
}

QSize StatusStrip::sizeHint() const
{
    return {static_cast<int>(Screen::width), static_cast<int>(Screen::statusStripHeight)};
}

void StatusStrip::takeTime()
{
    // One wake-up a minute, on the minute, only while the strip is shown.
    const QTime now = QTime::currentTime();
    m_time = now.toString(QStringLiteral("HH:mm"));
    // At 10:15:42.300 this gives 60000 - 42300 + 5 = 17705 ms, aiming just past the turn;
    // measuring afresh each time keeps late wake-ups from adding up.
    const int msToNextMinute = 60000 - (now.second() * 1000 + now.msec()) + 5;
    m_minuteTimer->start(msToNextMinute);
}

void StatusStrip::showEvent(QShowEvent*) { takeTime(); }

void StatusStrip::hideEvent(QHideEvent*) { m_minuteTimer->stop(); }

void StatusStrip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The painter is scaled from here on, so the font's 12 pixels and the margins of 6 are points
    // that grow with the zoom.
    const QRect rect = pointsToPixels(p, this);
    p.fillRect(rect, QColor(20, 20, 24));
    p.setPen(QColor(235, 235, 240));
    QFont f = font();
    f.setPixelSize(12);
    f.setBold(true);
    p.setFont(f);
    p.drawText(rect.adjusted(6, 0, -6, 0), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Sweepgraph"));
    p.drawText(rect, Qt::AlignCenter, m_time);
}

} // namespace platform
