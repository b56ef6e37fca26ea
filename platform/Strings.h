#pragma once

#include <string>
#include <string_view>

namespace platform {

// The number at the start of a text as a 32-bit float: leading white space is skipped, the
// longest leading decimal number (optional sign, digits, "." and fraction, optional exponent) is
// read with "." as the decimal point whatever the locale, and what follows is ignored. A text
// that does not begin with a number gives 0.
float floatValue(std::string_view text);

// printf-style formatting with "." as the decimal point whatever the locale.
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

} // namespace platform
