#pragma once

// Emscripten 3.1.6 ships libc++ 13, whose <bit> has no std::bit_cast yet; its clang has the
// builtin that later libc++ versions implement it with. Force-included into this lane's tests
// only, so that the desktop lane's test files compile here unchanged.

#include <bit>
#include <type_traits>

#if !defined(__cpp_lib_bit_cast)
namespace std {
template <class To, class From> constexpr To bit_cast(const From& from) noexcept
{
    static_assert(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> && is_trivially_copyable_v<From>);
    return __builtin_bit_cast(To, from);
}
} // namespace std
#endif
