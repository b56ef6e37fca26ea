#pragma once

#include "platform/AudioPlayer.h"
#include "platform/Control.h"
#include "platform/TableView.h"
#include "platform/ViewController.h"

#include <memory>

class GraphingView;
namespace platform {
class Timer;
}

// The main screen: keeps the slider, the text field and the graph in step, sweeps the constant
// back and forth while running, and serves the values panel.
//
// The text field's text is the one record of the constant C: everything that needs C reads it
// again from there.
class ViewController : public platform::ViewController,
                       public platform::TextFieldDelegate,
                       public platform::TableViewDataSource {
    PLATFORM_BINDINGS(ViewController, platform::ViewController)

public:
    ViewController();

    // Constant input and the graph.
    void viewDidLoad() override;
    void sliderWasChanged(platform::Object* sender);
    void textFieldChanged(platform::Object* sender);
    bool textFieldShouldReturn(platform::TextField* textField) override;
    void updateGraphingView();

    // The sweep: one tick, re-armed while running.
    void _countdownValue();

    // Run and stop.
    void stopWatchButtonWasPressed(platform::Object* sender);
    void stopWatchButtonWasPressed2(platform::Object* sender);
    void stopWatchButtonWasPressed3(platform::Timer* timer);
    void stopWatchButtonWasPressed4(platform::Timer* timer);

    // The values panel and its table.
    void tableButtonWasPressed(platform::Object* sender);
    void doneButtonPressed();
    long tableViewNumberOfRowsInSection(platform::TableView* tableView, long section) override;
    std::unique_ptr<platform::TableViewCell> tableViewCellForRowAtIndexPath(
        platform::TableView* tableView, const platform::IndexPath& indexPath) override;

    // The info screen.
    void info(platform::Object* sender);

    // Outlets, from the interface file.
    GraphingView* graphingView = nullptr;
    platform::TextField* valueField = nullptr;
    platform::Slider* slider = nullptr;
    platform::Label* resultLabel = nullptr;
    platform::Button* stopWatch = nullptr;
    platform::Button* stopWatch2 = nullptr;
    platform::Label* labelgreen = nullptr;
    platform::Label* labelred = nullptr;
    std::unique_ptr<platform::AudioPlayer> audioPlayer;
    platform::View* tabularDataView = nullptr;
    platform::TableView* tabularDataTableView = nullptr;
    platform::NavigationBar* tabularNavigationBar = nullptr;
    platform::View* mover = nullptr;

    bool stopWatchStateOn = false;
    bool stopWatchDirectionUp = false;
    bool shouldUpdateGraph = false;

private:
    void slideMoverTo(float centerY);
};
