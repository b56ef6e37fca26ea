// Loading an interface file in the page: the file read from the preloaded resources, its form with
// the core's reader, and the form assembled by the core on the page's elements.

#include "platform/core/InterfaceFile.h"

#include "platform/Application.h"
#include "platform/core/Files.h"
#include "platform/core/FormReader.h"
#include "platform/core/FormWidget.h"
#include "platform/web/WebInterfaceBackend.h"

namespace platform {

std::unique_ptr<InterfaceFile> InterfaceFile::load(
    Application& application, const std::string& name, Object& owner)
{
    const std::string file = pathIn(application.resourcePath(), name + ".ui");
    const auto contents = readWholeFile(file);
    if (!contents)
        throw InterfaceError("interface file '" + file + "' is missing or cannot be read");
    return loadData(application, *contents, file, owner);
}

std::unique_ptr<InterfaceFile> InterfaceFile::loadData(
    Application& application, std::string_view contents, const std::string& file, Object& owner)
{
    const FormWidget form = readInterfaceForm(contents, file);
    WebInterfaceBackend backend(application);
    return assemble(form, file, owner, application.classes(), backend);
}

} // namespace platform
