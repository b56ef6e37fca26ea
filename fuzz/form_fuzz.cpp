// The XML reader and the form read on top of it, fed any bytes, with no toolkit: the XML is read
// into a tree no deeper than its bound, or refused at a place in the input; the form is read out
// of it, or refused.

#include "platform/core/FormReader.h"
#include "platform/core/XmlReader.h"

#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

namespace {

int depthOf(const platform::XmlElement& element)
{
    int deepest = 0;
    for (const platform::XmlElement& child : element.children) {
        const int depth = depthOf(child);
        deepest = depth > deepest ? depth : deepest;
    }
    return deepest + 1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view contents(reinterpret_cast<const char*>(data), size);
    try {
        if (depthOf(platform::readXml(contents)) > platform::xmlDeepestNesting)
            std::abort();
    } catch (const platform::XmlError& e) {
        if (e.position().line < 1 || e.position().column < 1
            || static_cast<std::size_t>(e.position().line) > size + 1)
            std::abort();
    }
    try {
        platform::readForm(contents);
    } catch (const std::runtime_error&) {
    }
    return 0;
}
