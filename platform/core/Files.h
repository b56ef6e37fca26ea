#pragma once

#include <optional>
#include <string>

namespace platform {

// The whole of a file in the page's file system (the resources preloaded under /resources);
// nothing when it is missing, not a regular file or cannot be read, or is larger than `largest`.
std::optional<std::string> readWholeFile(const std::string& path, size_t largest = 64u << 20);

// `name` in `folder`.
std::string pathIn(const std::string& folder, const std::string& name);

} // namespace platform
