#pragma once

// A backend that keeps in memory what the core asks of it: the backings of views, controls and
// tables and the players' outputs, for the tests that run without a toolkit (and under Node). A test
// reaches a control's backing through View::backing() and a player's output through
// Probe::output(). MemoryHost.cpp makes them where the core asks the backend, and loads interface
// files through the platform classes' own API; a test that only makes views of its own on these
// backings needs the header alone.

#include "platform/core/AudioOutput.h"
#include "platform/TableView.h"
#include "platform/core/ControlBackings.h"
#include "platform/core/TableBacking.h"
#include "platform/core/ViewBacking.h"
#include "platform/core/WaveFile.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {

class MemoryViewBacking : public ViewBacking {
public:
    using ViewBacking::ViewBacking;

    void attachToSuperview(ViewBacking*) override { }
    void setHidden(bool) override { }
    void setBackgroundColor(const Color&) override { }
    void accessibilityChanged() override { }
    void setOverdraws(bool) override { }
    void update(const std::vector<Rect>&) override { }
    void setTracksPointer(bool) override { }
    void setEnabled(bool enabled) override { shownEnabled = enabled; }

    bool shownEnabled = true;
};

class MemoryLabelBacking final : public MemoryViewBacking, public LabelBacking {
public:
    using MemoryViewBacking::MemoryViewBacking;
    std::string text() const override { return shownText; }
    void setText(const std::string& text) override { shownText = text; }
    Font font() const override { return shownFont; }
    void setFont(const Font& font) override { shownFont = font; }

    std::string shownText;
    Font shownFont;
};

class MemoryButtonBacking final : public MemoryViewBacking, public ButtonBacking {
public:
    using MemoryViewBacking::MemoryViewBacking;
    std::string title() const override { return shownTitle; }
    void setTitle(const std::string& title) override { shownTitle = title; }
    void setFont(const Font& font) override { shownFont = font; }

    std::string shownTitle;
    Font shownFont;
};

class MemorySliderBacking final : public MemoryViewBacking, public SliderBacking {
public:
    using MemoryViewBacking::MemoryViewBacking;
    struct Shown {
        float value, minimum, maximum;
        bool byUser;
    };
    void showValue(float value, float minimum, float maximum, bool byUser) override
    {
        shown.push_back({value, minimum, maximum, byUser});
    }

    std::vector<Shown> shown; // each showing, the latest last
};

class MemoryTextFieldBacking final : public MemoryViewBacking, public TextFieldBacking {
public:
    using MemoryViewBacking::MemoryViewBacking;
    std::string text() const override { return shownText; }
    void setText(const std::string& text) override
    {
        shownText = text;
        ++programTexts;
    }
    void setFont(const Font& font) override { shownFont = font; }
    void selectAll() override { ++selections; }
    bool hasFocus() const override { return focused; }
    void takeAnyLength() override { anyLength = true; }

    // What the user typed: the text shown, then the field told.
    void userTypes(TextField& field, const std::string& text)
    {
        shownText = text;
        field.userEditedText();
    }

    std::string shownText;
    Font shownFont;
    int programTexts = 0;
    int selections = 0;
    bool focused = false;
    bool anyLength = false;
};

class MemoryNavigationBarBacking final : public MemoryViewBacking, public NavigationBarBacking {
public:
    using MemoryViewBacking::MemoryViewBacking;
    void showTitle(const std::string& title) override { shownTitle = title; }

    std::string shownTitle;
};

// Where a list has put its rows and its focus; it holds only the rows in view (the desktop's way)
// or every row (the page's).
class MemoryTableBacking final : public MemoryViewBacking, public TableBacking {
public:
    MemoryTableBacking(TableView& table, bool everyRow)
        : MemoryViewBacking(table)
        , m_table(table)
        , m_everyRow(everyRow)
    {
    }

    bool holdsEveryRow() const override { return m_everyRow; }
    float rowWidth() const override { return m_table.frame().width(); }
    float visibleHeight() const override { return m_table.frame().height(); }
    void cellLeavesView(long row, TableViewCell&) override { dropped.push_back(row); }
    void placeCell(long row, TableViewCell&, TableViewCell*) override { placed.push_back(row); }
    void rowsLaidOut(bool) override { }
    void forgetRows() override { keyboardRow = -1; }
    void showScrollPosition(float offset, float) override { shownOffset = offset; }
    void showFocusedRow() override { }
    bool rowHasFocus(long row) const override { return row == keyboardRow; }
    void focusRow(long row) override { keyboardRow = row; }

    std::vector<long> placed;
    std::vector<long> dropped;
    float shownOffset = -1.0f;
    long keyboardRow = -1; // the row whose cell holds the keyboard focus

private:
    TableView& m_table;
    bool m_everyRow;
};

// An output that keeps what it was told to play. Its sound system takes 1 to 8 channels at up to
// 192000 frames a second.
class MemoryAudioOutput final : public AudioOutput {
public:
    void start(std::shared_ptr<const WaveSound> sound, const std::string&, long loops, float volume) override
    {
        playing = std::move(sound);
        this->loops = loops;
        this->volume = volume;
        ++starts;
    }
    void stop() override
    {
        playing.reset();
        ++stops;
    }
    void setVolume(float volume) override { this->volume = volume; }
    bool isAudible() const override { return playing && !soundSystemGone; }
    bool isUnavailable() const override { return soundSystemGone; }

    std::shared_ptr<const WaveSound> playing;
    long loops = 0;
    float volume = -1.0f; // none told yet
    int starts = 0;
    int stops = 0;
    bool soundSystemGone = false; // a test's: no sound system to reach
};

} // namespace platform
