#pragma once

#include "ClassRegistry.h"
#include "Object.h"
#include "View.h"
#include "ViewController.h"

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform {

class Application;

// Why an interface file could not be loaded: names the file and what is wrong with it.
class InterfaceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The objects one interface file created. The file holds its top-level objects until a view
// among them is put into a view hierarchy, which then holds it instead.
//
// A file is a Qt Designer form whose top-level widget only groups the file's top-level objects.
// Every widget's class is one the registry knows; objects that are not views appear as widgets
// of their class too. The file's owner is the placeholder named "owner". Connections are
// dynamic properties:
//   outlets     "name=object; name2=object2" on the object that has the outlets
//   target, action   on a control: the object and the action it sends
//   delegate    on a text field;  dataSource  on a table view
class InterfaceFile final : public ViewHolder {
public:
    // Loads `<resourcePath>/<name>.ui` with `owner` as its owner, connects everything and calls
    // awakeFromNib on what it created. Throws InterfaceError.
    static std::unique_ptr<InterfaceFile> load(
        Application& application, const std::string& name, Object& owner);
    // The same from the file's contents; `shownName` names the file in errors.
    static std::unique_ptr<InterfaceFile> loadData(
        Application& application, std::string_view contents, const std::string& shownName, Object& owner);
    ~InterfaceFile();

    // An object by its name in the file.
    Object* object(const std::string& name) const;

private:
    // A view at the file's top, as it is put into a view hierarchy.
    std::unique_ptr<View> handOver(const View& view) override;

    class Loading;
    InterfaceFile() = default;

    std::vector<std::unique_ptr<Object>> m_topLevel;
    std::map<std::string, Object*> m_named;
};

} // namespace platform
