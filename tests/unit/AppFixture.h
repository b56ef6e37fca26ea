#pragma once

// A launched Sweepgraph on a manual clock, offscreen: the real interface files, the real
// controls, virtual time.

#include "AppDelegate.h"
#include "ApplicationClasses.h"
#include "GraphingView.h"
#include "ViewController.h"
#include "platform/Application.h"
#include "platform/InterfaceFile.h"
#include "platform/RunLoop.h"

#include <gtest/gtest.h>

class QWidget;

#include <filesystem>
#include <memory>
#include <string>

// The built resource directory.
std::string resourceDirectory();

// A fresh copy of the resource directory that a test may change; removed with the object.
class ScratchResources {
public:
    ScratchResources();
    ~ScratchResources();
    const std::string& path() const { return m_path; }
    std::filesystem::path file(const std::string& name) const { return std::filesystem::path(m_path) / name; }
    void write(const std::string& name, const std::string& contents) const;
    void remove(const std::string& name) const;

private:
    std::string m_path;
};

class AppFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Launches on `resources` (the built ones unless given); fails the test if launching fails.
    void launch(const std::string& resources = resourceDirectory());

    // Shows the window with the keyboard focus in it, as on a desktop, and lets it paint.
    void showWindow() const;
    // The window's top-level widget.
    QWidget* window() const;

    // Types `text` as the user would: replaces the field's text and sends the edit.
    void typeIntoField(const std::string& text);
    // Moves the slider as the user would.
    void dragSliderTo(float value);

    platform::ClassRegistry classes = applicationClasses();
    std::unique_ptr<platform::RunLoop> runLoop;
    std::unique_ptr<platform::Application> app;
    ViewController* vc = nullptr;
};
