#pragma once

// Sweepgraph launched offscreen on a manual clock: the real interface files, the real controls,
// virtual time. The unit tests, the benchmarks and the fuzz targets all start from it. Linked with
// the tests' in-memory host (tests/core) instead of Qt, it runs on a screen in memory; what needs a
// widget (the window, a view's widget, the keyboard focus) is then not there.

#include "AppDelegate.h"
#include "ApplicationClasses.h"
#include "GraphingView.h"
#include "ViewController.h"
#include "platform/Application.h"
#include "platform/core/InterfaceFile.h"
#include "platform/RunLoop.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

class QWidget;

// The built resource directory.
std::string resourceDirectory();

// A fresh copy of the resource directory that a test may change; removed with the object.
class ScratchResources {
public:
    ScratchResources();
    ~ScratchResources();
    ScratchResources(const ScratchResources&) = delete;
    ScratchResources& operator=(const ScratchResources&) = delete;

    const std::string& path() const { return m_path; }
    std::filesystem::path file(const std::string& name) const { return std::filesystem::path(m_path) / name; }
    void write(const std::string& name, const std::string& contents) const;
    void remove(const std::string& name) const;

private:
    std::string m_path;
};

class LaunchedApp {
public:
    LaunchedApp() = default;
    // The application goes before the run loop it schedules on.
    ~LaunchedApp();
    LaunchedApp(const LaunchedApp&) = delete;
    LaunchedApp& operator=(const LaunchedApp&) = delete;

    // Makes the application on `resources` without launching it.
    platform::Application& create(const std::string& resources = resourceDirectory());
    // Makes and launches the application on `resources`: what went wrong, or nothing.
    std::optional<std::string> launch(const std::string& resources = resourceDirectory());

    // Shows the window with the keyboard focus in it, as on a desktop, and lets it paint.
    void showWindow() const;
    // The window's top-level widget.
    QWidget* window() const;

    // The widget that shows `view`.
    static QWidget* widgetOf(const platform::View* view);
    // Puts the keyboard focus on `view`, as a click would.
    static void giveFocus(const platform::View* view);
    // Whether the keyboard focus is on `view` or inside it.
    static bool focusIn(const platform::View* view);

    // Whether the screen shows an error message.
    bool errorMessageShown() const;

    // Types `text` as the user would: replaces the field's text and sends the edit.
    void typeIntoField(const std::string& text);
    // Moves the slider as the user would.
    void dragSliderTo(float value);

    // Classes the interface files may name; a test may add its own before launching.
    platform::ClassRegistry classes = applicationClasses();
    std::unique_ptr<platform::RunLoop> runLoop = platform::RunLoop::manual();
    std::unique_ptr<platform::Application> app;
    ViewController* vc = nullptr;
};
