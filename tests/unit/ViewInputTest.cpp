// What a key does to a view that holds the keyboard focus, what the pointer tells a view that
// tracks it, and whether the focus shows, as the core decides them for every backend.

#include "MemoryHost.h"

#include "platform/View.h"
#include "platform/core/FocusVisibility.h"
#include "platform/core/ViewInput.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using platform::FocusVisibility;
using platform::KeyEvent;
using platform::MemoryViewBacking;
using platform::Point;
using platform::PointerEvent;
using platform::Rect;
using platform::ViewKeyResult;
using Key = KeyEvent::Key;

// Feeds hand-made key and pointer events to partAfterKey, pressKeyOnView, pointerOverView and
// FocusVisibility, and checks what they answer. The core functions are passed the focused part's
// index and the number of parts on each call and give the new index back, so the tests carry the
// position from one press to the next. PartsView stands for the view: it may take a key first, and
// it records the last pointer position it was told. Expected results sit in tables where one call
// decides the case, and in step-by-step tests where the order of events matters.
KeyEvent key(Key k, bool shift = false, bool otherModifiers = false, std::string text = {})
{
    KeyEvent e;
    e.key = k;
    e.text = std::move(text);
    e.shift = shift;
    e.otherModifiers = otherModifiers;
    return e;
}

// A view like the graph: four parts along it, and a key of its own ("t") that it takes, as it
// takes Escape while its own mode is on.
class PartsView : public platform::View {
public:
    // The backing is made as an argument to the View base, so *this names an object whose base and
    // members are not constructed yet when the backing receives it.
    PartsView()
        : View(std::make_unique<MemoryViewBacking>(*this))
    {
    }

    // The return value decides who uses the key: true makes pressKeyOnView report Use::View, false
    // lets it go on to the walk.
    bool keyPressed(const KeyEvent& k) override
    {
        if (k.key == Key::Character && k.text == "t") {
            modeOn = !modeOn;
            return true;
        }
        // Taken only while the mode is on, so a second Escape returns false and is left for
        // whatever lies around the view.
        if (k.key == Key::Escape && modeOn) {
            modeOn = false;
            return true;
        }
        return false;
    }
    // The order of this list is the order of the walk. Its four entries are the 4 that other tests
    // pass as the count, so change both together.
    std::vector<Rect> focusableParts() const override
    {
        return {{0, 0, 320, 200}, {0, 200, 10, 10}, {155, 200, 10, 10}, {310, 200, 10, 10}};
    }
    void pointerMoved(std::optional<Point> at) override { pointer = at; }

    bool modeOn = false;
    // Starts at a point no row of pointerCases expects, so a row that expects nullopt fails if
    // pointerMoved was never called.
    std::optional<Point> pointer {Point {-1, -1}}; // what the last move told
};

// ---- the arrows' walk among the parts ----

struct WalkCase {
    const char* name;
    KeyEvent key;
    long from;
    // Staying at an end gives the same index back, which is different from -1: Left at part 0 is
    // still the walk's key.
    long to; // -1: not the walk's key
};

// The indices run from 0 to 3 and the walk does not wrap: Right at 3 gives 3, not 0. An arrow with
// Shift or another modifier gives -1, as a key that is no arrow does.
const WalkCase walkCases[] = {
    {"RightGoesToTheNext", key(Key::Right), 0, 1},
    {"DownGoesToTheNext", key(Key::Down), 1, 2},
    {"LeftGoesToTheOneBefore", key(Key::Left), 2, 1},
    {"UpGoesToTheOneBefore", key(Key::Up), 3, 2},
    {"LeftAtTheFirstStays", key(Key::Left), 0, 0},
    {"RightAtTheLastStays", key(Key::Right), 3, 3},
    {"ShiftRightIsNotTheWalk's", key(Key::Right, true), 0, -1},
    {"ControlRightIsNotTheWalk's", key(Key::Right, false, true), 0, -1},
    {"HomeIsNotTheWalk's", key(Key::Home), 2, -1},
    {"PageDownIsNotTheWalk's", key(Key::PageDown), 2, -1},
    {"TabIsNotTheWalk's", key(Key::Tab), 2, -1},
};

TEST(ViewInput, TheArrowsWalkThePartsInTheirOrderHeldAtTheEnds)
{
    for (const WalkCase& c : walkCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(platform::partAfterKey(c.key, c.from, 4), c.to);
    }
}

// A count of 0 gives -1 even for a plain arrow, so no index into an empty list comes back.
TEST(ViewInput, AViewWithoutPartsHasNoWalk) { EXPECT_EQ(platform::partAfterKey(key(Key::Right), 0, 0), -1); }

TEST(ViewInput, RightAndLeftGoThroughTheGraphsPartsInOrderAndBack)
{
    PartsView view;
    const long parts = static_cast<long>(view.focusableParts().size());
    std::vector<long> visited {0};
    // Each press starts from the part the last one returned. Four presses from part 0 give 1, 2,
    // 3, 3: one more than there are steps, so the end is met too.
    for (int i = 0; i < 4; ++i)
        visited.push_back(platform::pressKeyOnView(view, key(Key::Right), visited.back(), parts).part);
    for (int i = 0; i < 4; ++i)
        visited.push_back(platform::pressKeyOnView(view, key(Key::Left), visited.back(), parts).part);
    EXPECT_EQ(visited, (std::vector<long> {0, 1, 2, 3, 3, 2, 1, 0, 0}));
}

TEST(ViewInput, TheViewsOwnKeysComeBeforeTheWalkAndEscapeGoesOnWhenTheViewLeavesIt)
{
    PartsView view;
    // Starts at part 2, which has a neighbour on both sides, so a walk in either direction would
    // show up as a changed index.
    const ViewKeyResult own = platform::pressKeyOnView(view, key(Key::Character, false, false, "t"), 2, 4);
    EXPECT_EQ(own.use, ViewKeyResult::Use::View);
    EXPECT_EQ(own.part, 2) << "the focus stays on its part";
    ASSERT_TRUE(view.modeOn);

    EXPECT_EQ(platform::pressKeyOnView(view, key(Key::Escape), 2, 4).use, ViewKeyResult::Use::View)
        << "Escape ends the view's mode, and closes nothing";
    EXPECT_FALSE(view.modeOn);
    EXPECT_EQ(platform::pressKeyOnView(view, key(Key::Escape), 2, 4).use, ViewKeyResult::Use::None)
        << "with the mode off, Escape goes on to the screen (which closes)";

    // PartsView returns false for Right, so the key reaches the walk and moves from 2 to 3.
    const ViewKeyResult walk = platform::pressKeyOnView(view, key(Key::Right), 2, 4);
    EXPECT_EQ(walk.use, ViewKeyResult::Use::Walk);
    EXPECT_EQ(walk.part, 3);
    // The count passed in decides, not the view: focusableParts() still lists four parts here, yet
    // 0 turns the walk off.
    EXPECT_EQ(platform::pressKeyOnView(view, key(Key::Right), 2, 0).use, ViewKeyResult::Use::None)
        << "a view that does not walk its parts leaves the arrows to what lies around";
}

// ---- the pointer ----

struct PointerCase {
    const char* name;
    PointerEvent event;
    bool shown;
    std::optional<Point> told;
};

// The bounds are 320 by 210 and half-open: x = 0 is in, x = 320 is out, and y = 210 is out.
const PointerCase pointerCases[] = {
    {"AMoveInTheBoundsIsTold", {PointerEvent::Kind::Move, {12.5f, 30}}, true, Point {12.5f, 30}},
    {"ThePointAtTheTopLeftIsIn", {PointerEvent::Kind::Move, {0, 0}}, true, Point {0, 0}},
    {"TheRightEdgeIsOut", {PointerEvent::Kind::Move, {320, 30}}, true, std::nullopt},
    {"TheBottomEdgeIsOut", {PointerEvent::Kind::Move, {30, 210}}, true, std::nullopt},
    {"LeftOfTheBoundsIsOut", {PointerEvent::Kind::Move, {-0.5f, 30}}, true, std::nullopt},
    {"AHiddenViewIsNotUnderThePointer", {PointerEvent::Kind::Move, {12.5f, 30}}, false, std::nullopt},
    {"LeavingIsNowhere", {PointerEvent::Kind::Leave, {}}, true, std::nullopt},
};

TEST(ViewInput, TheViewHearsWhereThePointerIsOverItsBoundsOrThatItIsNot)
{
    for (const PointerCase& c : pointerCases) {
        SCOPED_TRACE(c.name);
        PartsView view;
        // The frame's origin is not zero so that the two coordinate systems differ. Events are in
        // the view's own coordinates: {320, 30} would lie inside the frame, which spans x from 5
        // to 325, but is outside the bounds.
        view.setFrame({5, 5, 320, 210});
        platform::pointerOverView(view, c.event, c.shown);
        // Ends the test on a mismatch, because the lines below dereference view.pointer whenever a
        // point was expected.
        ASSERT_EQ(view.pointer.has_value(), c.told.has_value());
        if (c.told) {
            EXPECT_EQ(view.pointer->x, c.told->x);
            EXPECT_EQ(view.pointer->y, c.told->y);
        }
    }
}

// ---- whether the focus shows ----

TEST(FocusVisibility, AKeyShowsTheFocusAndAPressHidesIt)
{
    // Declared before the FocusVisibility whose callback refers to it, so it outlives that
    // callback.
    int changes = 0;
    FocusVisibility visibility([&] { ++changes; });
    ASSERT_FALSE(visibility.isVisible()) << "not before the keyboard has been used";

    visibility.keyPressed(key(Key::Modifier, true));
    EXPECT_FALSE(visibility.isVisible()) << "a modifier alone";
    visibility.pointer({PointerEvent::Kind::Move, {10, 10}});
    EXPECT_FALSE(visibility.isVisible());
    EXPECT_EQ(changes, 0);

    visibility.keyPressed(key(Key::Tab));
    EXPECT_TRUE(visibility.isVisible()) << "after a key";
    // The focus already shows, so this second key must not call the callback again and the count
    // stays at 1.
    visibility.keyPressed(key(Key::Down));
    EXPECT_EQ(changes, 1) << "told of changes only";

    visibility.pointer({PointerEvent::Kind::Move, {10, 10}});
    visibility.pointer({PointerEvent::Kind::Up, {10, 10}});
    visibility.pointer({PointerEvent::Kind::Leave, {}});
    EXPECT_TRUE(visibility.isVisible()) << "the pointer's moves do not hide it";

    // Only the press hides the focus. That is the second change, after the Tab that showed it.
    visibility.pointer({PointerEvent::Kind::Down, {10, 10}});
    EXPECT_FALSE(visibility.isVisible()) << "after a press";
    EXPECT_EQ(changes, 2);
}

} // namespace
