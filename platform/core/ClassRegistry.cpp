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

std::unique_ptr<Object> ClassRegistry::create(const std::string& name) const
{
    const auto found = m_factories.find(name);
    if (found == m_factories.end())
        return nullptr;
    return found->second();
}

} // namespace platform
