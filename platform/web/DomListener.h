#pragma once

#include <emscripten/val.h>

#include <functional>
#include <string>

namespace platform {

// Hears one kind of event on one element of the page for as long as it lives: the page's helper
// (page/glue.js) hands each event to the program by the listener's number, and an event that
// comes for a listener already gone is dropped. Every event comes in through platform::dispatch.
class DomListener {
public:
    using Handler = std::function<void(const emscripten::val& event)>;

    DomListener(const emscripten::val& element, const std::string& type, Handler handler);
    ~DomListener();
    DomListener(const DomListener&) = delete;
    DomListener& operator=(const DomListener&) = delete;

    // From the page's helper.
    static void deliver(int id, const emscripten::val& event);

private:
    int m_id;
};

} // namespace platform
