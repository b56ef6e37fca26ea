/*
 * Sets the application-wide version, desktop file name and window icon, gathering the icon from
 * one PNG file per size directory before turning to the theme.
 */
#include "platform/qt/Desktop.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>

namespace platform {

void identifyToDesktop(const std::string& resourcePath)
{
    const QString applicationId = QStringLiteral(SWEEPGRAPH_APP_ID);
    QCoreApplication::setApplicationVersion(QStringLiteral(SWEEPGRAPH_VERSION));
    QGuiApplication::setDesktopFileName(applicationId);

    QIcon icon;
    const QDir hicolor(
        QDir(QString::fromStdString(resourcePath)).filePath(QStringLiteral("../icons/hicolor")));
    // A missing hicolor directory lists no entries, so the icon stays null and the theme is asked
    // below.
    for (const QString& size : hicolor.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString file
            = hicolor.filePath(size + QStringLiteral("/apps/") + applicationId + QStringLiteral(".png"));
        if (QFileInfo(file).isFile())
            icon.addFile(file);
    }
    if (icon.isNull())
        icon = QIcon::fromTheme(applicationId);
    QGuiApplication::setWindowIcon(icon);
}

} // namespace platform
