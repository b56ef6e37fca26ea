// H on the graph plays the curve as sound, offscreen on the manual clock: for three seconds, for
// the C of the moment (during a sweep too, beside the sweep's own sound), stopped by H again or
// by Escape (which then does nothing else), and with no sound server nothing plays and that is
// said once. Trace steps each play their point's tone. What the sounds hold is AudioGraphTest's.

#include "AccessibilityRecorder.h"
#include "AppFixture.h"
#include "Probe.h"

#include "AudioGraph.h"
#include "platform/core/WaveFile.h"
#include "platform/qt/Screen_p.h"
#include "platform/qt/WidgetBacking_p.h"

#include <QApplication>
#include <QTest>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

// The bytes a player holds for `sound`: its samples, little-endian.
std::string bytesOf(const audiograph::Sound& sound)
{
    std::string bytes;
    for (const std::int16_t sample : sound.samples) {
        const auto value = static_cast<std::uint16_t>(sample);
        bytes.push_back(static_cast<char>(value & 0xFF));
        bytes.push_back(static_cast<char>(value >> 8));
    }
    return bytes;
}

// While it lives, the sound server is one that does not exist.
class NoSoundServer {
public:
    NoSoundServer()
    {
        if (const char* server = std::getenv("PULSE_SERVER"))
            m_saved = server;
        setenv("PULSE_SERVER", "unix:/nonexistent/sweepgraph-no-sound-server", 1);
    }
    ~NoSoundServer()
    {
        if (m_saved)
            setenv("PULSE_SERVER", m_saved->c_str(), 1);
        else
            unsetenv("PULSE_SERVER");
    }

private:
    std::optional<std::string> m_saved;
};

class CurveSound : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        launch();
        showWindow();
        graphWidget()->setFocus();
        QApplication::processEvents();
    }

    GraphingView& graph() const { return *vc->graphingView; }
    QWidget* graphWidget() const { return platform::widgetOf(graph()); }
    // A key on the graph, and what it set going now; time stands still.
    void press(Qt::Key key)
    {
        QTest::keyClick(graphWidget(), key);
        runLoop->runUntilIdle();
    }
    void advanceTo(double t) { runLoop->advance(t - runLoop->now()); }
    std::string said() const { return heard.lastAnnouncement(); }
    int announcementCount() const { return static_cast<int>(heard.announcements().size()); }
    AccessibilityRecorder heard; // made before the application is launched

    // Presses H; skips the test when the session has no sound server to play on.
    void startCurve()
    {
        const int before = announcementCount();
        press(Qt::Key_H);
        if (announcementCount() > before && said() == GraphingView::soundUnavailableAnnouncement)
            GTEST_SKIP() << "no sound server in this session";
        ASSERT_TRUE(graph().isPlayingCurve());
    }
};

TEST_F(CurveSound, HPlaysTheCurveForThreeSecondsAndHAgainStopsIt)
{
    const double start = runLoop->now();
    startCurve();
    if (IsSkipped())
        return;
    const platform::AudioPlayer* first = graph().curvePlayer();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(platform::Probe::isPlaying(*first));
    EXPECT_EQ(first->duration(), 3.0);
    EXPECT_EQ(platform::Probe::sound(*first).samples, bytesOf(audiograph::curveSound(1.0f)))
        << "the curve for C = 1";
    EXPECT_EQ(platform::Probe::numberOfLoops(*first), 0) << "once";

    advanceTo(start + 2.99);
    EXPECT_TRUE(graph().isPlayingCurve());
    advanceTo(start + 3.0);
    EXPECT_FALSE(graph().isPlayingCurve()) << "over after three seconds";

    // After the end, H plays it again from the start, on a new player.
    press(Qt::Key_H);
    EXPECT_TRUE(graph().isPlayingCurve());
    const platform::AudioPlayer* second = graph().curvePlayer();
    EXPECT_TRUE(platform::Probe::isPlaying(*second));

    // H while it plays stops it at once, and the one after that starts it again.
    advanceTo(start + 4.0);
    press(Qt::Key_H);
    EXPECT_FALSE(graph().isPlayingCurve());
    EXPECT_FALSE(platform::Probe::isPlaying(*graph().curvePlayer()));
    press(Qt::Key_H);
    EXPECT_TRUE(graph().isPlayingCurve());
    const double restarted = runLoop->now();
    advanceTo(restarted + 2.99);
    EXPECT_TRUE(graph().isPlayingCurve()) << "the stopped playing's end does not end the new one";
    advanceTo(restarted + 3.0);
    EXPECT_FALSE(graph().isPlayingCurve());
}

TEST_F(CurveSound, EscapeStopsItAndDoesNothingElse)
{
    app->screen().showErrorMessage("something");
    ASSERT_TRUE(app->screen().errorMessage()->isVisible());
    graphWidget()->setFocus();

    startCurve();
    if (IsSkipped())
        return;
    press(Qt::Key_Escape);
    EXPECT_FALSE(graph().isPlayingCurve());
    EXPECT_FALSE(platform::Probe::isPlaying(*graph().curvePlayer()));
    EXPECT_TRUE(app->screen().errorMessage()->isVisible()) << "the Escape stopped the sound alone";

    // In trace mode, the first Escape stops the sound and the second leaves trace mode.
    press(Qt::Key_T);
    press(Qt::Key_H);
    ASSERT_TRUE(graph().isPlayingCurve());
    press(Qt::Key_Escape);
    EXPECT_FALSE(graph().isPlayingCurve());
    EXPECT_TRUE(graph().isTracing());
    press(Qt::Key_Escape);
    EXPECT_FALSE(graph().isTracing());
    EXPECT_TRUE(app->screen().errorMessage()->isVisible());

    press(Qt::Key_Escape);
    EXPECT_FALSE(app->screen().errorMessage()->isVisible()) << "with nothing playing, Escape works as before";
}

TEST_F(CurveSound, DuringASweepItPlaysTheCurveOfTheMomentBesideTheSweepsSound)
{
    vc->stopWatch->sendActionsForControlEvents(platform::ControlEvent::TouchUpInside);
    runLoop->advance(1.0);
    graphWidget()->setFocus();
    ASSERT_TRUE(vc->stopWatchStateOn);
    const float c = graph().formulaConstant();
    ASSERT_NE(c, 1.0f) << "the sweep has moved C";

    startCurve();
    if (IsSkipped())
        return;
    EXPECT_EQ(platform::Probe::sound(*graph().curvePlayer()).samples, bytesOf(audiograph::curveSound(c)));
    ASSERT_NE(vc->audioPlayer, nullptr);
    EXPECT_TRUE(platform::Probe::isPlaying(*vc->audioPlayer)) << "the sweep's sound goes on";

    runLoop->advance(1.0);
    EXPECT_NE(graph().formulaConstant(), c);
    EXPECT_TRUE(graph().isPlayingCurve()) << "the sweep's ticks leave the sound alone";
    EXPECT_EQ(platform::Probe::sound(*graph().curvePlayer()).samples, bytesOf(audiograph::curveSound(c)));
}

TEST_F(CurveSound, WithNoSoundServerItSaysSoOncePerPress)
{
    const NoSoundServer none;
    const int before = announcementCount();
    press(Qt::Key_H);
    EXPECT_FALSE(graph().isPlayingCurve());
    EXPECT_EQ(said(), GraphingView::soundUnavailableAnnouncement);
    EXPECT_EQ(announcementCount(), before + 1);

    runLoop->advance(3.5);
    EXPECT_EQ(announcementCount(), before + 1) << "said once, not again while it would play";

    // A trace step's tone is silent then, and its reading is all that is said.
    press(Qt::Key_T);
    press(Qt::Key_Right);
    EXPECT_EQ(said(), "x equals -5.93, f equals -0.06");
    EXPECT_EQ(announcementCount(), before + 3);

    press(Qt::Key_H);
    EXPECT_EQ(said(), GraphingView::soundUnavailableAnnouncement) << "each press is answered";
    EXPECT_EQ(announcementCount(), before + 4);
}

TEST_F(CurveSound, EachTraceStepPlaysItsPointsTone)
{
    press(Qt::Key_T);
    EXPECT_EQ(graph().stepPlayer(), nullptr) << "starting trace mode plays no tone";

    const struct {
        const char* name;
        Qt::Key key;
        int position;
    } steps[] = {
        {"right", Qt::Key_Right, 10}, {"end", Qt::Key_End, trace::lastPosition}, {"home", Qt::Key_Home, 0}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        press(step.key);
        const platform::AudioPlayer* tone = graph().stepPlayer();
        ASSERT_NE(tone, nullptr);
        EXPECT_EQ(platform::Probe::sound(*tone).samples,
            bytesOf(audiograph::stepSound(trace::pointAt(1.0f, step.position))));
        EXPECT_NEAR(tone->duration(), 0.1, 1e-12);
        EXPECT_EQ(platform::Probe::numberOfLoops(*tone), 0);
    }

    // At a pole: the click.
    for (int i = 0; i < 13; ++i)
        press(Qt::Key_Right);
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(graphWidget(), Qt::Key_Right, Qt::ShiftModifier);
    runLoop->runUntilIdle();
    ASSERT_EQ(said(), "x equals -1.56, f undefined");
    const trace::Point pole = trace::pointAt(1.0f, 135);
    ASSERT_FALSE(pole.f.has_value());
    EXPECT_EQ(platform::Probe::sound(*graph().stepPlayer()).samples, bytesOf(audiograph::stepSound(pole)));

    // A tone is let go a moment after it ends.
    const double last = runLoop->now();
    advanceTo(last + 0.39);
    EXPECT_NE(graph().stepPlayer(), nullptr);
    advanceTo(last + 0.41);
    EXPECT_EQ(graph().stepPlayer(), nullptr);
}

} // namespace
