#pragma once

// A screen and views that live in memory only, for tests of what the core does with them without
// a toolkit: views on the memory host's backings, which show nothing, and a screen that writes
// down, in order, what the application and its view controllers ask of it.

#include "MemoryHost.h"

#include "platform/Application.h"
#include "platform/View.h"
#include "platform/Window.h"
#include "platform/core/Files.h"
#include "platform/core/ScreenHost.h"
#include "platform/core/ScreenOrder.h"
#include "platform/core/ScreenSize.h"
#include "platform/core/TransitionHost.h"
#include "platform/core/ViewServices.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace memory {

class View : public platform::View {
public:
    explicit View(const platform::Rect& frame, bool screen = false)
        : platform::View(std::make_unique<platform::MemoryViewBacking>(*this))
    {
        setFrame(frame);
        backing().setScreen(screen);
    }
};

// Holds views outside any hierarchy, as an interface file holds the views at its top.
class Holder final : public platform::ViewHolder {
public:
    Holder() = default;
    Holder(const Holder&) = delete;
    Holder& operator=(const Holder&) = delete;
    // What it still holds goes with it, and asks it for nothing as it goes.
    ~Holder()
    {
        for (const auto& view : m_held)
            view->setHolder(nullptr);
    }

    platform::View* hold(std::unique_ptr<platform::View> view)
    {
        view->setHolder(this);
        m_held.push_back(std::move(view));
        return m_held.back().get();
    }
    std::unique_ptr<platform::View> handOver(const platform::View& view) override
    {
        for (auto it = m_held.begin(); it != m_held.end(); ++it)
            if (it->get() == &view) {
                auto handed = std::move(*it);
                m_held.erase(it);
                return handed;
            }
        return nullptr;
    }

private:
    std::vector<std::unique_ptr<platform::View>> m_held;
};

// A turn the screen was asked for.
struct Turn {
    platform::ModalTransitionStyle style;
    platform::TransitionDirection direction;
    const platform::View* host;
    platform::Rect area;
    const platform::View* from;
    const platform::View* to;
    std::function<void()> done;
};

// Writes down what it is asked, one line each, in `log`; the turns it is asked for in `turns`
// (whose `done` the test calls to end them); at each move of the keyboard focus, the screen then
// in front of `root` (the window, or a view a test puts in its place) in `fronts`.
class Screen final : public platform::ScreenHost, public platform::ViewServices, public platform::TransitionHost {
public:
    explicit Screen(platform::Application& application)
        : m_application(application)
    {
    }

    // ScreenHost
    platform::ViewServices& viewServices() override { return *this; }
    platform::TransitionHost& transitions() override { return *this; }
    bool loadLaunchPicture(const std::string& path) override
    {
        log.push_back("load picture " + path);
        // A picture here is a file that says it is one, or a PNG file.
        const auto contents = platform::readWholeFile(path);
        return contents && (*contents == "picture" || contents->starts_with("\x89PNG\r\n\x1a\n"));
    }
    void showLaunchPicture() override { log.push_back("show picture"); }
    void launchFinished() override { log.push_back("launch finished"); }
    void setStatusStripHidden(bool hidden) override
    {
        log.push_back(hidden ? "hide status strip" : "show status strip");
    }
    void showErrorMessage(const std::string& message) override { log.push_back("error: " + message); }
    void showWindow(platform::Window& window) override
    {
        log.push_back("show window");
        root = &window;
    }
    void releaseWindow() override
    {
        log.push_back("release window");
        root = nullptr;
    }
    void moveFocusToFrontmostScreen() override
    {
        fronts.push_back(root ? platform::frontmostFilling(*root, platform::screenSize) : nullptr);
    }

    // ViewServices
    platform::Animator& animator() override { return m_application.animator(); }
    platform::RunLoop& runLoop() override { return m_application.runLoop(); }
    bool isScreenReaderListening() const override { return false; }
    void announce(const std::string& text) override { log.push_back("announce " + text); }
    void makeKeyAndVisible(platform::Window& window) override { m_application.makeKeyAndVisible(window); }

    // TransitionHost
    void screenComing(platform::View& presented) override { comingScreens.push_back(&presented); }
    void screenLeaving(platform::View& leaving) override { leavingScreens.push_back(&leaving); }
    void run(const platform::Transition& t, const platform::Context& context, std::function<void()> done) override
    {
        turns.push_back({t.style, t.direction, &t.host, t.area, &t.from, &t.to,
            platform::boundTo(context, std::move(done))});
    }

    std::vector<std::string> log;
    std::vector<const platform::View*> fronts;
    std::vector<const platform::View*> comingScreens;
    std::vector<const platform::View*> leavingScreens;
    std::vector<Turn> turns;
    const platform::View* root = nullptr;

private:
    platform::Application& m_application;
};

// An application on a memory screen; `screen` is that screen.
struct App {
    App(platform::RunLoop& runLoop, const platform::ClassRegistry& classes, const std::string& resources)
        : application(runLoop, classes, resources, [this](platform::Application& a) {
            auto made = std::make_unique<Screen>(a);
            screen = made.get();
            return made;
        })
    {
    }
    Screen* screen = nullptr;
    platform::Application application;
};

} // namespace memory
