// The classes every registry knows: the platform's own. Apart from the rest of the registry, so
// that a registry of other classes only (ClassRegistry::empty) is built without the views.

#include "platform/ClassRegistry.h"

#include "platform/Control.h"
#include "platform/TableView.h"
#include "platform/View.h"
#include "platform/Window.h"

namespace platform {

ClassRegistry::ClassRegistry()
{
    add<View>("View");
    add<Window>("Window");
    add<Label>("Label");
    add("Button", [] { return std::make_unique<Button>(ButtonType::RoundedRect); });
    add("InfoButton", [] { return std::make_unique<Button>(ButtonType::InfoLight); });
    add("InfoDarkButton", [] { return std::make_unique<Button>(ButtonType::InfoDark); });
    add<Slider>("Slider");
    add<TextField>("TextField");
    add<TableView>("TableView");
    add<NavigationBar>("NavigationBar");
}

} // namespace platform
