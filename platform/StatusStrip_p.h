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
    void scheduleNextMinute();
    QTimer* m_minuteTimer;
};

} // namespace platform
