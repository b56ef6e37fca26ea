#pragma once

#include <optional>
#include <string>

namespace platform {

// What the program was asked for on its command line.
struct CommandLine {
    // --resources DIR
    std::optional<std::string> resourceDirectory;
    // Set when the program ends at once with this status: after --help or --version (0), or after
    // a usage error (2), once the answer has been printed.
    std::optional<int> exitStatus;
};

// Reads the command line without opening a display, so that --help, --version and mistakes are
// answered on a machine that has none. Qt's own options (-platform, -style, ...) are let through
// for the application object that comes next.
CommandLine parseCommandLine(int argc, char** argv);

} // namespace platform
