#include "platform/core/InterfaceFile.h"

#include "platform/TableView.h"
#include "platform/core/FormWidget.h"
#include "platform/core/InterfaceBackend.h"
#include "platform/core/ViewSettings.h"

#include <algorithm>
#include <cctype>

namespace platform {

namespace {

constexpr const char* ownerName = "owner";
using Kind = InterfaceBackend::Kind;

bool isView(Kind kind) { return kind != Kind::Object && kind != Kind::ViewController; }
bool isControl(Kind kind)
{
    return kind == Kind::Control || kind == Kind::Button || kind == Kind::Slider || kind == Kind::TextField;
}

// The event on which a control sends its action: a slider's moves, a field's edits, a press.
ControlEvent actionEvent(Kind kind)
{
    return kind == Kind::Slider   ? ControlEvent::ValueChanged
        : kind == Kind::TextField ? ControlEvent::EditingChanged
                                  : ControlEvent::TouchUpInside;
}

// Where a widget of the form lies: at the file's top, inside another that was made (its index),
// or inside one whose class is unknown.
constexpr long atTop = -1;
constexpr long insideUnknown = -2;

// One object the file describes, as the form is read. The loader owns the object until it hands
// it on: a nested view to its superview, everything else to the file.
struct Created {
    std::string name;
    std::string className;
    std::unique_ptr<Object> owned; // until handed on
    Object* object; // the object, whoever holds it; nullptr for the owner's placeholder
    Kind kind;
    const FormWidget* form;
    long parent; // an index into the objects made, atTop or insideUnknown
};

std::string trimmed(std::string s)
{
    const auto notSpace = [](unsigned char c) { return !std::isspace(c); };
    s.erase(s.begin(), std::find_if(s.begin(), s.end(), notSpace));
    s.erase(std::find_if(s.rbegin(), s.rend(), notSpace).base(), s.end());
    return s;
}

// "a=b; c=d" as pairs; malformed entries are reported.
std::vector<std::pair<std::string, std::string>> parsePairs(
    const std::string& text, std::vector<std::string>& malformed)
{
    std::vector<std::pair<std::string, std::string>> pairs;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find_first_of(";\n", start);
        if (end == std::string::npos)
            end = text.size();
        const std::string entry = trimmed(text.substr(start, end - start));
        if (!entry.empty()) {
            const size_t eq = entry.find('=');
            if (eq == std::string::npos)
                malformed.push_back(entry);
            else
                pairs.emplace_back(trimmed(entry.substr(0, eq)), trimmed(entry.substr(eq + 1)));
        }
        start = end + 1;
    }
    return pairs;
}

std::string textOf(const FormWidget& form, std::string_view name)
{
    return form.text(name).value_or(std::string());
}

} // namespace

// Assembling one file, in steps. Faults are collected as the steps go, so that the one error that
// loading ends with names them all.
class InterfaceFile::Assembly {
public:
    Assembly(const std::string& file, Object& owner, const ClassRegistry& classes, InterfaceBackend& backend)
        : m_file(file)
        , m_owner(owner)
        , m_classes(classes)
        , m_backend(backend)
        , m_result(new InterfaceFile)
    {
    }

    std::unique_ptr<InterfaceFile> run(const FormWidget& form)
    {
        // The form's top-level widget only groups the file's objects.
        for (const FormWidget& child : form.children)
            createObject(child, atTop);
        // A value no view can work with stops the loading before any view is given it.
        if (m_unworkable)
            failOnErrors();
        buildViewHierarchy();
        handOverTopLevelObjects();
        for (size_t i = 0; i < m_created.size(); ++i) {
            const Created& c = m_created[i];
            if (c.object && isView(c.kind))
                m_backend.setUp(*c.object, settingsOf(i));
            connectOutlets(c);
            connectAction(c);
            connectDelegates(c);
        }
        noteUnconnectedOutlets();
        failOnErrors();
        wakeObjects();
        return std::move(m_result);
    }

private:
    // The object a widget of the form describes, then what lies inside it.
    void createObject(const FormWidget& w, long parent)
    {
        long here = insideUnknown;
        if (w.className == "FileOwner") {
            here = static_cast<long>(m_created.size());
            m_created.push_back({w.name, w.className, nullptr, nullptr, Kind::Object, &w, parent});
        } else if (std::unique_ptr<Object> object = m_classes.create(w.className)) {
            here = static_cast<long>(m_created.size());
            Object* made = object.get();
            const Kind kind = m_backend.kindOf(*made);
            m_created.push_back({w.name, w.className, std::move(object), made, kind, &w, parent});
            const std::vector<std::string> faults
                = isView(kind) ? ViewSettings::faults(w, kind == Kind::Slider) : std::vector<std::string>();
            m_errors.insert(m_errors.end(), faults.begin(), faults.end());
            m_unworkable = m_unworkable || !faults.empty();
            if (faults.empty())
                m_backend.made(*made, w);
        } else {
            m_errors.push_back("object '" + w.name + "' is of the unknown class '" + w.className + "'");
        }
        for (const FormWidget& child : w.children)
            createObject(child, here);
    }

    // The view that `c` lies in, or nullptr when it lies at the top or in something not a view.
    const Created* superviewOf(const Created& c) const
    {
        if (c.parent < 0)
            return nullptr;
        const Created& parent = m_created[static_cast<size_t>(c.parent)];
        return parent.object && isView(parent.kind) ? &parent : nullptr;
    }

    // A view's settings; a control is disabled inside a disabled view, as well as by its own.
    ViewSettings settingsOf(size_t index) const
    {
        const Created& c = m_created[index];
        bool insideDisabled = false;
        for (const Created* up = superviewOf(c); up && !insideDisabled; up = superviewOf(*up))
            insideDisabled = ViewSettings::disables(*up->form);
        return ViewSettings::of(*c.form, insideDisabled);
    }

    // Builds the view hierarchy in document (and so stacking) order: a nested view goes to its
    // superview, which owns it from then on.
    void buildViewHierarchy()
    {
        for (size_t i = 0; i < m_created.size(); ++i) {
            Created& c = m_created[i];
            if (!c.object || !isView(c.kind)) {
                if (c.parent != atTop && c.object)
                    m_errors.push_back("object '" + c.name + "' of class '" + c.className
                        + "' is not a view and must stand at the top of the file");
                continue;
            }
            m_backend.place(*c.object, settingsOf(i));
            if (c.parent == atTop)
                continue;
            if (const Created* superview = superviewOf(c))
                m_backend.addSubview(*superview->object, std::move(c.owned));
            else
                m_errors.push_back("view '" + c.name + "' lies inside something that is not a view");
        }
    }

    // The file holds what stands at its top; from here on, whatever goes wrong, everything created
    // is destroyed with the file.
    void handOverTopLevelObjects()
    {
        for (Created& c : m_created) {
            if (!c.object)
                continue;
            m_backend.belongToApplication(*c.object);
            m_result->m_named[c.name] = c.object;
            if (!c.owned)
                continue;
            if (isView(c.kind))
                m_backend.holdAtTop(*c.object, *m_result);
            m_result->m_topLevel.push_back(std::move(c.owned));
        }
    }

    Object* resolve(const std::string& name) const
    {
        return name == ownerName ? &m_owner : m_result->object(name);
    }
    // The object a widget stands for, and how errors name it.
    Object& objectOf(const Created& c) const { return c.object ? *c.object : m_owner; }
    static std::string shownName(const Created& c) { return c.object ? "'" + c.name + "'" : "the owner"; }

    void connectOutlets(const Created& c)
    {
        std::vector<std::string> malformed;
        for (const auto& [outletName, targetName] : parsePairs(textOf(*c.form, "outlets"), malformed)) {
            Object* target = resolve(targetName);
            if (!target)
                m_errors.push_back("outlet '" + outletName + "' of " + shownName(c) + " names '" + targetName
                    + "', which the file does not have");
            else if (!objectOf(c).setOutlet(outletName, target))
                m_errors.push_back("outlet '" + outletName + "' of " + shownName(c)
                    + " does not exist or cannot hold '" + targetName + "'");
        }
        for (const auto& entry : malformed)
            m_errors.push_back("outlets of " + shownName(c) + " has the malformed entry '" + entry + "'");
    }

    // A connection the file leaves out: the loading goes on without it.
    void noteMissing(const Object& object, const std::string& what)
    {
        m_result->m_missing.push_back({&object, InterfaceError::inFile(m_file, what)});
    }

    // The target and action of a control. A control without them sends nothing: a button so left
    // is noted (a slider or a field may be there only to be read, the graph to be looked at).
    void connectAction(const Created& c)
    {
        const std::string actionName = textOf(*c.form, "action");
        const std::string targetName = textOf(*c.form, "target");
        const bool control = c.object && isControl(c.kind);
        if (actionName.empty() && targetName.empty()) {
            if (control && c.kind == Kind::Button)
                noteMissing(*c.object, "button " + shownName(c) + " has no action");
            return;
        }
        Object* target = resolve(targetName);
        if (!control)
            m_errors.push_back(shownName(c) + " has an action but is not a control");
        else if (actionName.empty())
            noteMissing(
                *c.object, "control " + shownName(c) + " has the target '" + targetName + "' but no action");
        else if (targetName.empty())
            noteMissing(*c.object, "the action '" + actionName + "' of " + shownName(c) + " has no target");
        else if (!target)
            m_errors.push_back("the target '" + targetName + "' of " + shownName(c) + " is not in the file");
        else if (!m_backend.addTarget(*c.object, *target, actionName, actionEvent(c.kind)))
            m_errors.push_back(
                "the target '" + targetName + "' of " + shownName(c) + " has no action '" + actionName + "'");
    }

    // A text field's delegate and a table view's data source. Without a delegate, Return in the
    // field is nobody's business; without a data source, the table has no rows.
    void connectDelegates(const Created& c)
    {
        const bool field = c.object && c.kind == Kind::TextField;
        const bool table = c.object && c.kind == Kind::TableView;
        const std::string delegateName = textOf(*c.form, "delegate");
        const std::string dataSourceName = textOf(*c.form, "dataSource");
        if (field && delegateName.empty())
            noteMissing(*c.object, "text field " + shownName(c) + " has no delegate");
        if (table && dataSourceName.empty())
            noteMissing(*c.object, "table view " + shownName(c) + " has no data source");
        if (!delegateName.empty()) {
            auto* delegate = dynamic_cast<TextFieldDelegate*>(resolve(delegateName));
            if (!field || !delegate)
                m_errors.push_back("the delegate '" + delegateName + "' of " + shownName(c)
                    + " is not a text field delegate");
            else
                m_backend.setDelegate(*c.object, *delegate);
        }
        if (!dataSourceName.empty()) {
            auto* source = dynamic_cast<TableViewDataSource*>(resolve(dataSourceName));
            if (!table || !source)
                m_errors.push_back("the data source '" + dataSourceName + "' of " + shownName(c)
                    + " is not a table view data source");
            else
                m_backend.setDataSource(*c.object, *source);
        }
    }

    // The outlets left null: the owner's, and those of the objects the file made (a view
    // controller's own outlets are its view file's business).
    void noteUnconnectedOutlets()
    {
        auto check = [&](const Object& object, const std::string& shown) {
            for (const auto& outletName : object.unconnectedOutlets())
                noteMissing(object, "outlet '" + outletName + "' of " + shown + " is not connected");
        };
        check(m_owner, "the owner");
        for (const Created& c : m_created)
            if (c.object && c.kind != Kind::ViewController)
                check(*c.object, shownName(c));
    }

    void failOnErrors() const
    {
        if (m_errors.empty())
            return;
        std::string message;
        for (const auto& e : m_errors)
            message += (message.empty() ? "" : "; ") + e;
        throw InterfaceError(InterfaceError::inFile(m_file, message));
    }

    void wakeObjects()
    {
        for (const Created& c : m_created)
            if (c.object)
                c.object->awakeFromNib();
    }

    const std::string& m_file;
    Object& m_owner;
    const ClassRegistry& m_classes;
    InterfaceBackend& m_backend;
    std::vector<Created> m_created;
    std::vector<std::string> m_errors;
    bool m_unworkable = false; // a view's value among the errors
    // Destroyed first: the file and what it holds; then whatever was not handed on to it yet.
    std::unique_ptr<InterfaceFile> m_result;
};

std::unique_ptr<InterfaceFile> InterfaceFile::assemble(const FormWidget& form, const std::string& shownName,
    Object& owner, const ClassRegistry& classes, InterfaceBackend& backend)
{
    return Assembly(shownName, owner, classes, backend).run(form);
}

InterfaceFile::~InterfaceFile()
{
    // Views that went into a hierarchy were given up already; the rest go in reverse order.
    while (!m_topLevel.empty()) {
        std::unique_ptr<Object> last = std::move(m_topLevel.back());
        m_topLevel.pop_back();
    }
}

Object* InterfaceFile::object(const std::string& name) const
{
    const auto found = m_named.find(name);
    return found == m_named.end() ? nullptr : found->second;
}

std::unique_ptr<View> InterfaceFile::handOver(const View& view)
{
    std::unique_ptr<Object> taken = takeHeld(m_topLevel, view);
    return std::unique_ptr<View>(static_cast<View*>(taken.release()));
}

} // namespace platform
