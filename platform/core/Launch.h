#pragma once

// Steps of the launch (Application::launch): the settings file read, the sounds and every
// screen's interface file checked, and the main file's gaps told apart from the ones the launch
// cannot do without. What is shown meanwhile (the launch picture, the window) is the screen's
// (ScreenHost).

#include "platform/core/SettingsFile.h"

#include <string>
#include <vector>

namespace platform {

class Application;
class ClassRegistry;
class InterfaceFile;

// The application's settings file, in the resource directory. Throws InterfaceError naming it
// when it is missing, cannot be read or says something wrong.
Settings readSettingsFile(const std::string& resourcePath);

// A sound that cannot be played does not stop the launch: the program runs without it. One line
// for each such sound, to be said once the launch has succeeded; each play tries the file afresh
// and is silent while it still cannot be played.
std::vector<std::string> soundWarnings(
    const std::string& resourcePath, const std::vector<std::string>& sounds);

// Every screen's interface file must load now, not when the screen is first shown: each is loaded
// once with a fresh controller of its screen as the owner, then let go. Answers the connections
// they leave out, one line each, to be said once the launch has succeeded (a screen loads its
// file again when it is shown, and says nothing then). Throws what loading throws.
std::vector<std::string> checkScreens(Application& application, const ClassRegistry& classes);

// The connections of the main interface file that the launch cannot do without go to `fatal`:
// the application's delegate, and the delegate's own (its window and what goes into it). Without
// them nothing could be shown, and a program that runs with no window is worse than one that stops
// and says why. Every other gap goes to `said`.
void splitMissingConnections(const InterfaceFile& file, const Application& application,
    std::vector<std::string>& said, std::string& fatal);

} // namespace platform
