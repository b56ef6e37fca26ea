#pragma once

#include <string>

namespace platform {

// Why the launch failed: one line on the browser's console and in the page, where the screen
// would have been.
void reportLaunchFailure(const std::string& line);

} // namespace platform
