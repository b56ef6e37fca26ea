#pragma once

#include "platform/core/ClassesInterfaceBackend.h"

namespace platform {

class Application;

// Joins an interface file's objects over Qt widgets: a view's widget takes the form's properties
// as it is made (its text, alignment, style); a view the form gives no geometry keeps its
// widget's own size (a button's, a bar's).
class WidgetInterfaceBackend final : public ClassesInterfaceBackend {
public:
    explicit WidgetInterfaceBackend(Application& application);

    void made(Object& object, const FormWidget& widget) override;

private:
    Rect defaultFrame(const View& view) const override;
};

} // namespace platform
