#pragma once

#include "platform/Geometry.h"

#include <emscripten/val.h>

#include <vector>

namespace platform {

class View;

// The accessibility elements of a container view as nodes of the page over the view's picture:
// each node has its element's role and name and lies at its element's frame, in the container's
// order. The keyboard reaches them as one Tab stop: only the node of the current element is in
// the Tab order, and moving among them moves the page's focus from node to node. A real focus
// change is what every screen reader follows (VoiceOver and TalkBack do not follow
// aria-activedescendant reliably), and it keeps the place when Tab leaves and comes back.
class ContainerElements {
public:
    // Asks `view` for its elements, which makes them, and adds their nodes to `host`. With
    // `tabStop` the current node is in the Tab order; without, no node takes the focus.
    ContainerElements(View& view, emscripten::val host, bool tabStop);
    ~ContainerElements();
    ContainerElements(const ContainerElements&) = delete;
    ContainerElements& operator=(const ContainerElements&) = delete;

    int count() const { return static_cast<int>(m_nodes.size()); }
    bool isTabStop() const { return m_tabStop; }

    // Places the nodes for the view's bounds lying at `origin` on the screen: the elements keep the
    // frames they were made with, on the screen, wherever the view goes.
    void place(const Point& origin);
    // Element `index`'s frame in the view's bounds.
    Rect frameInView(int index) const;

    // The element whose node `target` is, or -1.
    int indexOf(const emscripten::val& target) const;
    // The element the Tab order reaches the view by.
    int current() const { return m_current; }
    // Makes `index` current and gives its node the page's focus.
    void focus(int index);
    // Whether the page's focus is on one of the nodes.
    bool hasFocus() const;

private:
    void setCurrent(int index);

    emscripten::val m_host = emscripten::val::undefined();
    emscripten::val m_group = emscripten::val::undefined(); // what holds the nodes that take keys
    std::vector<emscripten::val> m_nodes;
    std::vector<Rect> m_frames; // on the screen
    Point m_origin;
    bool m_tabStop;
    int m_current = 0;
};

} // namespace platform
