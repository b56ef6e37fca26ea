// What the screen in front covers: down the chain of screens in front, the views behind the front
// one that overlap it are covered, and nothing else is. Views in memory, named by the test.

#include "MemoryScreen.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using platform::Rect;

// Builds small view trees in memory, runs platform::coveredViews on them and compares its answer
// with a table of expected decisions. Each case fills a fresh Tree through add, which hands the
// view to its parent and remembers its name by address; covered then turns the returned view
// pointers back into those names. Views added later lie in front, and the expected lists run from
// front to back, a level's own views before those inside its front screen.
constexpr Rect whole {0.0f, 0.0f, 320.0f, 480.0f};

// A window and the views a case puts in it, each with a name.
class Tree {
public:
    // A view of `frame` in `parent` (the window when none), in front of the ones before it.
    platform::View& add(const std::string& name, const Rect& frame, bool screen = false,
        platform::View* parent = nullptr)
    {
        auto view = std::make_unique<memory::View>(frame, screen);
        // Taken before the move below, which leaves `view` null; the reference stays good while
        // the tree holds the view.
        platform::View& added = *view;
        (parent ? *parent : window).addSubview(std::move(view));
        m_names[&added] = name;
        return added;
    }

    // The decisions, by name.
    std::vector<std::pair<std::string, bool>> covered() const
    {
        std::vector<std::pair<std::string, bool>> named;
        // at() throws for a view that did not come through add, the window included, so a stray
        // view in the answer fails the test.
        for (const auto& [view, covered] : platform::coveredViews(window, platform::screenSize))
            named.emplace_back(m_names.at(view), covered);
        return named;
    }

    memory::View window {whole};

private:
    std::map<const platform::View*, std::string> m_names;
};

using Decisions = std::vector<std::pair<std::string, bool>>;

TEST(CoveredViews, WhatLiesBehindTheScreenInFrontAndOverlapsItIsCovered)
{
    struct Case {
        const char* name;
        void (*build)(Tree&);
        Decisions expected;
    };
    const Case cases[] = {
        {"nothing fills the screen: nothing is covered",
            [](Tree& t) {
                // The label spans x 10 to 110 and y 10 to 30, so it does overlap the small screen;
                // it stays uncovered because 100 by 100 does not fill 320 by 480.
                t.add("label", {10.0f, 10.0f, 100.0f, 20.0f});
                t.add("small screen", {0.0f, 0.0f, 100.0f, 100.0f}, true);
            },
            {{"small screen", false}, {"label", false}}},
        {"a screen in front covers the view behind it",
            [](Tree& t) {
                t.add("behind", {10.0f, 10.0f, 100.0f, 20.0f});
                t.add("main", whole, true);
            },
            {{"main", false}, {"behind", true}}},
        {"touching its edge is not overlapping it",
            [](Tree& t) {
                // Its top, y 480, is exactly the bottom of `whole` (0 + 480), so the shared area
                // has no height.
                t.add("beside", {0.0f, 480.0f, 320.0f, 40.0f});
                t.add("main", whole, true);
            },
            {{"main", false}, {"beside", false}}},
        {"a screen still below the screen covers nothing; the one in front of it is not covered",
            [](Tree& t) {
                t.add("behind", {10.0f, 10.0f, 100.0f, 20.0f});
                t.add("main", whole, true);
                t.add("panel on its way", {0.0f, 480.0f, 320.0f, 480.0f}, true);
            },
            {{"panel on its way", false}, {"main", false}, {"behind", true}}},
        {"a hidden screen fills nothing",
            [](Tree& t) {
                t.add("main", whole, true);
                // Hidden, it still gets an entry in the answer, and `main` behind it stays
                // uncovered.
                t.add("hidden", whole, true).setHidden(true);
            },
            {{"hidden", false}, {"main", false}}},
        {"a plain view over the middle is no screen",
            [](Tree& t) {
                t.add("behind", {10.0f, 10.0f, 100.0f, 20.0f});
                t.add("plain", whole);
            },
            {{"plain", false}, {"behind", false}}},
        {"down the chain: inside the screen in front, the screen in front of that covers too",
            [](Tree& t) {
                t.add("under main", {0.0f, 0.0f, 50.0f, 50.0f});
                platform::View& main = t.add("main", whole, true);
                t.add("control", {20.0f, 40.0f, 100.0f, 30.0f}, false, &main);
                // Added after `control`, so in front of it inside `main`.
                t.add("values", whole, true, &main);
            },
            {{"main", false}, {"under main", true}, {"values", false}, {"control", true}}},
        {"the front screen of a level is the frontmost that fills, not the frontmost",
            [](Tree& t) {
                t.add("first", whole, true);
                t.add("second", whole, true);
                t.add("small in front", {0.0f, 0.0f, 40.0f, 40.0f});
            },
            {{"small in front", false}, {"second", false}, {"first", true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tree tree;
        c.build(tree);
        // Compares whole vectors, so a missing view, an extra one or a changed order fails as well
        // as a wrong decision.
        EXPECT_EQ(tree.covered(), c.expected);
    }
}

} // namespace
