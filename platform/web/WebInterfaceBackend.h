#pragma once

#include "platform/View.h"
#include "platform/core/ClassesInterfaceBackend.h"

namespace platform {

class Application;

// Joins an interface file's objects as the platform's classes on the page's elements: a view's
// element takes the form's properties as it is made (its text, alignment, style), and a view the form
// gives no geometry keeps the frame it has.
class WebInterfaceBackend final : public ClassesInterfaceBackend {
public:
    explicit WebInterfaceBackend(Application& application);

    void made(Object& object, const FormWidget& widget) override;

private:
    Rect defaultFrame(const View& view) const override { return view.frame(); }
};

} // namespace platform
