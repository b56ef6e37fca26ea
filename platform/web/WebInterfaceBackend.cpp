#include "platform/web/WebInterfaceBackend.h"

#include "platform/Application.h"
#include "platform/Control.h"
#include "platform/TableView.h"
#include "platform/ViewController.h"
#include "platform/core/FormWidget.h"
#include "platform/core/ViewSettings.h"
#include "platform/web/ControlBackings.h"
#include "platform/web/Dom.h"
#include "platform/web/Screen.h"

#include <algorithm>

namespace platform {

namespace {

View& viewOf(Object& object) { return dynamic_cast<View&>(object); }

// The widget properties that the form gives the views' elements, by the name Qt gives them: a
// label's, button's or field's text, a label's alignment, word wrap and text format, a style
// sheet (the files' are plain CSS declarations), and whether a plain view takes the keyboard
// focus.
void applyFormProperties(View& view, const FormWidget& widget)
{
    ElementBacking& backing = ElementBacking::of(view);
    emscripten::val element = backing.element();
    if (!widget.name.empty())
        setAttribute(element, "data-name", widget.name);
    auto* label = dynamic_cast<LabelBacking*>(&backing);
    // Escape works this control (FocusKeeper::closeFrontmostScreen).
    if (widget.isTrue("closesScreen"))
        setAttribute(element, "data-closes-screen", "");
    for (const FormProperty& p : widget.properties) {
        if (!p.declared)
            continue;
        if (p.name == "text") {
            if (label)
                label->setText(formText(p.value));
            else if (auto* button = dynamic_cast<Button*>(&view))
                button->setTitle(formText(p.value));
            else if (auto* field = dynamic_cast<TextField*>(&view))
                field->setText(formText(p.value));
        } else if (p.name == "alignment" && label) {
            label->setAlignment(formText(p.value));
        } else if (p.name == "wordWrap" && label) {
            label->setWordWrap(formBool(p.value).value_or(false));
        } else if (p.name == "textFormat" && label) {
            label->setRichText(formText(p.value).find("RichText") != std::string::npos);
        } else if (p.name == "styleSheet") {
            element["style"].set(
                "cssText", element["style"]["cssText"].as<std::string>() + ";" + formText(p.value));
        } else if (p.name == "focusPolicy") {
            const std::string keys = formText(p.value);
            if (keys.find("StrongFocus") != std::string::npos || keys.find("TabFocus") != std::string::npos)
                setAttribute(element, "tabindex", "0");
        }
    }
}

} // namespace

InterfaceBackend::Kind WebInterfaceBackend::kindOf(const Object& object) const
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

void WebInterfaceBackend::made(Object& object, const FormWidget& widget)
{
    if (auto* view = dynamic_cast<View*>(&object))
        applyFormProperties(*view, widget);
}

void WebInterfaceBackend::belongToApplication(Object& object)
{
    // A view reaches the screen's services, never the application; what is not a view belongs to
    // the application.
    if (auto* view = dynamic_cast<View*>(&object))
        view->backing().setOwnServices(&m_application.screen());
    else
        object.setApplication(&m_application);
}

void WebInterfaceBackend::place(Object& object, const ViewSettings& settings)
{
    View& view = viewOf(object);
    view.setHidden(settings.hidden);
    view.setFrame(settings.frame.value_or(view.frame()));
}

void WebInterfaceBackend::addSubview(Object& superview, std::unique_ptr<Object> object)
{
    auto* view = &viewOf(*object);
    object.release(); // `view` is the same object
    viewOf(superview).addSubview(std::unique_ptr<View>(view));
}

void WebInterfaceBackend::holdAtTop(Object& view, ViewHolder& file) { viewOf(view).setHolder(&file); }

void WebInterfaceBackend::setUp(Object& object, const ViewSettings& settings)
{
    View& view = viewOf(object);
    if (settings.backgroundColor)
        view.setBackgroundColor(*settings.backgroundColor);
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

bool WebInterfaceBackend::addTarget(
    Object& control, Object& target, const std::string& selector, ControlEvent event)
{
    return dynamic_cast<Control&>(control).addTarget(&target, selector, event);
}

void WebInterfaceBackend::setDelegate(Object& textField, TextFieldDelegate& delegate)
{
    dynamic_cast<TextField&>(textField).setDelegate(&delegate);
}

void WebInterfaceBackend::setDataSource(Object& tableView, TableViewDataSource& dataSource)
{
    dynamic_cast<TableView&>(tableView).setDataSource(&dataSource);
}

} // namespace platform
