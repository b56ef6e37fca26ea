#pragma once

#include "platform/qt/Announcer_p.h"

#include <QLabel>

#include <string>

namespace platform {

// A message about an unexpected error, across the top of the screen above everything else, until
// it is clicked or the next one replaces it. A screen reader hears it as a notification each time
// it shows.
class ErrorBanner : public QLabel, public HeardAsNotification {
public:
    static constexpr float height = 40.0f; // at least; more for a longer message

    explicit ErrorBanner(QWidget* screenWidget);

    // Shows "Something went wrong: `message` …" across the screen at `zoom`.
    void showMessage(const std::string& message, double zoom);
    // Lays the message out across the screen at `zoom`.
    void place(double zoom);

protected:
    void mousePressEvent(QMouseEvent*) override { hide(); }
};

} // namespace platform
