// Ctrl+Q ends the program wherever the keyboard focus is, whatever the platform theme binds to its
// own quit key: some (qt6ct, the offscreen platform of these tests) bind none.

#include "AppFixture.h"
#include "platform/qt/Screen_p.h"
#include "platform/qt/WidgetBacking_p.h"

#include <QApplication>
#include <QTest>

#include <functional>

namespace {

class QuitKey : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        launch();
        showWindow();
    }

    // Runs the application loop, gives it `keys` once it runs, and answers its exit code:
    // `stillRunning` if the loop was still running after the keys.
    int applicationLoopAfter(const std::function<void()>& keys)
    {
        // The posted calls go with this object, so none is left behind for a later test.
        QObject context;
        QMetaObject::invokeMethod(
            &context,
            [&] {
                keys();
                QMetaObject::invokeMethod(
                    &context, [] { QCoreApplication::exit(stillRunning); }, Qt::QueuedConnection);
            },
            Qt::QueuedConnection);
        return QApplication::exec();
    }

    static constexpr int stillRunning = 7;
};

TEST_F(QuitKey, CtrlQQuitsWhereverTheFocusIs)
{
    const struct {
        const char* where;
        std::function<platform::View*(ViewController&)> view;
    } cases[] = {
        {"the text field", [](ViewController& c) -> platform::View* { return c.valueField; }},
        {"the slider", [](ViewController& c) -> platform::View* { return c.slider; }},
        {"the Run button", [](ViewController& c) -> platform::View* { return c.stopWatch; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        QWidget* focused = platform::widgetOf(*c.view(*vc));
        focused->setFocus();
        const int code
            = applicationLoopAfter([&] { QTest::keyClick(focused, Qt::Key_Q, Qt::ControlModifier); });
        EXPECT_EQ(code, 0);
        // Quitting closes the window; the next case starts from a shown one again.
        showWindow();
    }
}

TEST_F(QuitKey, QAloneAndOtherControlKeysDoNotQuit)
{
    QWidget* field = platform::widgetOf(*vc->valueField);
    field->setFocus();
    const int code = applicationLoopAfter([&] {
        QTest::keyClick(field, Qt::Key_Q);
        QTest::keyClick(field, Qt::Key_W, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_Q, Qt::AltModifier);
    });
    EXPECT_EQ(code, stillRunning);
}

} // namespace
