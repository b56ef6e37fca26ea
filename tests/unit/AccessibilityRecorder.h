#pragma once

// What the program tells a screen reader, as one would hear it: every accessibility event that
// gets past the program's own filter. Offscreen there is no screen-reader bridge; the recorder
// stands where one would be: behind the program's filter, which hands on what it lets through to
// an update handler that was in place before it was installed. It tells Qt that a reader listens,
// as the bridge does when one connects; Qt sends nothing otherwise.

#include "platform/qt/Accessibility.h"
#include "platform/qt/Announcer_p.h"

#include <QAccessible>
#include <QPointer>
#include <QWidget>
#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/qpa/qplatformaccessibility.h>
#include <QtGui/qpa/qplatformintegration.h>

#include <string>
#include <vector>

class AccessibilityRecorder {
public:
    struct Event {
        QAccessible::Event type;
        QPointer<QObject> object;
        std::string name; // the widget's accessible name when the event came
    };

    AccessibilityRecorder()
        : m_previous(QAccessible::installUpdateHandler(&record))
    {
        // The program's filter goes in front again, with the recorder behind it.
        platform::installAccessibility();
        s_recording = this;
        setListening(true);
    }
    ~AccessibilityRecorder()
    {
        setListening(false);
        s_recording = nullptr;
        QAccessible::installUpdateHandler(m_previous);
    }
    AccessibilityRecorder(const AccessibilityRecorder&) = delete;
    AccessibilityRecorder& operator=(const AccessibilityRecorder&) = delete;

    // How many events of `type` came for `object`.
    int count(QAccessible::Event type, const QObject* object) const
    {
        int n = 0;
        for (const Event& e : m_events)
            n += e.type == type && e.object == object;
        return n;
    }

    // How many events came so far, and those that came after the first `count`.
    size_t eventCount() const { return m_events.size(); }
    std::vector<Event> eventsSince(size_t count) const
    {
        return count < m_events.size()
            ? std::vector<Event>(m_events.begin() + static_cast<long>(count), m_events.end())
            : std::vector<Event>();
    }

    // The texts said as notifications (a notification widget shown with its text), in order.
    std::vector<std::string> announcements() const
    {
        std::vector<std::string> said;
        for (const Event& e : m_events)
            if (e.type == QAccessible::ObjectShow
                && dynamic_cast<platform::HeardAsNotification*>(e.object.data()))
                said.push_back(e.name);
        return said;
    }
    std::string lastAnnouncement() const
    {
        const auto said = announcements();
        return said.empty() ? std::string() : said.back();
    }
    // The notification that said the last of them, or nullptr.
    QObject* lastAnnouncer() const
    {
        for (auto e = m_events.rbegin(); e != m_events.rend(); ++e)
            if (e->type == QAccessible::ObjectShow
                && dynamic_cast<platform::HeardAsNotification*>(e->object.data()))
                return e->object;
        return nullptr;
    }

private:
    static void setListening(bool listening)
    {
        if (QPlatformIntegration* integration = QGuiApplicationPrivate::platformIntegration())
            if (QPlatformAccessibility* bridge = integration->accessibility())
                bridge->setActive(listening);
    }

    static void record(QAccessibleEvent* event)
    {
        if (!s_recording)
            return;
        QObject* object = event->object();
        const auto* widget = qobject_cast<QWidget*>(object);
        s_recording->m_events.push_back(
            {event->type(), object, widget ? widget->accessibleName().toStdString() : std::string()});
    }

    static inline AccessibilityRecorder* s_recording = nullptr;
    QAccessible::UpdateHandler m_previous;
    std::vector<Event> m_events;
};
