/*
 * Chains a counting handler before the current one, reached through shared state because it is
 * known only after installing.
 */
#include "ReportedErrors.h"

#include <utility>

ReportedErrors::ReportedErrors()
{
    m_seen->previous = platform::setUnexpectedErrorHandler([seen = m_seen](const std::string& message) {
        ++seen->count;
        if (seen->previous)
            seen->previous(message);
    });
}

ReportedErrors::~ReportedErrors() { platform::setUnexpectedErrorHandler(std::move(m_seen->previous)); }
