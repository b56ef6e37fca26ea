/*
 * Runs the platform with applicationClasses() and returns its result as the exit code.
 */
#include "ApplicationClasses.h"
#include "platform/Application.h"

int main(int argc, char* argv[])
{
    return platform::applicationMain(argc, argv, applicationClasses());
}
