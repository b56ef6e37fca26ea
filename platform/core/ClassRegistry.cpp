/*
 * Makes an object by calling the factory registered under a name, null when unknown.
 */
#include "platform/ClassRegistry.h"

namespace platform {

std::unique_ptr<Object> ClassRegistry::create(const std::string& name) const
{
    const auto found = m_factories.find(name);
    if (found == m_factories.end())
        return nullptr;
    return found->second();
}

} // namespace platform
