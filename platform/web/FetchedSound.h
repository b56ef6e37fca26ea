#pragma once

#include <string>

namespace platform {

// The page packs no sound with the launch's resources: each is fetched when first played, as
// sounds/NAME.mp3 beside the page (cmake/WebPage.cmake). The address of that copy for the sound
// file at `path`, or an empty string when the file is in the page's file system after all (a page
// built with it packed), to be read as on the desktop.
std::string fetchedSoundURL(const std::string& path);

} // namespace platform
