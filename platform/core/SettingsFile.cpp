/*
 * Turns the text of a settings file into Settings in two passes. The first reads line by line into
 * a map keyed "Section/key"; the second picks out the entries the launch needs and checks them.
 * Either pass throws InterfaceError at the first problem, so a caller gets complete settings or
 * none.
 */
#include "platform/core/SettingsFile.h"

#include "platform/core/InterfaceError.h"

#include <algorithm>
#include <map>

namespace platform {
namespace {

std::string_view trimmed(std::string_view s)
{
    // The carriage return is included so that lines ending in CR LF read the same as those ending
    // in LF.
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!s.empty() && isSpace(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back()))
        s.remove_suffix(1);
    return s;
}

std::string lowered(std::string_view s)
{
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(),
        [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
    return out;
}

bool isPlainFileName(const std::string& name)
{
    // Two dots in a row are refused anywhere in the name, so "a..b" fails as well as "..".
    return name.find_first_of("/\\") == std::string::npos && name.find("..") == std::string::npos;
}

} // namespace

Settings parseSettings(std::string_view text, const std::string& shownPath)
{
    const std::string shown = "settings file '" + shownPath + "'";
    if (text.find('\0') != std::string_view::npos)
        throw InterfaceError(shown + " is not a text file");

    std::map<std::string, std::string> values;
    std::string section;
    size_t lineNumber = 0;
    // With <=, the text after a final newline counts as one more, blank line, and a last line
    // without a newline is still read.
    for (size_t start = 0; start <= text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = trimmed(text.substr(start, end - start));
        start = end + 1;
        ++lineNumber;
        if (line.empty() || line.front() == ';' || line.front() == '#')
            continue;
        const auto malformed
            = [&] { return InterfaceError(shown + " is malformed at line " + std::to_string(lineNumber)); };
        if (line.front() == '[') {
            // The size check refuses "[]", which names no section.
            if (line.back() != ']' || line.size() < 3)
                throw malformed();
            section = std::string(trimmed(line.substr(1, line.size() - 2)));
            continue;
        }
        // Split at the first '=', so a value may itself contain one: "a=b=c" gives "a" the value
        // "b=c".
        const size_t eq = line.find('=');
        if (eq == std::string_view::npos || trimmed(line.substr(0, eq)).empty())
            throw malformed();
        std::string_view value = trimmed(line.substr(eq + 1));
        // Quotes come off after trimming, so spaces inside them are kept. A single quote character
        // on its own stays as the value.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        const std::string key
            = (section.empty() ? "" : section + "/") + std::string(trimmed(line.substr(0, eq)));
        // A key given twice keeps its last value.
        values[key] = std::string(value);
    }

    Settings settings;
    // A missing key yields an empty string here, so the checks below treat missing and empty
    // alike.
    settings.mainInterfaceFile = values["Application/MainInterfaceFile"];
    settings.launchPicture = values["Application/LaunchPicture"];
    // Looked up with find, so that a missing key leaves the default, while one present but empty
    // is an error.
    if (const auto hidden = values.find("Application/StatusBarHidden"); hidden != values.end()) {
        const std::string flag = lowered(hidden->second);
        if (flag == "true" || flag == "1")
            settings.statusBarInitiallyHidden = true;
        else if (flag == "false" || flag == "0")
            settings.statusBarInitiallyHidden = false;
        else
            throw InterfaceError(shown + " gives StatusBarHidden the value '" + hidden->second
                + "', which is neither true nor false");
    }
    if (settings.mainInterfaceFile.empty())
        throw InterfaceError(shown + " names no main interface file (Application/MainInterfaceFile)");
    if (!isPlainFileName(settings.mainInterfaceFile))
        throw InterfaceError(shown + " names the main interface file '" + settings.mainInterfaceFile
            + "', which is not a plain file name");
    if (settings.launchPicture.empty())
        throw InterfaceError(shown + " names no launch picture (Application/LaunchPicture)");
    if (!isPlainFileName(settings.launchPicture))
        throw InterfaceError(shown + " names the launch picture '" + settings.launchPicture
            + "', which is not a plain file name");
    return settings;
}

} // namespace platform
