// Interface files in this lane: found in the file system as the page finds them, their forms read
// by the core, and their objects joined through the platform classes' own API. No control is built
// here (a control's code is each backend's, which this lane leaves out), so the files this lane
// loads hold plain objects, view controllers and views, on the screen in memory the tests give the
// application.

#include "platform/Application.h"
#include "platform/ViewController.h"
#include "platform/core/Files.h"
#include "platform/core/FormReader.h"
#include "platform/core/InterfaceBackend.h"
#include "platform/core/InterfaceFile.h"
#include "platform/core/ScreenHost.h"
#include "platform/core/ViewBacking.h"
#include "platform/core/ViewSettings.h"

namespace platform {

namespace {

View& viewOf(Object& object) { return dynamic_cast<View&>(object); }

class ViewsInterfaceBackend final : public InterfaceBackend {
public:
    explicit ViewsInterfaceBackend(Application& application)
        : m_application(application)
    {
    }

    Kind kindOf(const Object& object) const override
    {
        if (dynamic_cast<const ViewController*>(&object))
            return Kind::ViewController;
        return dynamic_cast<const View*>(&object) ? Kind::View : Kind::Object;
    }
    void made(Object&, const FormWidget&) override { }
    void belongToApplication(Object& object) override
    {
        if (auto* view = dynamic_cast<View*>(&object))
            view->backing().setOwnServices(&m_application.screenHost().viewServices());
        else
            object.setApplication(&m_application);
    }
    void place(Object& view, const ViewSettings& settings) override
    {
        viewOf(view).setHidden(settings.hidden);
        viewOf(view).setFrame(settings.frame.value_or(viewOf(view).frame()));
    }
    void addSubview(Object& superview, std::unique_ptr<Object> view) override
    {
        viewOf(superview).addSubview(std::unique_ptr<View>(&viewOf(*view.release())));
    }
    void holdAtTop(Object& view, ViewHolder& file) override { viewOf(view).setHolder(&file); }
    void setUp(Object& view, const ViewSettings& settings) override { settings.applyTo(viewOf(view)); }
    // Only controls have targets, text fields delegates and tables data sources: none is made here.
    bool addTarget(Object&, Object&, const std::string&, ControlEvent) override { return false; }
    void setDelegate(Object&, TextFieldDelegate&) override { }
    void setDataSource(Object&, TableViewDataSource&) override { }

private:
    Application& m_application;
};

} // namespace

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
    ViewsInterfaceBackend backend(application);
    return assemble(readInterfaceForm(contents, file), file, owner, application.classes(), backend);
}

} // namespace platform
