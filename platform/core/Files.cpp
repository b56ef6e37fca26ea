/*
 * Reads a whole regular file into a string, within a size limit, and joins folder and file names.
 */
#include "platform/core/Files.h"

#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace platform {

std::optional<std::string> readWholeFile(const std::string& path, size_t largest)
{
    struct stat status { };
    // The size is checked before anything is read, so a file over the limit costs no memory.
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)
        || static_cast<size_t>(status.st_size) > largest)
        return std::nullopt;
    std::ifstream input(path, std::ios::binary);
    if (!input)
        return std::nullopt;
    std::ostringstream contents;
    // An empty file inserts nothing, which sets the fail state of `contents` only; the result is
    // then an empty string, not nullopt.
    contents << input.rdbuf();
    if (input.bad())
        return std::nullopt;
    return contents.str();
}

std::string pathIn(const std::string& folder, const std::string& name)
{
    if (folder.empty() || folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

} // namespace platform
