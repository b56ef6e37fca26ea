/*
 * Routes page events to C++ handlers through one map keyed by number: the constructor stores the
 * handler and gives the page its number, deliver() looks that number up, and the destructor erases
 * the entry.
 */
#include "platform/web/DomListener.h"

#include "platform/core/Dispatch.h"

#include <emscripten/bind.h>

#include <map>

namespace platform {
namespace {

struct Registered {
    std::string type;
    DomListener::Handler handler;
};

std::map<int, Registered>& listeners()
{
    static std::map<int, Registered> all;
    return all;
}

int nextId = 1;

} // namespace

DomListener::DomListener(const emscripten::val& element, const std::string& type, Handler handler)
    : m_id(nextId++)
{
    // Stored before the page is told the number, so an event that comes at once finds its handler.
    listeners()[m_id] = {type, std::move(handler)};
    emscripten::val::module_property("listen")(element, type, m_id);
}

DomListener::~DomListener() { listeners().erase(m_id); }

void DomListener::deliver(int id, const emscripten::val& event)
{
    const auto found = listeners().find(id);
    if (found == listeners().end())
        return;
    // A copy: the handler may destroy its own listener.
    const Registered listener = found->second;
    dispatch("the page's " + listener.type + " event", [&] { listener.handler(event); });
}

} // namespace platform

EMSCRIPTEN_BINDINGS(sweepgraph_events)
{
    emscripten::function("deliverEvent", &platform::DomListener::deliver);
}
