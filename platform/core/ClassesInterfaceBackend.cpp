/*
 * Joins the objects of an interface file through the platform classes' own calls, finding out by
 * dynamic_cast what each object is. Objects arrive as plain Object references, so the methods that
 * need a view, control, text field or table view cast to a reference, and a wrong kind throws
 * std::bad_cast instead of being passed over. Optional traits, such as being a slider or a button,
 * are tested with pointer casts and skipped when absent.
 */
#include "platform/core/ClassesInterfaceBackend.h"

#include "platform/Control.h"
#include "platform/TableView.h"
#include "platform/ViewController.h"
#include "platform/core/ViewBacking.h"
#include "platform/core/ViewSettings.h"

#include <algorithm>

namespace platform {
namespace {

View& viewOf(Object& object) { return dynamic_cast<View&>(object); }

} // namespace

InterfaceBackend::Kind ClassesInterfaceBackend::kindOf(const Object& object) const
{
    // The order decides the answer: a slider or a table view is also a View, so the general kinds
    // are asked for last.
    if (dynamic_cast<const ViewController*>(&object))
        return Kind::ViewController;
    if (dynamic_cast<const TableView*>(&object))
        return Kind::TableView;
    if (dynamic_cast<const TextField*>(&object))
        return Kind::TextField;
    if (dynamic_cast<const Slider*>(&object))
        return Kind::Slider;
    if (dynamic_cast<const Button*>(&object))
        return Kind::Button;
    if (dynamic_cast<const Control*>(&object))
        return Kind::Control;
    if (dynamic_cast<const View*>(&object))
        return Kind::View;
    return Kind::Object;
}

void ClassesInterfaceBackend::belongToApplication(Object& object)
{
    // A view reaches the screen's services, never the application; what is not a view belongs to
    // the application.
    if (auto* view = dynamic_cast<View*>(&object))
        view->backing().setOwnServices(&m_services);
    else
        object.setApplication(&m_application);
}

void ClassesInterfaceBackend::place(Object& object, const ViewSettings& settings)
{
    View& view = viewOf(object);
    view.setHidden(settings.hidden);
    // The subclass's default frame is used only when the form gives none.
    view.setFrame(settings.frame.value_or(defaultFrame(view)));
}

void ClassesInterfaceBackend::addSubview(Object& superview, std::unique_ptr<Object> object)
{
    // Cast while `object` still owns it, so that a failed cast does not leak the object.
    auto* view = &viewOf(*object);
    object.release(); // `view` is the same object
    viewOf(superview).addSubview(std::unique_ptr<View>(view));
}

void ClassesInterfaceBackend::holdAtTop(Object& view, ViewHolder& file) { viewOf(view).setHolder(&file); }

void ClassesInterfaceBackend::setUp(Object& object, const ViewSettings& settings)
{
    View& view = viewOf(object);
    settings.applyTo(view);
    if (auto* control = dynamic_cast<Control*>(&view))
        control->setEnabled(settings.enabled);
    if (auto* slider = dynamic_cast<Slider*>(&view)) {
        // The minimum is first put no higher than the new maximum, so the maximum is not set below
        // it. For a form with 5 and 3 the calls are minimum 3, maximum 3, minimum 5.
        slider->setMinimumValue(std::min(settings.minimumValue, settings.maximumValue));
        slider->setMaximumValue(settings.maximumValue);
        slider->setMinimumValue(settings.minimumValue);
        // Set once both ends of the range are in place; without an initial value the slider starts
        // at the minimum it reports.
        slider->setValue(settings.initialValue.value_or(slider->minimumValue()));
    }
    if (auto* bar = dynamic_cast<NavigationBar*>(&view))
        bar->setTitle(settings.title);
    // Without a size in the form, buttons and text fields keep the font they have.
    if (settings.fontSize) {
        const Font font {std::string(), *settings.fontSize};
        if (auto* button = dynamic_cast<Button*>(&view))
            button->setFont(font);
        if (auto* field = dynamic_cast<TextField*>(&view))
            field->setFont(font);
    }
}

bool ClassesInterfaceBackend::addTarget(
    Object& control, Object& target, const std::string& selector, ControlEvent event)
{
    // Passes on whether the control accepted the selector.
    return dynamic_cast<Control&>(control).addTarget(&target, selector, event);
}

void ClassesInterfaceBackend::setDelegate(Object& textField, TextFieldDelegate& delegate)
{
    dynamic_cast<TextField&>(textField).setDelegate(&delegate);
}

void ClassesInterfaceBackend::setDataSource(Object& tableView, TableViewDataSource& dataSource)
{
    dynamic_cast<TableView&>(tableView).setDataSource(&dataSource);
}

} // namespace platform
