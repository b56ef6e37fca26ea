#pragma once

#include "platform/core/InterfaceBackend.h"

namespace platform {

class Application;
class View;
class ViewServices;

// The part of joining an interface file's objects that goes through the platform classes' own API,
// the same on every backend: what each object is, the hierarchy, what the form says of a view, the
// targets, the delegate and the data source. A backend adds what its toolkit takes from the form
// (made), and a view's frame where the form gives none.
class ClassesInterfaceBackend : public InterfaceBackend {
public:
    // The views the file makes reach `services` (the screen's); the rest belongs to `application`.
    ClassesInterfaceBackend(Application& application, ViewServices& services)
        : m_application(application)
        , m_services(services)
    {
    }

    Kind kindOf(const Object& object) const override;
    void belongToApplication(Object& object) override;
    void place(Object& view, const ViewSettings& settings) override;
    void addSubview(Object& superview, std::unique_ptr<Object> view) override;
    void holdAtTop(Object& view, ViewHolder& file) override;
    void setUp(Object& view, const ViewSettings& settings) override;
    bool addTarget(Object& control, Object& target, const std::string& selector, ControlEvent event) override;
    void setDelegate(Object& textField, TextFieldDelegate& delegate) override;
    void setDataSource(Object& tableView, TableViewDataSource& dataSource) override;

protected:
    ~ClassesInterfaceBackend() = default;
    // The frame of a view whose form gives it no geometry.
    virtual Rect defaultFrame(const View& view) const = 0;

private:
    Application& m_application;
    ViewServices& m_services;
};

} // namespace platform
