// The settings file: any text either reads as settings that name plain file names, or is
// refused with an InterfaceError.

#include "platform/core/InterfaceFile.h"
#include "platform/core/SettingsFile.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    try {
        const platform::Settings settings = platform::parseSettings(
            std::string_view(reinterpret_cast<const char*>(data), size), "settings.ini");
        if (settings.mainInterfaceFile.empty() || settings.launchPicture.empty()
            || settings.mainInterfaceFile.find('/') != std::string::npos)
            std::abort();
    } catch (const platform::InterfaceError&) {
    }
    return 0;
}
