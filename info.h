#pragma once

#include "platform/ViewController.h"

namespace platform {
class Object;
}

// The info screen: its whole content comes from its own interface file, "info".
class info : public platform::ViewController {
    PLATFORM_BINDINGS(info, platform::ViewController)

public:
    info();
    ~info() override;

    void back(platform::Object* sender);
    void viewDidUnload() override;
    void didReceiveMemoryWarning() override;
};
