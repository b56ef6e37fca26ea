// Faults from outside the program (a spoiled sound file, a malformed settings file, an interface
// file that goes away after launch) and errors inside event handlers: each is a row, and in each
// the program goes on.

#include "AppFixture.h"
#include "Probe.h"
#include "ReportedErrors.h"
#include "ResourceEdits.h"
#include "info.h"
#include "platform/core/Dispatch.h"
#include "platform/core/SettingsFile.h"
#include "platform/core/WaveFile.h"
#include "platform/qt/FlipTransition_p.h"
#include "platform/qt/Screen_p.h"
#include "platform/qt/WidgetBacking_p.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Writes the low byte first, as WAV files store their numbers: the tag 0xFFFE becomes FE FF. It
// overwrites in place and does not grow the string, so `at + 1` must already lie inside it.
void put16(std::string& b, size_t at, std::uint16_t v)
{
    b[at] = static_cast<char>(v & 0xFF);
    b[at + 1] = static_cast<char>(v >> 8);
}

// Low byte first again, over four bytes: 44100 is 0xAC44 and is stored as 44 AC 00 00. The same
// precondition holds, here for `at + 3`.
void put32(std::string& b, size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A small WAV file: RIFF header, a 16-byte format chunk at 12, a data chunk header at 36.
std::string wave(
    std::uint16_t tag = 1, std::uint16_t channels = 2, std::uint16_t bits = 16, size_t dataBytes = 64)
{
    // The headers take 44 bytes and the samples stay zero. Having the full length from the start
    // is what lets the replace and put calls below work at fixed offsets.
    std::string b(44 + dataBytes, '\0');
    b.replace(0, 4, "RIFF");
    // The RIFF size leaves out its own eight bytes of id and size. With the default 64 data bytes
    // the file has 108 bytes and this field holds 100.
    put32(b, 4, static_cast<std::uint32_t>(b.size() - 8));
    b.replace(8, 4, "WAVE");
    b.replace(12, 4, "fmt ");
    put32(b, 16, 16);
    put16(b, 20, tag);
    put16(b, 22, channels);
    put32(b, 24, 44100);
    // Bytes per second: 44100 frames of 2 channels with 2 bytes each give 176400. Integer division
    // makes 12-bit samples count as one byte.
    put32(b, 28, 44100u * channels * (bits / 8));
    put16(b, 32, static_cast<std::uint16_t>(channels * (bits / 8)));
    put16(b, 34, bits);
    b.replace(36, 4, "data");
    put32(b, 40, static_cast<std::uint32_t>(dataBytes));
    return b;
}

// Changes only the size the data chunk claims, not the bytes that follow it. The string is taken
// by value, so the caller's good file stays as it was.
std::string withDataSize(std::string b, std::uint32_t size)
{
    put32(b, 40, size);
    return b;
}

// A chunk of odd size (and its pad byte) between the format and the data.
std::string withOddChunkBeforeData()
{
    std::string b = wave();
    // The explicit length of 12 keeps the zero bytes, which would otherwise end the string early:
    // 4 for the id, 4 for the size of 3, 3 of content and 1 of padding. The literal is in two
    // parts because "abc" would otherwise be read as more hex digits of the last escape. The data
    // chunk moves from 36 to 48.
    b.insert(36,
        std::string("LIST\x03\x00\x00\x00"
                    "abc\0",
            12));
    return b;
}

struct WaveCase {
    const char* name;
    std::string bytes;
    const char* problem; // a part of the reason, or nullptr when the file can be played
};

TEST(WaveFile, TellsPlayableFromSpoiledFiles)
{
    const std::string good = wave();
    // The cut lengths follow the layout of `wave()`. 10 bytes end inside the 12-byte RIFF and WAVE
    // opening, 30 inside the format content at 20 to 35, and 60 inside the data, which runs from
    // 44 to 107. A cut at 36 falls exactly between two chunks, so nothing is broken off and only
    // the data is missing.
    const std::vector<WaveCase> cases = {
        {"16-bit stereo PCM", good, nullptr},
        {"8-bit mono PCM", wave(1, 1, 8), nullptr},
        {"extensible PCM", wave(0xFFFE), nullptr},
        {"odd-sized chunk with its pad byte before the data", withOddChunkBeforeData(), nullptr},
        {"empty", "", "empty"},
        {"header cut short", good.substr(0, 10), "not a WAV"},
        {"cut inside the format chunk", good.substr(0, 30), "runs past"},
        {"cut inside the data", good.substr(0, 60), "runs past"},
        {"cut after the format chunk", good.substr(0, 36), "no sound data"},
        {"not RIFF", "MThd\x00\x00\x00\x06 a MIDI file", "not a WAV"},
        {"IEEE float samples", wave(3, 2, 32), "not PCM"},
        {"MP3 in a WAV", wave(0x55), "not PCM"},
        {"data chunk larger than the file", withDataSize(good, 1000), "runs past"},
        {"chunk size at the 32-bit limit", withDataSize(good, 0xFFFFFFFFu), "runs past"},
        {"empty data chunk", wave(1, 2, 16, 0), "no sound data"},
        {"no channels", wave(1, 0), "no playable PCM layout"},
        {"12-bit samples", wave(1, 2, 12), "no playable PCM layout"},
        {"data before the format",
            [&] {
                std::string b = good;
                // Swapping the two ids while leaving the sizes alone gives a data chunk of 16
                // bytes followed by a format chunk of 64, so the chunks are still well formed and
                // only their order is at fault.
                b.replace(12, 4, "data");
                b.replace(36, 4, "fmt ");
                return b;
            }(),
            "before its format"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty string means the file can be played. For the others only a part of the reason
        // is compared, so the wording around it may change.
        const std::string problem = platform::waveFileProblem(c.bytes);
        if (!c.problem)
            EXPECT_EQ(problem, "");
        else
            EXPECT_NE(problem.find(c.problem), std::string::npos) << "problem: '" << problem << "'";
    }
}

TEST(WaveFile, TheShippedSoundCanBePlayed)
{
    EXPECT_EQ(platform::waveFileProblemAt(resourceDirectory() + "/Merge2.wav"), "");
    EXPECT_NE(
        platform::waveFileProblemAt(resourceDirectory() + "/no-such.wav").find("missing"), std::string::npos);
    // A directory exists but has no bytes to read, so it must give a reason other than "missing".
    EXPECT_NE(platform::waveFileProblemAt(resourceDirectory()).find("cannot be read"), std::string::npos)
        << "a directory";
}

struct SettingsCase {
    const char* name;
    std::string text;
    const char* problem; // a part of the message, or nullptr when the settings are good
};

TEST(SettingsFile, ReadsGoodSettingsAndNamesTheFaultInBadOnes)
{
    // The NUL row passes its length, 35, because a plain literal would end at the NUL: 14
    // characters for the section line, 19 for the key and value, the NUL, and the newline.
    const std::vector<SettingsCase> cases = {
        {"comments, blank lines, spaces, CRLF, quotes",
            "; top\r\n\r\n# another\r\n[ Application ]\r\n MainInterfaceFile = MainWindow \r\n"
            "LaunchPicture=\"Default.png\"\r\nStatusBarHidden=FALSE\r\nUnknown=ignored\r\n",
            nullptr},
        {"no final newline", "[Application]\nMainInterfaceFile=M\nLaunchPicture=P", nullptr},
        {"empty", "", "names no main interface file"},
        {"keys outside their section", "MainInterfaceFile=M\nLaunchPicture=P\n",
            "names no main interface file"},
        {"line without '='", "[Application]\nMainInterfaceFile M\n", "line 2"},
        {"key missing before '='", "[Application]\n=M\n", "line 2"},
        {"section left open", "[Application\nMainInterfaceFile=M\n", "line 1"},
        {"empty section name", "[]\n", "line 1"},
        {"NUL byte", std::string("[Application]\nMainInterfaceFile=M\0\n", 35), "not a text file"},
        {"picture outside the resources", "[Application]\nMainInterfaceFile=M\nLaunchPicture=../x.png\n",
            "not a plain file name"},
        {"flag that is no flag", "[Application]\nMainInterfaceFile=M\nLaunchPicture=P\nStatusBarHidden=yes\n",
            "neither true nor false"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            const platform::Settings settings = platform::parseSettings(c.text, "s.ini");
            // Reached only when nothing was thrown, so a bad row that parses without complaint
            // fails here.
            EXPECT_EQ(c.problem, nullptr) << "read without complaint";
            EXPECT_FALSE(settings.mainInterfaceFile.empty());
        } catch (const platform::InterfaceError& error) {
            // ASSERT rather than EXPECT, because the next line hands `c.problem` to `find`, which
            // must not be given a null pointer.
            ASSERT_NE(c.problem, nullptr) << error.what();
            EXPECT_NE(std::string(error.what()).find(c.problem), std::string::npos) << error.what();
            EXPECT_NE(std::string(error.what()).find("s.ini"), std::string::npos) << error.what();
        }
    }
    // Reads the first row again to check the values themselves: spaces and quotes are stripped,
    // and FALSE counts as false in capitals. The row with those forms must therefore stay first in
    // the table.
    const auto read = platform::parseSettings(cases[0].text, "s.ini");
    EXPECT_EQ(read.mainInterfaceFile, "MainWindow");
    EXPECT_EQ(read.launchPicture, "Default.png");
    EXPECT_FALSE(read.statusBarInitiallyHidden);
}

class Faults : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        // Launching from the scratch directory lets the tests remove and rewrite the files the
        // running program reads.
        launch(scratch.path());
    }

    void pressRun() { vc->stopWatch->sendActionsForControlEvents(platform::ControlEvent::TouchUpInside); }
    void pressStop() { vc->stopWatch2->sendActionsForControlEvents(platform::ControlEvent::TouchUpInside); }

    // A run that sweeps for a second, then a stop that lets both locks run out.
    void runAndStop()
    {
        const std::string before = vc->valueField->text();
        pressRun();
        EXPECT_TRUE(vc->stopWatchStateOn);
        // By six seconds in, the sweep has changed the field and the Stop button is enabled, which
        // the checks below and `pressStop()` count on.
        runLoop->advance(6.0);
        EXPECT_NE(vc->valueField->text(), before) << "the sweep goes on";
        EXPECT_TRUE(vc->stopWatch2->isEnabled());
        pressStop();
        EXPECT_FALSE(vc->stopWatchStateOn);
        EXPECT_TRUE(vc->labelgreen->isHidden());
        // Waits until Run is enabled again, so that this helper can be called repeatedly, as the
        // loop over spoiled files does.
        runLoop->advance(8.1);
        EXPECT_TRUE(vc->stopWatch->isEnabled());
    }

    QLabel* errorMessage() const { return app->screen().errorMessage(); }

    // As a member it exists before SetUp passes its path on, and it is destroyed only after
    // TearDown has finished.
    ScratchResources scratch;
};

TEST_F(Faults, SoundFileSpoiledBetweenRunsGivesASilentRunThenSoundOnceItIsBack)
{
    // Kept in memory because every round below destroys the file and then restores it from these
    // bytes.
    const std::string good = readResource(scratch, "Merge2.wav");
    const std::vector<std::pair<const char*, std::function<void()>>> spoils = {
        {"removed", [&] { scratch.remove("Merge2.wav"); }},
        {"empty", [&] { scratch.write("Merge2.wav", ""); }},
        {"truncated in its header", [&] { scratch.write("Merge2.wav", good.substr(0, 20)); }},
        {"truncated in its data", [&] { scratch.write("Merge2.wav", good.substr(0, good.size() / 2)); }},
        {"corrupt", [&] { scratch.write("Merge2.wav", std::string(good.size(), '\x5a')); }},
        {"not PCM", [&] { scratch.write("Merge2.wav", wave(3, 2, 32)); }},
        {"data chunk larger than the file",
            [&] { scratch.write("Merge2.wav", withDataSize(wave(), 1u << 20)); }},
        {"a directory",
            [&] {
                // The file has to go first, since a directory cannot be created under a name that
                // a file holds.
                scratch.remove("Merge2.wav");
                std::filesystem::create_directory(scratch.file("Merge2.wav"));
            }},
    };
    for (const auto& [name, spoil] : spoils) {
        SCOPED_TRACE(name);
        // A complete good run comes first in each round. It proves that a player exists before the
        // file is spoiled, so the null afterwards comes from the spoiling, and it also checks the
        // previous round's repair.
        runAndStop();
        ASSERT_NE(vc->audioPlayer, nullptr) << "the good file plays";

        spoil();
        pressRun();
        EXPECT_EQ(vc->audioPlayer, nullptr) << "no player for a file that cannot be played";
        // The run itself starts although there is no sound.
        EXPECT_FALSE(vc->labelgreen->isHidden());
        runLoop->advance(6.0);
        pressStop();
        runLoop->advance(8.1);

        // `remove_all` copes with each state a spoil leaves behind: no file, a file or a
        // directory. It accepts a path that does not exist.
        std::filesystem::remove_all(scratch.file("Merge2.wav"));
        scratch.write("Merge2.wav", good);
    }
    // Within the loop each repair is checked by the next round, so the last one needs a run of its
    // own.
    runAndStop();
    EXPECT_NE(vc->audioPlayer, nullptr);
}

TEST_F(Faults, InfoFileGoneAfterLaunchIsReportedAndTheMainScreenGoesOn)
{
    // Read before the removal, so that the same content can be put back further down.
    const std::string infoFile = readResource(scratch, "info.ui");
    scratch.remove("info.ui");
    auto* infoButton = app->screen().widget()->findChild<QPushButton*>("infoButton");
    ASSERT_NE(infoButton, nullptr);
    const ReportedErrors errors;

    infoButton->click(); // Qt's own signal, as a real click sends it

    EXPECT_EQ(errors.count(), 1);
    // The failed load must not leave a screen half presented over the main one.
    EXPECT_EQ(platform::Probe::modalViewController(*vc), nullptr);
    ASSERT_TRUE(errorMessage()->isVisibleTo(app->screen().widget()));
    EXPECT_NE(errorMessage()->text().toStdString().find("info.ui"), std::string::npos)
        << errorMessage()->text().toStdString();
    runAndStop();

    scratch.write("info.ui", infoFile);
    infoButton->click();
    EXPECT_NE(dynamic_cast<info*>(platform::Probe::modalViewController(*vc)), nullptr)
        << "the file is back: the screen opens";
    // Runs a little past the flip's duration so the transition ends inside the test, and the count
    // then shows that it reported nothing new.
    runLoop->advance(platform::FlipTransition::duration + 0.1);
    EXPECT_EQ(errors.count(), 1);
}

// An object whose action fails; stands in for any fault of the program's own code.
class Failing : public platform::Object {
    PLATFORM_BINDINGS(Failing, platform::Object)
public:
    void fail(platform::Object*) { throw std::runtime_error("the action failed"); }
    // An int is not derived from std::exception, so this reaches only a handler that catches
    // everything.
    void failOddly(platform::Object*) { throw 42; }
};

const platform::Bindings<Failing>& Failing::bindings()
{
    // Built once, on the first call. The strings are the names `addTarget` is given below, so the
    // two must match to the colon.
    static const platform::Bindings<Failing> table {
        {}, {platform::action("fail:", &Failing::fail), platform::action("failOddly:", &Failing::failOddly)}};
    return table;
}

TEST_F(Faults, ErrorsInActionsTimersAndDelayedMessagesAreReportedAndTheProgramGoesOn)
{
    Failing failing;
    const ReportedErrors errors;

    platform::Button button(platform::ButtonType::RoundedRect);
    // The failing target is added before the working one, so the second can get its action only if
    // the exception is caught for each target and not around the whole round.
    button.addTarget(&failing, "fail:", platform::ControlEvent::TouchUpInside);
    button.addTarget(vc, "stopWatchButtonWasPressed:", platform::ControlEvent::TouchUpInside);
    button.sendActionsForControlEvents(platform::ControlEvent::TouchUpInside);
    EXPECT_EQ(errors.count(), 1);
    EXPECT_TRUE(vc->stopWatchStateOn) << "the next target still gets its action";
    EXPECT_NE(errorMessage()->text().toStdString().find("the action failed"), std::string::npos);
    EXPECT_NE(errorMessage()->text().toStdString().find("fail:"), std::string::npos);

    bool laterDelivered = false;
    const platform::Context context;
    runLoop->performAfterDelay(0.0, context, [] { throw std::runtime_error("the message failed"); });
    // Throws at half a second, after the delayed message has thrown at zero. That makes two more
    // errors, three in all, and the label ends up showing this later one as an "unknown kind".
    runLoop->scheduleTimer(0.5, context, [](platform::Timer&) { throw 42; });
    runLoop->performAfterDelay(1.0, context, [&] { laterDelivered = true; });
    const std::string before = vc->valueField->text();
    runLoop->advance(1.0);
    EXPECT_EQ(errors.count(), 3);
    EXPECT_TRUE(laterDelivered);
    EXPECT_NE(vc->valueField->text(), before) << "the sweep ticks on";
    EXPECT_NE(errorMessage()->text().toStdString().find("unknown kind"), std::string::npos);

    // Uses another event so that only this action runs. TouchUpInside would also call the two
    // targets added above and spoil the count.
    button.addTarget(&failing, "failOddly:", platform::ControlEvent::EditingChanged);
    button.sendActionsForControlEvents(platform::ControlEvent::EditingChanged);
    EXPECT_EQ(errors.count(), 4);

    // A click on the message puts it away.
    ASSERT_TRUE(errorMessage()->isVisibleTo(app->screen().widget()));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
        Qt::NoModifier);
    // `sendEvent` delivers at once and does not take ownership, so the event can live on the stack
    // and the label can be checked right after.
    QCoreApplication::sendEvent(errorMessage(), &press);
    EXPECT_FALSE(errorMessage()->isVisibleTo(app->screen().widget()));
}

// A target that counts the presses it is sent.
class Counting : public platform::Object {
    PLATFORM_BINDINGS(Counting, platform::Object)
public:
    explicit Counting(int& presses)
        : m_presses(presses)
    {
    }
    void pressed(platform::Object*) { ++m_presses; }

private:
    // A reference to the test's own variable, so the count can still be read after the target is
    // destroyed. The variable must outlive the target.
    int& m_presses;
};

const platform::Bindings<Counting>& Counting::bindings()
{
    static const platform::Bindings<Counting> table {{}, {platform::action("pressed:", &Counting::pressed)}};
    return table;
}

TEST_F(Faults, AControlDropsTheActionsOfATargetThatHasGone)
{
    platform::Button button(platform::ButtonType::RoundedRect);
    int gonePresses = 0;
    int stayingPresses = 0;
    // Held by pointer so that the test can destroy this target while the button still lists it.
    auto gone = std::make_unique<Counting>(gonePresses);
    Counting staying(stayingPresses);
    ASSERT_TRUE(button.addTarget(gone.get(), "pressed:", platform::ControlEvent::TouchUpInside));
    ASSERT_TRUE(button.addTarget(&staying, "pressed:", platform::ControlEvent::TouchUpInside));
    // An action name missing from the target's table is refused with false. The counts below also
    // show that nothing was added for it.
    EXPECT_FALSE(button.addTarget(&staying, "noSuchAction:", platform::ControlEvent::TouchUpInside));

    button.sendActionsForControlEvents(platform::ControlEvent::TouchUpInside);
    EXPECT_EQ(gonePresses, 1);
    EXPECT_EQ(stayingPresses, 1);

    const ReportedErrors errors;
    // The button is not told; the target simply ceases to exist between two presses. The second
    // press must skip it, still reach the one that stays, and report nothing.
    gone.reset();
    button.sendActionsForControlEvents(platform::ControlEvent::TouchUpInside);
    EXPECT_EQ(gonePresses, 1) << "nothing reaches a target that has gone";
    EXPECT_EQ(stayingPresses, 2);
    EXPECT_EQ(errors.count(), 0) << "and it is no error";
}

TEST_F(Faults, EscapePutsTheErrorMessageAwayBeforeItClosesTheScreenInFront)
{
    vc->tableButtonWasPressed(nullptr);
    runLoop->advance(1.0);
    // The panel counts as open while its top edge lies above its own height; closed, the two are
    // equal. The value is kept to show later that the first Escape did not move it.
    const float panelOpen = vc->tabularDataView->frame().minY();
    ASSERT_LT(panelOpen, vc->tabularDataView->frame().height()) << "the values panel is open";
    runLoop->performAfterDelay(0.0, *vc, [] { throw std::runtime_error("the message failed"); });
    runLoop->runUntilIdle();
    ASSERT_TRUE(errorMessage()->isVisibleTo(app->screen().widget()));
    EXPECT_NE(errorMessage()->text().toStdString().find("Escape"), std::string::npos)
        << "the message says how to put it away";
    // Qt keeps and owns this interface, so the test must not delete it.
    QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(errorMessage());
    ASSERT_NE(spoken, nullptr);
    EXPECT_EQ(spoken->role(), QAccessible::Notification) << "a screen reader announces it as it shows";
    EXPECT_EQ(spoken->text(QAccessible::Name), errorMessage()->text());

    // The key goes to the list inside the panel, not to the message, so this checks that Escape
    // finds the message wherever the focus is in the panel.
    QWidget* table = platform::widgetOf(*vc->tabularDataTableView);
    QTest::keyClick(table, Qt::Key_Escape);
    // Time must pass before the panel is checked, or a closing that had only just begun would go
    // unseen.
    runLoop->advance(1.0);
    EXPECT_FALSE(errorMessage()->isVisibleTo(app->screen().widget()));
    EXPECT_EQ(vc->tabularDataView->frame().minY(), panelOpen) << "the panel stays open";

    QTest::keyClick(table, Qt::Key_Escape);
    runLoop->advance(1.0);
    EXPECT_EQ(vc->tabularDataView->frame().minY(), vc->tabularDataView->frame().height())
        << "the next Escape closes the panel";
}

} // namespace
