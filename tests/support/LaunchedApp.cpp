// The launched application, on whichever backend the test program links: Qt's offscreen, or the
// tests' in-memory host (tests/core). What it does with widgets is in LaunchedAppWidgets.cpp.

#include "LaunchedApp.h"

#include <fstream>
#include <random>

std::string resourceDirectory() { return SWEEPGRAPH_RESOURCE_DIR; }

ScratchResources::ScratchResources()
{
    std::random_device random;
    // Two random numbers in the name make it unlikely that test programs running at once share a
    // copy.
    const auto dir = std::filesystem::temp_directory_path()
        / ("sweepgraph-resources-" + std::to_string(random()) + std::to_string(random()));
    std::filesystem::copy(resourceDirectory(), dir, std::filesystem::copy_options::recursive);
    m_path = dir.string();
}

ScratchResources::~ScratchResources()
{
    std::error_code ignored;
    // The overload that takes an error code reports a failed removal there instead of throwing,
    // since an exception leaving a destructor would end the test program.
    std::filesystem::remove_all(m_path, ignored);
}

void ScratchResources::write(const std::string& name, const std::string& contents) const
{
    // Replaces the whole file; binary mode writes the bytes as given, with no line-ending
    // translation.
    std::ofstream out(file(name), std::ios::binary | std::ios::trunc);
    out << contents;
}

void ScratchResources::remove(const std::string& name) const { std::filesystem::remove(file(name)); }

LaunchedApp::~LaunchedApp()
{
    app.reset();
    runLoop.reset();
}

platform::Application& LaunchedApp::create(const std::string& resources)
{
    // The controller belongs to the application about to go, so the pointer is cleared first and
    // stays null until a launch succeeds.
    vc = nullptr;
    // Without this reset the new application would be built while the old one still lived on the
    // same run loop.
    app.reset();
    app = std::make_unique<platform::Application>(*runLoop, classes, resources);
    return *app;
}

std::optional<std::string> LaunchedApp::launch(const std::string& resources)
{
    // On failure the application is kept, so a test can still ask what its screen shows.
    if (auto error = create(resources).launch())
        return error;
    auto* delegate = dynamic_cast<AppDelegate*>(app->delegate());
    if (!delegate || !delegate->viewController)
        return std::string("the application has no delegate with a view controller");
    vc = delegate->viewController;
    return std::nullopt;
}

void LaunchedApp::typeIntoField(const std::string& text)
{
    // Needs a successful launch, because `vc` is null before one.
    vc->valueField->setText(text);
    vc->valueField->sendActionsForControlEvents(platform::ControlEvent::EditingChanged);
}

void LaunchedApp::dragSliderTo(float value) { vc->slider->userMovedTo(value); }
