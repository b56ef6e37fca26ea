/*
 * Reports a failed launch on stderr and, if asked, in a modal box. shownBox is set only around
 * exec(), so closeFailureMessageBox() can end the box from within its nested event loop and
 * otherwise does nothing.
 */
#include "platform/qt/LaunchFailure.h"

#include <QGuiApplication>
#include <QMessageBox>

#include <cstdio>

namespace platform {

bool displayShowsWindows()
{
    // The name is empty before a QGuiApplication exists, which counts as no display.
    const QString platform = QGuiApplication::platformName();
    return !platform.isEmpty() && platform != QLatin1String("offscreen")
        && platform != QLatin1String("minimal");
}

namespace {

// The box while it is up.
QMessageBox* shownBox = nullptr;

} // namespace

void showFailureMessageBox(const std::string& line)
{
    QMessageBox box(
        QMessageBox::Critical, QStringLiteral("Sweepgraph"), QString::fromStdString(line), QMessageBox::Ok);
    shownBox = &box;
    box.exec();
    shownBox = nullptr;
}

void closeFailureMessageBox()
{
    if (shownBox)
        shownBox->done(QMessageBox::Ok);
}

int reportLaunchFailure(const std::string& line, bool showMessageBox)
{
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
    if (showMessageBox)
        showFailureMessageBox(line);
    return 1;
}

} // namespace platform
