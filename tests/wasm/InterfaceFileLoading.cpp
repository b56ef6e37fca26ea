// Interface files in this lane: found in the file system as the page finds them, their forms read
// by the core, and their objects joined through the platform classes' own API, with the views on
// the screen in memory the tests give the application.

#include "platform/Application.h"
#include "platform/core/ClassesInterfaceBackend.h"
#include "platform/core/Files.h"
#include "platform/core/FormReader.h"
#include "platform/core/InterfaceFile.h"
#include "platform/core/ScreenHost.h"

namespace platform {

namespace {

// No toolkit here: nothing but the classes' own API takes the form, and a view the form gives no
// geometry keeps its frame.
class MemoryInterfaceBackend final : public ClassesInterfaceBackend {
public:
    explicit MemoryInterfaceBackend(Application& application)
        : ClassesInterfaceBackend(application, application.screenHost().viewServices())
    {
    }
    void made(Object&, const FormWidget&) override { }

private:
    Rect defaultFrame(const View& view) const override { return view.frame(); }
};

} // namespace

std::unique_ptr<InterfaceFile> InterfaceFile::load(Application& application, const std::string& name, Object& owner)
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

} // namespace platform
