#pragma once

namespace platform {

class WidgetBacking;

// A widget that shows a view. Every widget a view's backing is made with is one, so that the
// backing can be found from the widget by its type.
class BackedWidget {
public:
    virtual ~BackedWidget() = default;
    WidgetBacking* viewBacking() const { return m_viewBacking; }

private:
    friend class WidgetBacking;
    WidgetBacking* m_viewBacking = nullptr;
};

} // namespace platform
