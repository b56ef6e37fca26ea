/*
 * Writes the line to standard error, then appends it as an alert paragraph to the element with the
 * id sweepgraph, or to the body when there is none.
 */
#include "platform/web/LaunchFailure.h"

#include "platform/web/Dom.h"

#include <cstdio>

namespace platform {

void reportLaunchFailure(const std::string& line)
{
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
    emscripten::val shown = createElement("p");
    setAttribute(shown, "role", "alert");
    setAttribute(shown, "data-name", "launch-failure");
    setStyle(shown, "font", "16px Arial, Helvetica, sans-serif");
    setStyle(shown, "margin", "1em");
    setStyle(shown, "color", "#ffd7d7");
    // Set as text, so markup in the line is shown, not interpreted.
    shown.set("textContent", line);
    emscripten::val root = document().call<emscripten::val>("getElementById", std::string("sweepgraph"));
    (root.isNull() ? document()["body"] : root).call<void>("appendChild", shown);
}

} // namespace platform
