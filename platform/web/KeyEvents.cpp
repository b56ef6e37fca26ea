/*
 * Translates a browser key event in two steps: a table lookup by the key's name, then, for a name
 * not found there, a test for a single printable character. A name that passes neither, such as
 * "F5", leaves the key as KeyEvent sets it by default, while the modifier flags are filled in
 * regardless.
 */
#include "platform/web/KeyEvents.h"

#include <string>

namespace platform {
namespace {

using emscripten::val;
using Key = KeyEvent::Key;

// How many characters (code points) the UTF-8 text holds.
size_t codePoints(const std::string& text)
{
    size_t n = 0;
    // Continuation bytes have the form 10xxxxxx and are not counted: "é" is C3 A9, two bytes, and
    // counts as one.
    for (const char c : text)
        n += (static_cast<unsigned char>(c) & 0xC0u) != 0x80u;
    return n;
}

struct NamedKey {
    const char* name;
    Key key;
};

// Searched before the character test, so " " becomes Space and not a typed character.
constexpr NamedKey namedKeys[] = {
    {"ArrowLeft", Key::Left},
    {"ArrowRight", Key::Right},
    {"ArrowUp", Key::Up},
    {"ArrowDown", Key::Down},
    {"PageUp", Key::PageUp},
    {"PageDown", Key::PageDown},
    {"Home", Key::Home},
    {"End", Key::End},
    {"Enter", Key::Return},
    {" ", Key::Space},
    {"Tab", Key::Tab},
    {"Escape", Key::Escape},
    {"Shift", Key::Modifier},
    {"Control", Key::Modifier},
    {"Alt", Key::Modifier},
    {"AltGraph", Key::Modifier},
    {"Meta", Key::Modifier},
    {"CapsLock", Key::Modifier},
    {"NumLock", Key::Modifier},
    {"OS", Key::Modifier},
    {"Unidentified", Key::Modifier},
};

} // namespace

KeyEvent keyEventOf(const val& event)
{
    KeyEvent key;
    const std::string name = event["key"].as<std::string>();
    bool named = false;
    for (const NamedKey& k : namedKeys) {
        if (name == k.name) {
            key.key = k.key;
            named = true;
            break;
        }
    }
    if (!named && codePoints(name) == 1 && static_cast<unsigned char>(name[0]) >= 0x20u && name != "\x7f") {
        // A key's name is the character it types when it types one; the other keys have longer names.
        key.key = Key::Character;
        key.text = name;
    }
    key.shift = event["shiftKey"].as<bool>();
    key.otherModifiers
        = event["ctrlKey"].as<bool>() || event["altKey"].as<bool>() || event["metaKey"].as<bool>();
    return key;
}

} // namespace platform
