#include "platform/qt/WidgetInterfaceBackend_p.h"

#include "platform/Control.h"
#include "platform/TableView.h"
#include "platform/ViewController.h"
#include "platform/core/FormWidget.h"
#include "platform/core/ViewSettings.h"
#include "platform/qt/FormReader_p.h"
#include "platform/Application.h"
#include "platform/qt/Screen_p.h"
#include "platform/qt/WidgetBacking_p.h"

#include <QWidget>

#include <algorithm>

namespace platform {

namespace {

View& viewOf(Object& object) { return dynamic_cast<View&>(object); }

} // namespace

InterfaceBackend::Kind WidgetInterfaceBackend::kindOf(const Object& object) const
{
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

void WidgetInterfaceBackend::made(Object& object, const FormWidget& widget)
{
    auto* view = dynamic_cast<View*>(&object);
    if (!view)
        return;
    QWidget* own = widgetOf(*view);
    own->setObjectName(QString::fromStdString(widget.name));
    applyFormProperties(*own, widget.properties);
}

void WidgetInterfaceBackend::belongToApplication(Object& object)
{
    // A view reaches the screen's services, never the application; what is not a view belongs to
    // the application.
    if (auto* view = dynamic_cast<View*>(&object))
        view->backing().setOwnServices(&m_application.screen());
    else
        object.setApplication(&m_application);
}

void WidgetInterfaceBackend::place(Object& object, const ViewSettings& settings)
{
    View& view = viewOf(object);
    view.setHidden(settings.hidden);
    // Without the form's geometry, the widget's own size: a button's, a bar's.
    view.setFrame(settings.frame.value_or(fromQRect(widgetOf(view)->geometry())));
}

void WidgetInterfaceBackend::addSubview(Object& superview, std::unique_ptr<Object> object)
{
    auto* view = &viewOf(*object);
    object.release(); // `view` is the same object
    viewOf(superview).addSubview(std::unique_ptr<View>(view));
}

void WidgetInterfaceBackend::holdAtTop(Object& view, ViewHolder& file) { viewOf(view).setHolder(&file); }

void WidgetInterfaceBackend::setUp(Object& object, const ViewSettings& settings)
{
    View& view = viewOf(object);
    if (settings.backgroundColor)
        view.setBackgroundColor(*settings.backgroundColor);
    // Before anything that a screen reader hears of, which makes it read the view by its traits
    // from then on.
    if (settings.addedTraits)
        view.setAccessibilityTraits(view.accessibilityTraits() | *settings.addedTraits);
    if (settings.accessibilityLabel)
        view.setAccessibilityLabel(*settings.accessibilityLabel);
    if (settings.accessibilityHint)
        view.setAccessibilityHint(*settings.accessibilityHint);
    if (settings.screen)
        view.backing().setScreen(true);

    if (auto* control = dynamic_cast<Control*>(&view))
        control->setEnabled(settings.enabled);
    if (auto* slider = dynamic_cast<Slider*>(&view)) {
        slider->setMinimumValue(std::min(settings.minimumValue, settings.maximumValue));
        slider->setMaximumValue(settings.maximumValue);
        slider->setMinimumValue(settings.minimumValue);
        slider->setValue(settings.initialValue.value_or(slider->minimumValue()));
    }
    if (auto* bar = dynamic_cast<NavigationBar*>(&view))
        bar->setTitle(settings.title);
}

bool WidgetInterfaceBackend::addTarget(
    Object& control, Object& target, const std::string& selector, ControlEvent event)
{
    return dynamic_cast<Control&>(control).addTarget(&target, selector, event);
}

void WidgetInterfaceBackend::setDelegate(Object& textField, TextFieldDelegate& delegate)
{
    dynamic_cast<TextField&>(textField).setDelegate(&delegate);
}

void WidgetInterfaceBackend::setDataSource(Object& tableView, TableViewDataSource& dataSource)
{
    dynamic_cast<TableView&>(tableView).setDataSource(&dataSource);
}

} // namespace platform
