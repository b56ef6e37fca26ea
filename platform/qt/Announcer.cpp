#include "platform/qt/Announcer_p.h"

#include "platform/RunLoop.h"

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
    std::unique_ptr<ReaderThrottle>& throttle = m_throttles[source];
    if (!throttle) {
        throttle = std::make_unique<ReaderThrottle>(quietInterval);
        // A source that goes takes what it held back with it.
        QObject::connect(const_cast<QObject*>(source), &QObject::destroyed, m_bar,
            [this, source] { m_throttles.erase(source); });
    }
    throttle->programChanged(m_runLoop, std::move(announce));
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
