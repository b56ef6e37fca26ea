#include "platform/qt/Announcer_p.h"

#include "platform/RunLoop.h"

#include <QPointer>

namespace platform {
namespace {

// Draws nothing and takes no pointer: it is there to be heard.
class AnnouncerWidget : public QWidget, public HeardAsNotification {
public:
    using QWidget::QWidget;
};

// Draws nothing and takes no pointer either; it shows for as long as the screen does, so that the
// notification inside it can show.
class AnnouncementBar : public QWidget, public HoldsAnnouncements {
public:
    using QWidget::QWidget;
};

void keepOutOfTheWay(QWidget* widget)
{
    widget->setAttribute(Qt::WA_TransparentForMouseEvents);
    widget->setFocusPolicy(Qt::NoFocus);
    widget->setGeometry(0, 0, 1, 1);
}

} // namespace

Announcer::Announcer(RunLoop& runLoop, QWidget* screenWidget)
    : m_runLoop(runLoop)
    , m_bar(new AnnouncementBar(screenWidget))
    , m_widget(new AnnouncerWidget(m_bar))
{
    keepOutOfTheWay(m_bar);
    keepOutOfTheWay(m_widget);
    m_widget->hide();
    m_bar->lower();
    m_bar->show();
}

void Announcer::announceProgramChange(const QObject* source, std::function<void()> announce)
{
    if (!isScreenReaderListening())
        return; // no one to tell
    RunLoop& runLoop = m_runLoop;
    PendingAnnouncement& pending = m_announcements[source];
    pending.announce = std::move(announce);
    if (pending.scheduled)
        return;
    const double wait = pending.lastAnnounced + quietInterval - runLoop.now();
    pending.scheduled = true;
    QPointer<const QObject> guard(source);
    runLoop.performAfterDelay(wait > 0.0 ? wait : 0.0, m_context, [this, guard, source] {
        auto found = m_announcements.find(source);
        if (found == m_announcements.end())
            return;
        PendingAnnouncement& p = found->second;
        p.scheduled = false;
        p.lastAnnounced = m_runLoop.now();
        if (guard && p.announce)
            p.announce();
        if (!guard)
            m_announcements.erase(found);
    });
}

void Announcer::announce(const std::string& text)
{
    if (!isScreenReaderListening())
        return;
    // Shown afresh each time, under everything else, so that a reader hears each one.
    m_widget->setAccessibleName(QString::fromStdString(text));
    m_widget->hide();
    m_bar->lower();
    m_widget->show();
}

} // namespace platform
