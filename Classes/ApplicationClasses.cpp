/*
 * Builds a fresh registry on each call, tying each class name an interface file may use to its C++
 * type, plus one sound.
 */
#include "ApplicationClasses.h"

#include "AppDelegate.h"
#include "GraphingView.h"
#include "ViewController.h"
#include "info.h"

platform::ClassRegistry applicationClasses()
{
    platform::ClassRegistry classes;
    classes.add<AppDelegate>("AppDelegate");
    classes.add<ViewController>("ViewController");
    classes.add<GraphingView>("GraphingView");
    classes.add<info>("info");
    // The sound a run plays.
    classes.addSound("Merge2.wav");
    return classes;
}
