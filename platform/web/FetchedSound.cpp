/*
 * Turns a sound file's path into the address of its fetched copy: "a/click.wav", when absent from
 * the file system, gives "sounds/click.mp3".
 */
#include "platform/web/FetchedSound.h"

#include <sys/stat.h>

namespace platform {

std::string fetchedSoundURL(const std::string& path)
{
    struct stat status { };
    if (::stat(path.c_str(), &status) == 0)
        return {};
    const size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos)
        name.erase(dot);
    return "sounds/" + name + ".mp3";
}

} // namespace platform
