// A view's own drawing (drawRect) in the page. The program's views draw nothing of their own:
// the graph's drawRect only makes white the colour of a pass that then draws nothing, so the
// page's pass keeps no colour. A view that draws will need one here, on its canvas's context.

#include "platform/Color.h"

namespace platform {

void Color::set() const { }

} // namespace platform
