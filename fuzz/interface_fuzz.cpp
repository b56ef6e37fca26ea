// The interface-file loader fed any bytes (mutated .ui files): it loads and connects them, or
// refuses them with an InterfaceError; either way everything it made is let go.

#include "LaunchedApp.h"
#include "info.h"

#include <QApplication>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

namespace {

// The application, made but not launched: the files under test are loaded into it one by one.
LaunchedApp* world = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication qtApplication(*argc, *argv);
    world = new LaunchedApp;
    const char* resources = std::getenv("SWEEPGRAPH_RESOURCES");
    world->create(resources ? resources : ".");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view contents(reinterpret_cast<const char*>(data), size);
    // The three kinds of owner the program's files have: the application, the main screen's
    // controller and the info screen's.
    std::unique_ptr<platform::Object> owner;
    platform::Object* ownerObject = world->app.get();
    switch (size % 3) {
    case 1:
        owner = std::make_unique<ViewController>();
        break;
    case 2:
        owner = std::make_unique<info>();
        break;
    default:
        break;
    }
    if (owner) {
        owner->setApplication(world->app.get());
        ownerObject = owner.get();
    }
    try {
        auto file
            = platform::InterfaceFile::loadData(*world->app, contents, "fuzzed.ui", *ownerObject);
        file.reset();
    } catch (const platform::InterfaceError&) {
    }
    // The application's delegate may have been connected to an object of the file just let go.
    world->app->setOutlet("delegate", nullptr);
    world->runLoop->advance(1.0);
    return 0;
}
