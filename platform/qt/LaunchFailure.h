#pragma once

// How a launch that fails says why: one line on stderr, and, where a display shows windows to
// someone, the same line in a message box, since nobody sees stderr of a program started from the
// desktop's menu.

#include <string>

namespace platform {

// Whether the platform the program runs on shows its windows to someone: not the offscreen or
// minimal ones, which draw into memory only.
bool displayShowsWindows();

// Shows `line` in a critical message box titled "Sweepgraph"; returns once it is closed.
void showFailureMessageBox(const std::string& line);
// Closes that box, when it is up, as its OK would: the program is to end whatever it shows.
void closeFailureMessageBox();

// Writes `line` to stderr and, with `showMessageBox`, shows it in the message box too. Returns the
// exit status of a launch that failed, 1.
int reportLaunchFailure(const std::string& line, bool showMessageBox);

} // namespace platform
