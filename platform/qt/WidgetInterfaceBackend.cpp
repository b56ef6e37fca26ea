/*
 * Carries a form widget's name and properties over to the Qt widget behind a view, and reads a
 * view's default frame from that widget.
 */
#include "platform/qt/WidgetInterfaceBackend_p.h"

#include "platform/Application.h"
#include "platform/core/FormWidget.h"
#include "platform/core/ScreenHost.h"
#include "platform/qt/FormReader_p.h"
#include "platform/qt/Screen_p.h"
#include "platform/qt/WidgetBacking_p.h"

#include <QWidget>

namespace platform {

// The application's screen host must already exist, as its view services are taken here.
WidgetInterfaceBackend::WidgetInterfaceBackend(Application& application)
    : ClassesInterfaceBackend(application, application.screenHost().viewServices())
{
}

void WidgetInterfaceBackend::made(Object& object, const FormWidget& widget)
{
    // An object that is no view has no widget to set up.
    auto* view = dynamic_cast<View*>(&object);
    if (!view)
        return;
    QWidget* own = widgetOf(*view);
    own->setObjectName(QString::fromStdString(widget.name));
    applyFormProperties(*own, widget.properties);
}

Rect WidgetInterfaceBackend::defaultFrame(const View& view) const
{
    return fromQRect(widgetOf(view)->geometry());
}

} // namespace platform
