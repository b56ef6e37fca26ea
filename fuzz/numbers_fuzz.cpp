// The number reader and formatter: any text reads as a float without fault, and a finite float
// written with "%.5f" reads back to within the format's rounding.

#include "platform/Strings.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const float value = platform::floatValue(text);

    const std::string fixed = platform::format("%.5f", static_cast<double>(value));
    const std::string rows
        = platform::format("f of %.2f equals %.2f", static_cast<double>(value), static_cast<double>(value));
    if (fixed.find(',') != std::string::npos || rows.find(',') != std::string::npos)
        std::abort(); // the decimal point is "." whatever the locale
    if (std::isfinite(value)) {
        const float back = platform::floatValue(fixed);
        const double slack = 5e-6 + std::fabs(static_cast<double>(value)) * 1.2e-7;
        if (!(std::fabs(static_cast<double>(back) - static_cast<double>(value)) <= slack))
            std::abort();
    }
    return 0;
}
