#include "MemoryHost.h"

namespace platform {

std::unique_ptr<ViewBacking> makeViewBacking(View& view) { return std::make_unique<MemoryViewBacking>(view); }

std::unique_ptr<ViewBacking> makeLabelBacking(Label& label)
{
    return std::make_unique<MemoryLabelBacking>(label);
}

std::unique_ptr<ViewBacking> makeButtonBacking(Button& button, ButtonType)
{
    return std::make_unique<MemoryButtonBacking>(button);
}

std::unique_ptr<ViewBacking> makeSliderBacking(Slider& slider)
{
    return std::make_unique<MemorySliderBacking>(slider);
}

std::unique_ptr<ViewBacking> makeTextFieldBacking(TextField& field)
{
    return std::make_unique<MemoryTextFieldBacking>(field);
}

std::unique_ptr<ViewBacking> makeNavigationBarBacking(NavigationBar& bar)
{
    return std::make_unique<MemoryNavigationBarBacking>(bar);
}

std::unique_ptr<AudioOutput> makeAudioOutput() { return std::make_unique<MemoryAudioOutput>(); }

bool audioOutputPlaysFile(const std::string&) { return false; }

bool audioOutputTakes(unsigned channels, unsigned sampleRate)
{
    return channels <= 8 && sampleRate <= 192000;
}

} // namespace platform
