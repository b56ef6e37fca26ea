#pragma once

#include "platform/core/Dispatch.h"

#include <memory>

// Counts the unexpected errors that are reported while it lives, and passes each on to the
// handler it found in place (a running application's, which shows it on the screen), which it
// puts back when it goes. Make it once the application is up, so that it goes first.
class ReportedErrors {
public:
    ReportedErrors();
    ~ReportedErrors();
    ReportedErrors(const ReportedErrors&) = delete;
    ReportedErrors& operator=(const ReportedErrors&) = delete;

    long count() const { return m_seen->count; }

private:
    // Shared with the installed handler, which holds it for as long as it is installed.
    struct Seen {
        long count = 0;
        platform::UnexpectedErrorHandler previous;
    };
    std::shared_ptr<Seen> m_seen = std::make_shared<Seen>();
};
