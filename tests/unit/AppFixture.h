#pragma once

// A test with Sweepgraph launched offscreen on a manual clock (see LaunchedApp).

#include "LaunchedApp.h"

#include <gtest/gtest.h>

#include <string>

class AppFixture : public ::testing::Test, protected LaunchedApp {
protected:
    void TearDown() override;
    // Launches on `resources` (the built ones unless given); fails the test if launching fails.
    void launch(const std::string& resources = resourceDirectory());
};
