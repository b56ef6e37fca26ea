#pragma once

#include "Object.h"

#include <QAccessible>
#include <QWidget>

#include <functional>
#include <map>
#include <string>

namespace platform {

class RunLoop;

// A widget that a screen reader hears as a notification each time it shows: the error message
// across the top of the screen, and the announcer's own, which shows nothing.
class HeardAsNotification {
public:
    virtual ~HeardAsNotification() = default;
};

// Tells a screen reader what it cannot read off the widgets: texts said at once, and changes the
// program made, at most once every quietInterval seconds for each source.
class Announcer {
public:
    // The notification widget goes on `screenWidget`, which owns it.
    Announcer(RunLoop& runLoop, QWidget* screenWidget);
    Announcer(const Announcer&) = delete;
    Announcer& operator=(const Announcer&) = delete;

    // A change that the program (not the user) made to `source`: a screen reader hears of such
    // changes at most once every `quietInterval` seconds, through `announce`, which is called
    // with the source's state at that time (the latest `announce` given wins).
    static constexpr double quietInterval = 1.0;
    void announceProgramChange(const QObject* source, std::function<void()> announce);
    // How many announcements `source` has made so far.
    int announcementsMade(const QObject* source) const;

    // Says `text` to a screen reader at once, if one listens.
    void announce(const std::string& text);
    // What was last said that way, and how many times anything was.
    const std::string& lastAnnouncement() const { return m_lastAnnouncement; }
    int announcementCount() const { return m_announcementCount; }

    // Whether a screen reader listens: Qt says so, or (where Qt has no bridge, as offscreen) it
    // was set so.
    bool isScreenReaderListening() const { return m_listening || QAccessible::isActive(); }
    void setScreenReaderListening(bool listening) { m_listening = listening; }

private:
    struct PendingAnnouncement {
        double lastAnnounced = -1.0e9;
        bool scheduled = false;
        int made = 0;
        std::function<void()> announce;
    };

    RunLoop& m_runLoop;
    QWidget* m_widget; // owned by the screen's widget
    std::string m_lastAnnouncement;
    int m_announcementCount = 0;
    bool m_listening = false;
    std::map<const QObject*, PendingAnnouncement> m_announcements;
    Context m_context; // what the announcer schedules is bound to it
};

} // namespace platform
