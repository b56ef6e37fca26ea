/*
 * Scopes drawing on a canvas context: a pass saves the context's state and becomes current, its
 * end undoes both, and Color::set() writes its CSS colour to whichever pass is current.
 */
#include "platform/web/DrawingPass.h"

#include "platform/Color.h"
#include "platform/web/Dom.h"

namespace platform {

DrawingPass::DrawingPass(emscripten::val context)
    : m_context(std::move(context))
    , m_previous(s_current)
{
    // What the view's drawing sets stays in its pass.
    m_context.call<void>("save");
    s_current = this;
}

DrawingPass::~DrawingPass()
{
    s_current = m_previous;
    m_context.call<void>("restore");
}

void Color::set() const
{
    DrawingPass* pass = DrawingPass::current();
    if (!pass)
        return;
    const std::string css = cssColor(*this);
    pass->context().set("fillStyle", css);
    pass->context().set("strokeStyle", css);
}

} // namespace platform
