#pragma once

// SIGINT and SIGTERM end the program: Application.cpp catches them and ends the run through the
// event loop. What waits without the event loop (the launch's pause) asks here whether one came.

namespace platform {

// Whether SIGINT or SIGTERM has come; safe to ask at any time.
bool endingSignalCame();

} // namespace platform
