// A launch that fails says its one line on stderr and, where someone sees the display, in a
// message box. The unit tests run offscreen, where nobody does: the box is shown here only when a
// test asks for it. tests/e2e/test_faults.py finds it on a real display.

#include "platform/qt/LaunchFailure.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string line = "sweepgraph: cannot start: interface file '/opt/sweepgraph/MainWindow.ui' "
                         "is missing or cannot be read";

// The first line the test's code wrote to stderr (Qt may add its own notes after it).
std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n') + 1); }

// What a modal message box that came up showed, read (and the box closed) from its own event loop.
struct ShownBox {
    bool shown = false;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

class BoxReader {
public:
    BoxReader()
    {
        // Every turn of whichever event loop runs: the box's own, while it is up.
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            m_seen = {true, box->windowTitle(), box->text(), box->icon()};
            box->done(QMessageBox::Ok);
        });
        m_timer.start();
    }
    const ShownBox& seen() const { return m_seen; }

private:
    QTimer m_timer;
    ShownBox m_seen;
};

TEST(LaunchFailure, OffscreenNobodySeesTheDisplay) { EXPECT_FALSE(platform::displayShowsWindows()); }

TEST(LaunchFailure, WithADisplayTheLineComesInACriticalMessageBoxToo)
{
    BoxReader reader;
    ::testing::internal::CaptureStderr();

    const int status = platform::reportLaunchFailure(line, true);

    EXPECT_EQ(firstLine(::testing::internal::GetCapturedStderr()), line + "\n");
    EXPECT_EQ(status, 1);
    ASSERT_TRUE(reader.seen().shown);
    EXPECT_EQ(reader.seen().title, QStringLiteral("Sweepgraph"));
    EXPECT_EQ(reader.seen().text, QString::fromStdString(line));
    EXPECT_EQ(reader.seen().icon, QMessageBox::Critical);
}

TEST(LaunchFailure, WithoutADisplayOnlyTheLine)
{
    BoxReader reader;
    ::testing::internal::CaptureStderr();

    const int status = platform::reportLaunchFailure(line, false);
    QApplication::processEvents();

    EXPECT_EQ(::testing::internal::GetCapturedStderr(), line + "\n");
    EXPECT_EQ(status, 1);
    EXPECT_FALSE(reader.seen().shown);
}

} // namespace
