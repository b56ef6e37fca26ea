#pragma once

#include <QWidget>

class QTimer;

namespace platform {

// The strip across the top of the screen: the program's name and the time, to the minute.
class StatusStrip : public QWidget {
public:
    explicit StatusStrip(QWidget* parent);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // Takes the time to show, and asks to be woken at the next minute to take it again.
    void takeTime();
    QTimer* m_minuteTimer;
    // The time shown, as taken when the strip was shown or its minute last turned: any repaint
    // in between, whole or partial, draws the same text.
    QString m_time;
};

} // namespace platform
