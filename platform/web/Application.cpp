// The process's application loop in the page: the application built on real time over the
// page's preloaded resources, and launched; the browser's event loop runs it from then on.

#include "platform/Application.h"

#include "platform/ClassRegistry.h"
#include "platform/RunLoop.h"
#include "platform/web/LaunchFailure.h"

#include <clocale>
#include <memory>

namespace platform {
namespace {

// Where the page's file system holds the resources (preloaded with the program).
constexpr const char* resourceFolder = "/resources";

} // namespace

int applicationMain(int, char**, const ClassRegistry& classes)
{
    std::setlocale(LC_NUMERIC, "C");
    // The page lives on after main returns, and so do the run loop and the application: nothing
    // blocks, the browser's event loop delivers what comes. They are let go with the page.
    static std::unique_ptr<RunLoop> runLoop = RunLoop::realTime();
    static std::unique_ptr<Application> application;
    // main's registry goes when main returns; the screens opened later make their objects from
    // this copy.
    static std::unique_ptr<ClassRegistry> kept;
    kept = std::make_unique<ClassRegistry>(classes);
    application = std::make_unique<Application>(*runLoop, *kept, resourceFolder);
    if (auto error = application->launch()) {
        application.reset(); // its window, with the launch picture, goes before the message comes
        reportLaunchFailure("sweepgraph: cannot start: " + *error);
        return 1;
    }
    return 0;
}

} // namespace platform
