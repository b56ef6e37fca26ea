#include "platform/qt/ErrorBanner_p.h"

#include "platform/qt/Screen_p.h"

#include <algorithm>
#include <cmath>

namespace platform {

ErrorBanner::ErrorBanner(QWidget* screenWidget)
    : QLabel(screenWidget)
{
    setWordWrap(true);
    setMargin(8);
    setAutoFillBackground(true);
    QPalette alert = palette();
    alert.setColor(QPalette::Window, QColor(150, 20, 20));
    alert.setColor(QPalette::WindowText, Qt::white);
    setPalette(alert);
    hide();
}

void ErrorBanner::showMessage(const std::string& message, double zoom)
{
    const QString text = QStringLiteral("Something went wrong: %1 (click or press Escape to close)")
                             .arg(QString::fromStdString(message));
    setText(text);
    setAccessibleName(text);
    place(zoom);
    // Shown afresh, so that a screen reader hears a message that replaces another one too.
    hide();
    show();
}

void ErrorBanner::place(double zoom)
{
    const int w = static_cast<int>(std::lround(Screen::width * zoom));
    // Qt's label lays the message out in pixels: it gets the font at the zoom.
    setFont(QFont());
    if (zoom != 1.0)
        setFont(zoomedFont(font(), zoom));
    setMargin(static_cast<int>(std::lround(8 * zoom)));
    const int h = heightForWidth(w);
    setGeometry(0, 0, w, std::max(h, static_cast<int>(std::lround(height * zoom))));
}

} // namespace platform
