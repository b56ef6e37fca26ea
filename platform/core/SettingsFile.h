#pragma once

#include <string>
#include <string_view>

namespace platform {

// What the application's settings file says to load at launch.
struct Settings {
    std::string mainInterfaceFile;
    std::string launchPicture;
    bool statusBarInitiallyHidden = true;
};

// Reads the settings file's text: "[Section]" headers, "key=value" lines, blank lines and
// comments starting with ';' or '#'. Keys are known as "Section/key"; unknown ones are ignored.
// Throws InterfaceError naming `shownPath` (and the line) when the text is malformed or lacks
// what the launch needs.
Settings parseSettings(std::string_view text, const std::string& shownPath);

} // namespace platform
