/*
 * Default answers for an object with no outlets or actions of its own.
 */
#include "platform/Object.h"

namespace platform {

bool Object::setOutlet(std::string_view, Object*) { return false; }

std::vector<std::string> Object::unconnectedOutlets() const { return {}; }

Action Object::action(std::string_view) { return {}; }

} // namespace platform
