#pragma once

#include "platform/core/InterfaceBackend.h"

namespace platform {

class Application;

// Joins an interface file's objects as the platform's classes on the page's elements: a view's
// element takes the form's properties as it is made (its text, alignment, style), and the rest
// goes through the views' and controls' own API.
class WebInterfaceBackend final : public InterfaceBackend {
public:
    explicit WebInterfaceBackend(Application& application)
        : m_application(application)
    {
    }

    Kind kindOf(const Object& object) const override;
    void made(Object& object, const FormWidget& widget) override;
    void belongToApplication(Object& object) override;
    void place(Object& view, const ViewSettings& settings) override;
    void addSubview(Object& superview, std::unique_ptr<Object> view) override;
    void holdAtTop(Object& view, ViewHolder& file) override;
    void setUp(Object& view, const ViewSettings& settings) override;
    bool addTarget(Object& control, Object& target, const std::string& selector, ControlEvent event) override;
    void setDelegate(Object& textField, TextFieldDelegate& delegate) override;
    void setDataSource(Object& tableView, TableViewDataSource& dataSource) override;

private:
    Application& m_application;
};

} // namespace platform
