#include "platform/web/WebInterfaceBackend.h"

#include "platform/Application.h"
#include "platform/Control.h"
#include "platform/TableView.h"
#include "platform/ViewController.h"
#include "platform/core/FormWidget.h"
#include "platform/core/ScreenHost.h"
#include "platform/core/ViewSettings.h"
#include "platform/web/ControlBackings.h"
#include "platform/web/Dom.h"
#include "platform/web/Screen.h"

#include <algorithm>

namespace platform {

namespace {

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
    auto* label = dynamic_cast<LabelElement*>(&backing);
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

WebInterfaceBackend::WebInterfaceBackend(Application& application)
    : ClassesInterfaceBackend(application, application.screenHost().viewServices())
{
}

void WebInterfaceBackend::made(Object& object, const FormWidget& widget)
{
    if (auto* view = dynamic_cast<View*>(&object))
        applyFormProperties(*view, widget);
}

} // namespace platform
