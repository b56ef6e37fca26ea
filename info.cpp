/*
 * Ties the "back:" action to a handler that dismisses the screen with animation, through a table
 * built once, on the first call to bindings().
 */
#include "info.h"

const platform::Bindings<info>& info::bindings()
{
    static const platform::Bindings<info> table {{}, {platform::action("back:", &info::back)}};
    return table;
}

info::info()
    : platform::ViewController("info")
{
}

info::~info() = default;

void info::back(platform::Object*) { dismissModalViewControllerAnimated(true); }

void info::viewDidUnload() { platform::ViewController::viewDidUnload(); }

void info::didReceiveMemoryWarning() { platform::ViewController::didReceiveMemoryWarning(); }
