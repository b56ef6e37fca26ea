#pragma once

// Interface files, in two halves. The backend reads a file, has its XML read into a FormWidget
// tree (readInterfaceForm, FormReader.h) and hands that to assemble(), which does everything else here: it makes the objects the tree names
// through the ClassRegistry, names them, builds the view hierarchy, connects the outlets, targets
// and actions, delegates and data sources, lists what the file leaves out, raises what it gets
// wrong, and wakes the objects. The loader knows the objects only as Objects: what each one is (a
// view, a control, a field...) and joining them (a subview, a target, a delegate) it asks of the
// backend through an InterfaceBackend, to which it also hands each view's settings as read from the
// tree (ViewSettings) and each new object with its part of the tree, for the properties only the
// backend's widgets take.

#include "platform/ClassRegistry.h"
#include "platform/Object.h"
#include "platform/View.h"
#include "platform/ViewController.h"
#include "platform/core/InterfaceError.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Application;
class InterfaceBackend;
struct FormWidget;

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
//
// A connection the file leaves out does not stop the loading: the outlet stays null, the control
// sends nothing, the field has no delegate, the table no data source. The file lists each such
// gap (missingConnections) for whoever decides what to make of it. A connection that is there
// but wrong (an object the file lacks, an action its target lacks) is an error.
class InterfaceFile final : public ViewHolder {
public:
    // A connection the file leaves out.
    struct MissingConnection {
        const Object* object; // the object that lacks it (the owner, or one the file made)
        std::string message; // names the file and the connection
    };

    // Loads `<resourcePath>/<name>.ui` with `owner` as its owner, connects everything and calls
    // awakeFromNib on what it created. Throws InterfaceError. The backend reads the file.
    static std::unique_ptr<InterfaceFile> load(
        Application& application, const std::string& name, Object& owner);
    // The same from the file's contents; `shownName` names the file in errors.
    static std::unique_ptr<InterfaceFile> loadData(
        Application& application, std::string_view contents, const std::string& shownName, Object& owner);
    // The same from the form already read: `form` is the form's top-level widget, `classes` makes
    // its objects and `backend` joins them.
    static std::unique_ptr<InterfaceFile> assemble(const FormWidget& form, const std::string& shownName,
        Object& owner, const ClassRegistry& classes, InterfaceBackend& backend);
    ~InterfaceFile();

    // An object by its name in the file.
    Object* object(const std::string& name) const;
    // The connections the file leaves out.
    const std::vector<MissingConnection>& missingConnections() const { return m_missing; }

private:
    // A view at the file's top, as it is put into a view hierarchy.
    std::unique_ptr<View> handOver(const View& view) override;

    class Assembly;
    InterfaceFile() = default;

    std::vector<std::unique_ptr<Object>> m_topLevel;
    std::map<std::string, Object*> m_named;
    std::vector<MissingConnection> m_missing;
};

} // namespace platform
