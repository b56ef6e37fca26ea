#pragma once

#include "platform/Control.h"

#include <memory>

namespace platform {

class Object;
class TableViewDataSource;
class TextFieldDelegate;
class ViewHolder;
struct FormWidget;
struct ViewSettings;

// What loading an interface file asks of the backend: the loader knows the objects it made as
// Objects, and learns here what each is and hands it here to be joined to the others. The
// backend's answers go through the platform classes' own API, and its toolkit's part (a view's
// widget and the widget properties the form gives it) stays on its side.
class InterfaceBackend {
public:
    // The platform class an object is of, the most particular one; whatever the application's
    // class derives from it.
    enum class Kind { Object, ViewController, View, Control, Button, Slider, TextField, TableView };
    virtual Kind kindOf(const Object& object) const = 0;

    // `object` has just been made for `widget`, before anything is joined to it: the backend
    // gives it what its toolkit takes from the form.
    virtual void made(Object& object, const FormWidget& widget) = 0;
    // The object now belongs to the program the file is loaded into. The one place that says so.
    virtual void belongToApplication(Object& object) = 0;

    // A view's place: shown or hidden, and its frame.
    virtual void place(Object& view, const ViewSettings& settings) = 0;
    // Puts `view` in front of `superview`'s subviews; `superview` owns it from then on.
    virtual void addSubview(Object& superview, std::unique_ptr<Object> view) = 0;
    // A view at the file's top: `file` holds it until it is put into a view hierarchy.
    virtual void holdAtTop(Object& view, ViewHolder& file) = 0;
    // The rest of what the form says of a view.
    virtual void setUp(Object& view, const ViewSettings& settings) = 0;

    // A control sends `target` its action `selector` on `event`; false when the target has no
    // such action.
    virtual bool addTarget(Object& control, Object& target, const std::string& selector, ControlEvent event)
        = 0;
    virtual void setDelegate(Object& textField, TextFieldDelegate& delegate) = 0;
    virtual void setDataSource(Object& tableView, TableViewDataSource& dataSource) = 0;

protected:
    ~InterfaceBackend() = default;
};

} // namespace platform
