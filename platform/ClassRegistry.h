#pragma once

#include "platform/Object.h"
#include "platform/ViewController.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace platform {

// The classes that interface files may name, by name, and the sounds the program plays: together
// with the settings, what the launch checks before anything is shown.
class ClassRegistry {
public:
    using Factory = std::function<std::unique_ptr<Object>()>;

    // Registers the platform's own classes (View, Window, Label, Button, Slider, ...).
    ClassRegistry();
    // Knows no class until one is added: for code that makes objects of its own classes only.
    static ClassRegistry empty() { return ClassRegistry(Empty {}); }

    template <class T> void add(const std::string& name)
    {
        m_factories[name] = [] { return std::make_unique<T>(); };
        // A screen's controller loads its view from an interface file of its own later on.
        if constexpr (std::is_base_of_v<ViewController, T>)
            m_screens.push_back(name);
    }
    void add(const std::string& name, Factory factory) { m_factories[name] = std::move(factory); }

    bool contains(const std::string& name) const { return m_factories.count(name) != 0; }
    std::unique_ptr<Object> create(const std::string& name) const;
    // The registered classes that are screen controllers.
    const std::vector<std::string>& screenClasses() const { return m_screens; }

    // A sound file, in the resource directory, that the program will play.
    void addSound(const std::string& fileName) { m_sounds.push_back(fileName); }
    const std::vector<std::string>& sounds() const { return m_sounds; }

private:
    struct Empty { };
    explicit ClassRegistry(Empty) { }

    std::map<std::string, Factory> m_factories;
    std::vector<std::string> m_screens;
    std::vector<std::string> m_sounds;
};

} // namespace platform
