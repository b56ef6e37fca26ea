#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

class Application;

// Who owns what, the same for every kind of object in this layer:
//   - A view is owned by its superview: addSubview takes it over, removeFromSuperview hands it
//     back, and a view goes with its superview. A view that stands at the top of an interface
//     file is owned by the file until it is added to a view.
//   - A layer is owned by its view, a sublayer by its layer; what shows a view on the screen (a
//     backend's widget or element) belongs to the view, whatever the toolkit holds it by.
//   - A table's cells are owned by the table, as its subviews, from the data source's handing
//     them over until they scroll out or the table reloads.
//   - A controller is owned by whoever created it: the interface file that names it, or the
//     controller that presents it. A controller owns its view's file, and so its view until the
//     view is added to another.
//   - The interface file of the main window is owned by the application.
// Other references between objects (outlets, delegates, data sources, targets) own nothing.
//
// Scheduled work (a delayed call, a timer, the next step of an animation) is bound to a Context:
// it runs only while that context exists and is dropped, unrun, once it is destroyed, as a Qt
// timer bound to a context object is; nothing else cancels it. Every Object is a context; the
// parts of this layer that schedule work for themselves (the animator, the flip between screens,
// the screen) keep one. An animation is bound to the view it moves and ends with it, or when the
// view is given another frame.
class Context {
public:
    Context() = default;
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    // A watch on this context that expires when the context is destroyed.
    std::weak_ptr<const void> watch() const
    {
        if (!m_token)
            m_token = std::make_shared<const char>('\0');
        return m_token;
    }

private:
    mutable std::shared_ptr<const char> m_token; // made when first watched
};

// Takes `item` out of the objects `owner` holds and hands it over; nullptr, and nothing changes,
// when `owner` does not hold it.
template <class T, class Item>
std::unique_ptr<T> takeHeld(std::vector<std::unique_ptr<T>>& owner, const Item& item)
{
    for (auto it = owner.begin(); it != owner.end(); ++it) {
        if (it->get() == &item) {
            std::unique_ptr<T> taken = std::move(*it);
            owner.erase(it);
            return taken;
        }
    }
    return nullptr;
}

// `call`, bound to `context`: it does nothing once the context is gone.
inline std::function<void()> boundTo(const Context& context, std::function<void()> call)
{
    return [alive = context.watch(), call = std::move(call)] {
        if (!alive.expired() && call)
            call();
    };
}

template <class... Args>
std::function<void(Args...)> boundTo(const Context& context, std::function<void(Args...)> call)
{
    return [alive = context.watch(), call = std::move(call)](Args... args) {
        if (!alive.expired() && call)
            call(std::forward<Args>(args)...);
    };
}

class Object;
// An action resolved on its target: call it with the sender.
using Action = std::function<void(Object* sender)>;

// The base of everything an interface file can create or connect. An object answers by name
// for its outlets (references the file fills in) and its actions (operations a control or
// another object sends to it), so that the file alone makes the connections.
class Object : public Context {
public:
    Object() = default;
    virtual ~Object() = default;

    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // Connects outlet `name` to `value`; false if there is no such outlet or the object is
    // not of the outlet's class.
    virtual bool setOutlet(std::string_view name, Object* value);
    // The outlets that are still unconnected.
    virtual std::vector<std::string> unconnectedOutlets() const;

    // The action `selector` of this object, to be called with its sender; empty if there is no
    // such action. The call holds this object without owning it: bind it to the object's life
    // (boundTo) before keeping it.
    virtual Action action(std::string_view selector);

    // Called once the interface file that created the object has been loaded and connected.
    virtual void awakeFromNib() { }

    // The application this object belongs to, or nullptr while it belongs to none yet.
    Application* application() const { return m_application; }
    void setApplication(Application* application) { m_application = application; }

private:
    Application* m_application = nullptr;
};

// A class's table of outlets and actions, declared once next to the class:
//
//     static const platform::Bindings<Foo> bindings{
//         {platform::outlet("bar", &Foo::bar)},
//         {platform::action("baz:", &Foo::baz)}};
template <class T> struct OutletBinding {
    std::string name;
    std::function<bool(T&, Object*)> connect;
    std::function<bool(const T&)> isConnected;
};

template <class T> struct ActionBinding {
    std::string selector;
    std::function<void(T&, Object*)> perform;
};

template <class T, class Target> OutletBinding<T> outlet(std::string name, Target* T::*field)
{
    return {std::move(name),
        [field](T& self, Object* value) {
            auto* target = dynamic_cast<Target*>(value);
            if (value && !target)
                return false;
            self.*field = target;
            return true;
        },
        [field](const T& self) { return self.*field != nullptr; }};
}

template <class T, class Sender> ActionBinding<T> action(std::string selector, void (T::*method)(Sender*))
{
    return {std::move(selector),
        [method](T& self, Object* sender) { (self.*method)(dynamic_cast<Sender*>(sender)); }};
}

template <class T> ActionBinding<T> action(std::string selector, void (T::*method)())
{
    return {std::move(selector), [method](T& self, Object*) { (self.*method)(); }};
}

template <class T> class Bindings {
public:
    Bindings(std::vector<OutletBinding<T>> outlets, std::vector<ActionBinding<T>> actions)
        : m_outlets(std::move(outlets))
        , m_actions(std::move(actions))
    {
    }

    bool setOutlet(T& self, std::string_view name, Object* value) const
    {
        for (const auto& o : m_outlets)
            if (o.name == name)
                return o.connect(self, value);
        return false;
    }
    void addUnconnected(const T& self, std::vector<std::string>& out) const
    {
        for (const auto& o : m_outlets)
            if (!o.isConnected(self))
                out.push_back(o.name);
    }
    Action action(T& self, std::string_view selector) const
    {
        for (const auto& a : m_actions)
            if (a.selector == selector)
                return [&self, perform = a.perform](Object* sender) { perform(self, sender); };
        return {};
    }

private:
    std::vector<OutletBinding<T>> m_outlets;
    std::vector<ActionBinding<T>> m_actions;
};

// Implements Object's three binding hooks in a class from its Bindings table, falling back on
// the base class `Base` for names the table does not know.
#define PLATFORM_BINDINGS(Class, Base)                                                                       \
public:                                                                                                      \
    bool setOutlet(std::string_view name, Object* value) override                                            \
    {                                                                                                        \
        return bindings().setOutlet(*this, name, value) || Base::setOutlet(name, value);                     \
    }                                                                                                        \
    std::vector<std::string> unconnectedOutlets() const override                                             \
    {                                                                                                        \
        auto names = Base::unconnectedOutlets();                                                             \
        bindings().addUnconnected(*this, names);                                                             \
        return names;                                                                                        \
    }                                                                                                        \
    platform::Action action(std::string_view selector) override                                              \
    {                                                                                                        \
        if (platform::Action found = bindings().action(*this, selector))                                     \
            return found;                                                                                    \
        return Base::action(selector);                                                                       \
    }                                                                                                        \
                                                                                                             \
private:                                                                                                     \
    static const platform::Bindings<Class>& bindings();

} // namespace platform
