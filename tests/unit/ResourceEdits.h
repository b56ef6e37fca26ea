#pragma once

// Small edits to a scratch copy of the resources, for tests that need an interface file or the
// settings a little different from the shipped ones.

#include "AppFixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

inline std::string readResource(const ScratchResources& scratch, const std::string& name)
{
    std::ifstream in(scratch.file(name), std::ios::binary);
    std::ostringstream contents;
    contents << in.rdbuf();
    return contents.str();
}

// Replaces the one occurrence of `from` in the resource `name`; fails if there is not exactly one,
// so that a test notices when the shipped file no longer has what it edits.
inline ::testing::AssertionResult replaceInResource(
    const ScratchResources& scratch, const std::string& name, const std::string& from, const std::string& to)
{
    std::string text = readResource(scratch, name);
    const size_t at = text.find(from);
    if (at == std::string::npos)
        return ::testing::AssertionFailure() << name << " does not contain: " << from;
    if (text.find(from, at + 1) != std::string::npos)
        return ::testing::AssertionFailure() << name << " contains more than once: " << from;
    text.replace(at, from.size(), to);
    scratch.write(name, text);
    return ::testing::AssertionSuccess();
}
