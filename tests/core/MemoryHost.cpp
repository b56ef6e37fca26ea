#include "MemoryHost.h"
#include "MemoryScreen.h"

#include "platform/Application.h"
#include "platform/Control.h"
#include "platform/core/ClassesInterfaceBackend.h"
#include "platform/core/Files.h"
#include "platform/core/FormReader.h"
#include "platform/core/FormWidget.h"
#include "platform/core/InterfaceFile.h"
#include "platform/core/ScreenHost.h"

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

// Nothing is drawn in memory (no view is painted): a colour made the one to draw with goes nowhere.
void Color::set() const { }

TableViewCell::TableViewCell(TableViewCellStyle style, const char* reuseIdentifier)
    : TableViewCell(makeViewBacking(*this), style, reuseIdentifier)
{
}

TableView::TableView()
    : TableView(std::make_unique<MemoryTableBacking>(*this, false))
{
}

namespace {

// Joins a file's objects through the platform classes' API; a view whose form gives no geometry
// keeps the frame it was made with.
class MemoryInterfaceBackend final : public ClassesInterfaceBackend {
public:
    explicit MemoryInterfaceBackend(Application& application)
        : ClassesInterfaceBackend(application, application.screenHost().viewServices())
    {
    }

    // The text the form gives a label, button or field.
    void made(Object& object, const FormWidget& widget) override
    {
        auto* view = dynamic_cast<View*>(&object);
        auto* backing = view ? dynamic_cast<MemoryViewBacking*>(&view->backing()) : nullptr;
        if (!backing)
            return;
        for (const FormProperty& p : widget.properties) {
            if (!p.declared || p.name != "text")
                continue;
            if (auto* label = dynamic_cast<MemoryLabelBacking*>(backing))
                label->setText(formText(p.value));
            else if (auto* button = dynamic_cast<Button*>(view))
                button->setTitle(formText(p.value));
            else if (auto* field = dynamic_cast<TextField*>(view))
                field->setText(formText(p.value));
        }
    }

private:
    Rect defaultFrame(const View& view) const override { return view.frame(); }
};

} // namespace

// The application on a screen in memory (MemoryScreen.h), which a test reaches through
// Application::screenHost().
Application::Application(RunLoop& runLoop, const ClassRegistry& classes, std::string resourcePath)
    : Application(runLoop, classes, std::move(resourcePath),
        [](Application& application) { return std::make_unique<memory::Screen>(application); })
{
}

// Interface files found in the file system, as the page finds them, and their forms read by the core.
std::unique_ptr<InterfaceFile> InterfaceFile::load(
    Application& application, const std::string& name, Object& owner)
{
    const std::string file = pathIn(application.resourcePath(), name + ".ui");
    if (const auto contents = readWholeFile(file))
        return loadData(application, *contents, file, owner);
    throw InterfaceError("interface file '" + file + "' is missing or cannot be read");
}

std::unique_ptr<InterfaceFile> InterfaceFile::loadData(
    Application& application, std::string_view contents, const std::string& file, Object& owner)
{
    MemoryInterfaceBackend backend(application);
    return assemble(readInterfaceForm(contents, file), file, owner, application.classes(), backend);
}

bool audioOutputPlaysFile(const std::string&) { return false; }

bool audioOutputTakes(unsigned channels, unsigned sampleRate)
{
    return channels <= 8 && sampleRate <= 192000;
}

} // namespace platform
