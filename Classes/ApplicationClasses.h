#pragma once

#include "platform/ClassRegistry.h"

// The classes the interface files may name, besides the platform's own, and the sounds the
// program plays: the one list the program, its tests and its benchmarks all start from.
platform::ClassRegistry applicationClasses();
