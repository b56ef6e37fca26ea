#include "AppDelegate.h"
#include "GraphingView.h"
#include "ViewController.h"
#include "info.h"
#include "platform/InterfaceFile.h"

int main(int argc, char* argv[])
{
    // The classes the interface files may name, besides the platform's own.
    platform::ClassRegistry classes;
    classes.add<AppDelegate>("AppDelegate");
    classes.add<ViewController>("ViewController");
    classes.add<GraphingView>("GraphingView");
    classes.add<info>("info");
    // The sound a run plays.
    classes.addSound("Merge2.wav");
    return platform::applicationMain(argc, argv, classes);
}
