// Interface files in this lane: found in the file system as the page finds them, but Node has no
// XML reader (the page reads forms with the browser's DOMParser), so a form that is there is
// refused with a message that says so. The tests of this lane load none.

#include "platform/Application.h"
#include "platform/core/Files.h"
#include "platform/core/InterfaceFile.h"

namespace platform {

namespace {

InterfaceError noReader(const std::string& file)
{
    return InterfaceError(InterfaceError::inFile(file, "this lane has no reader of interface files"));
}

} // namespace

std::unique_ptr<InterfaceFile> InterfaceFile::load(Application& application, const std::string& name, Object&)
{
    const std::string file = pathIn(application.resourcePath(), name + ".ui");
    if (!readWholeFile(file))
        throw InterfaceError("interface file '" + file + "' is missing or cannot be read");
    throw noReader(file);
}

std::unique_ptr<InterfaceFile> InterfaceFile::loadData(Application&, std::string_view, const std::string& file, Object&)
{
    throw noReader(file);
}

} // namespace platform
