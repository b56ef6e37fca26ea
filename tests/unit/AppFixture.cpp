/*
 * Runs LaunchedApp inside a test, taking the application down before its run loop.
 */
#include "AppFixture.h"

void AppFixture::TearDown()
{
    app.reset();
    runLoop.reset();
}

void AppFixture::launch(const std::string& resources)
{
    const auto error = LaunchedApp::launch(resources);
    ASSERT_FALSE(error.has_value()) << *error;
}
