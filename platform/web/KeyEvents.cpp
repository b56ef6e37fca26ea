#include "platform/web/KeyEvents.h"

#include <string>

namespace platform {
namespace {

using emscripten::val;

// How many characters (code points) the UTF-8 text holds.
size_t codePoints(const std::string& text)
{
    size_t n = 0;
    for (const char c : text)
        n += (static_cast<unsigned char>(c) & 0xC0u) != 0x80u;
    return n;
}

} // namespace

KeyPress keyPressOf(const val& event)
{
    KeyPress key;
    const std::string name = event["key"].as<std::string>();
    if (name == "ArrowLeft")
        key.key = KeyPress::Key::Left;
    else if (name == "ArrowRight")
        key.key = KeyPress::Key::Right;
    else if (name == "ArrowUp")
        key.key = KeyPress::Key::Up;
    else if (name == "ArrowDown")
        key.key = KeyPress::Key::Down;
    else if (name == "Home")
        key.key = KeyPress::Key::Home;
    else if (name == "End")
        key.key = KeyPress::Key::End;
    else if (name == "Escape")
        key.key = KeyPress::Key::Escape;
    else if (codePoints(name) == 1 && static_cast<unsigned char>(name[0]) >= 0x20u && name != "\x7f") {
        // A key's name is the character it types when it types one; named keys have longer names.
        key.key = KeyPress::Key::Character;
        key.text = name;
    }
    key.shift = event["shiftKey"].as<bool>();
    key.otherModifiers
        = event["ctrlKey"].as<bool>() || event["altKey"].as<bool>() || event["metaKey"].as<bool>();
    return key;
}

bool isModifierKey(const val& event)
{
    const std::string name = event["key"].as<std::string>();
    return name == "Shift" || name == "Control" || name == "Alt" || name == "AltGraph" || name == "Meta"
        || name == "CapsLock" || name == "NumLock" || name == "OS" || name == "Unidentified";
}

} // namespace platform
