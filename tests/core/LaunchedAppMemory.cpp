// What the launched application shows on the screen in memory (MemoryScreen.h).

#include "LaunchedApp.h"
#include "MemoryScreen.h"

#include <algorithm>

bool LaunchedApp::errorMessageShown() const
{
    const auto& log = dynamic_cast<memory::Screen&>(app->screenHost()).log;
    return std::any_of(log.begin(), log.end(), [](const std::string& line) { return line.rfind("error: ", 0) == 0; });
}
