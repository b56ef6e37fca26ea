#pragma once

#include <stdexcept>
#include <string>

namespace platform {

// Why an interface file could not be loaded: names the file and what is wrong with it.
class InterfaceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;

    // "interface file '<file>': <why>", the form every fault found inside a file takes.
    static std::string inFile(const std::string& file, const std::string& why)
    {
        return "interface file '" + file + "': " + why;
    }
};

} // namespace platform
