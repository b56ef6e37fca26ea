#include "AppFixture.h"

#include "platform/Screen_p.h"

#include <QApplication>
#include <QWidget>

#include <fstream>
#include <random>

std::string resourceDirectory() { return SWEEPGRAPH_RESOURCE_DIR; }

ScratchResources::ScratchResources()
{
    std::random_device random;
    const auto dir = std::filesystem::temp_directory_path()
        / ("sweepgraph-resources-" + std::to_string(random()) + std::to_string(random()));
    std::filesystem::copy(resourceDirectory(), dir, std::filesystem::copy_options::recursive);
    m_path = dir.string();
}

ScratchResources::~ScratchResources()
{
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

void ScratchResources::write(const std::string& name, const std::string& contents) const
{
    std::ofstream out(file(name), std::ios::binary | std::ios::trunc);
    out << contents;
}

void ScratchResources::remove(const std::string& name) const { std::filesystem::remove(file(name)); }

void AppFixture::SetUp() { runLoop = platform::RunLoop::manual(); }

void AppFixture::TearDown()
{
    app.reset();
    runLoop.reset();
}

void AppFixture::launch(const std::string& resources)
{
    app = std::make_unique<platform::Application>(*runLoop, classes, resources);
    const auto error = app->launch();
    ASSERT_FALSE(error.has_value()) << *error;
    auto* delegate = dynamic_cast<AppDelegate*>(app->delegate());
    ASSERT_NE(delegate, nullptr);
    vc = delegate->viewController;
    ASSERT_NE(vc, nullptr);
}

void AppFixture::typeIntoField(const std::string& text)
{
    vc->valueField->setText(text);
    vc->valueField->sendActionsForControlEvents(platform::ControlEvent::EditingChanged);
}

void AppFixture::dragSliderTo(float value) { vc->slider->userMovedTo(value); }

QWidget* AppFixture::window() const { return app->screen().widget(); }

void AppFixture::showWindow() const
{
    window()->show();
    window()->activateWindow();
    QApplication::processEvents();
}
