/*
 * Runs the work an event hands over and turns whatever it throws into a report. dispatch()
 * catches, and report() writes one line to stderr before passing the same message to the installed
 * handler, if there is one. That handler sits in a single process-wide slot, which
 * setUnexpectedErrorHandler() swaps.
 */
#include "platform/core/Dispatch.h"

#include <cstdio>
#include <exception>
#include <utility>

namespace platform {
namespace {

UnexpectedErrorHandler& handler()
{
    // Built on first use, so a handler can be installed even while other statics are still being
    // initialised.
    static UnexpectedErrorHandler current;
    return current;
}

void report(std::string_view what, const std::string& why)
{
    const std::string message = "unexpected error in " + std::string(what) + ": " + why;
    std::fprintf(stderr, "sweepgraph: %s\n", message.c_str());
    std::fflush(stderr);
    if (handler()) {
        // The screen that shows the report may fail too; that must not end the program either.
        try {
            handler()(message);
        } catch (...) {
            std::fprintf(stderr, "sweepgraph: the error could not be shown on screen\n");
        }
    }
}

} // namespace

void dispatch(std::string_view what, const std::function<void()>& work)
{
    try {
        work();
    } catch (const std::exception& error) {
        report(what, error.what());
    } catch (...) {
        report(what, "an error of unknown kind");
    }
}

UnexpectedErrorHandler setUnexpectedErrorHandler(UnexpectedErrorHandler next)
{
    return std::exchange(handler(), std::move(next));
}

} // namespace platform
