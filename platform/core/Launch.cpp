/*
 * Checks what a launch needs before anything relies on it, and sorts what it finds by severity.
 * Settings that are absent, unreadable or rejected by the parser end in an exception, as does a
 * screen whose interface file fails to load. Unplayable sounds and unconnected outlets or actions
 * come back as text instead, for the caller to report. The functions share no state; each works
 * from its arguments and the files on disk.
 */
#include "platform/core/Launch.h"

#include "platform/Application.h"
#include "platform/ClassRegistry.h"
#include "platform/ViewController.h"
#include "platform/core/Files.h"
#include "platform/core/InterfaceError.h"
#include "platform/core/InterfaceFile.h"
#include "platform/core/WaveFile.h"

#include <cerrno>

#include <sys/stat.h>

namespace platform {
namespace {

constexpr const char* settingsFileName = "settings.ini";

// Larger than any settings file; a bigger one is not read.
constexpr size_t largestSettingsFile = 1 << 20;

enum class FileState { Regular, Absent, Unreachable };

// Whether `path` is a plain file, is not there (or is something else), or cannot be reached: a
// folder on its way that the program may not look into.
FileState fileStateOf(const std::string& path)
{
    struct stat status { };
    // stat follows symbolic links, so a link to a plain file counts as Regular, while a folder of
    // that name counts as Absent.
    if (::stat(path.c_str(), &status) == 0)
        return S_ISREG(status.st_mode) ? FileState::Regular : FileState::Absent;
    return errno == ENOENT || errno == ENOTDIR ? FileState::Absent : FileState::Unreachable;
}

} // namespace

Settings readSettingsFile(const std::string& resourcePath)
{
    const std::string path = pathIn(resourcePath, settingsFileName);
    const FileState state = fileStateOf(path);
    if (state == FileState::Absent)
        throw InterfaceError("settings file '" + path + "' does not exist");
    // An unreachable path skips the read and leaves `text` empty, so it ends in the same "cannot
    // be read" error as a failed read.
    const auto text = state == FileState::Regular ? readWholeFile(path, largestSettingsFile) : std::nullopt;
    if (!text)
        throw InterfaceError("settings file '" + path + "' cannot be read");
    return parseSettings(*text, path);
}

std::vector<std::string> soundWarnings(
    const std::string& resourcePath, const std::vector<std::string>& sounds)
{
    std::vector<std::string> warnings;
    for (const auto& name : sounds) {
        const std::string path = pathIn(resourcePath, name);
        if (const std::string problem = waveFileProblemAt(path); !problem.empty())
            warnings.push_back(
                "sound file '" + path + "' cannot be played: " + problem + "; runs will be silent");
    }
    return warnings;
}

std::vector<std::string> checkScreens(Application& application, const ClassRegistry& classes)
{
    std::vector<std::string> missing;
    for (const auto& name : classes.screenClasses()) {
        std::unique_ptr<Object> object = classes.create(name);
        // Also null when `create` returned nothing, so both cases are skipped.
        auto* controller = dynamic_cast<ViewController*>(object.get());
        if (!controller)
            continue;
        // Set before loading, because loading already runs the awakeFromNib of the objects it
        // makes, and these may reach the controller through their connections.
        controller->setApplication(&application);
        auto file = InterfaceFile::load(application, controller->nibName(), *controller);
        for (const auto& connection : file->missingConnections())
            missing.push_back(connection.message);
        // The messages are copied by now; the file's objects go while their owner, the controller,
        // still exists.
        file.reset();
    }
    return missing;
}

void splitMissingConnections(const InterfaceFile& file, const Application& application,
    std::vector<std::string>& said, std::string& fatal)
{
    // Null when there is no delegate or it is not an Object; then only the application's own gaps
    // are fatal.
    const Object* delegate = dynamic_cast<const Object*>(application.delegate());
    for (const auto& connection : file.missingConnections()) {
        // Compares identity, not names. Messages are appended to what `fatal` already holds: gaps
        // A and B give "A; B".
        if (connection.object == &application || (delegate && connection.object == delegate))
            fatal += (fatal.empty() ? "" : "; ") + connection.message;
        else
            said.push_back(connection.message);
    }
}

} // namespace platform
