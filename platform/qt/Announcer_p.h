#pragma once

#include "platform/Object.h"
#include "platform/core/ReaderThrottle.h"

#include <QAccessible>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace platform {

class RunLoop;

// A widget that a screen reader hears as a notification each time it shows: the error message
// across the top of the screen, and the announcer's own, which shows nothing.
class HeardAsNotification {
public:
    virtual ~HeardAsNotification() = default;
};

// What holds the announcer's notification: a screen reader sees it as a status bar. Orca reads a
// notification that a status bar holds by its text alone, where it says "notification" before the
// text of any other; so the program's announcements are heard as it words them.
class HoldsAnnouncements {
public:
    virtual ~HoldsAnnouncements() = default;
};

// Tells a screen reader what it cannot read off the widgets: texts said at once, and changes the
// program made, at most once every quietInterval seconds for each source.
class Announcer {
public:
    // The notification widget goes into a status bar on `screenWidget`, which owns both.
    Announcer(RunLoop& runLoop, QWidget* screenWidget);
    Announcer(const Announcer&) = delete;
    Announcer& operator=(const Announcer&) = delete;

    // A change that the program (not the user) made to `source`: a screen reader hears of such
    // changes at most once every `quietInterval` seconds, through `announce`, which is called
    // with the source's state at that time (the latest `announce` given wins).
    static constexpr double quietInterval = ReaderThrottle::defaultInterval;
    void announceProgramChange(const QObject* source, std::function<void()> announce);

    // Says `text` to a screen reader at once, if one listens: the notification shows afresh with
    // the text, in its status bar.
    void announce(const std::string& text);

    // Whether a screen reader listens, as Qt's bridge to screen readers says.
    bool isScreenReaderListening() const { return QAccessible::isActive(); }

private:
    RunLoop& m_runLoop;
    QWidget* m_bar; // owned by the screen's widget
    QWidget* m_widget; // owned by the bar
    std::map<const QObject*, std::unique_ptr<ReaderThrottle>> m_throttles; // for each source
};

} // namespace platform
