#include "platform/qt/InterfaceFile.h"

#include "platform/Application.h"
#include "platform/Control.h"
#include "platform/Strings.h"
#include "platform/TableView.h"
#include "platform/ViewController.h"
#include "platform/Window.h"
#include "platform/core/ViewBacking.h"
#include "platform/qt/FormReader_p.h"
#include "platform/qt/Screen_p.h"
#include "platform/qt/WidgetBacking_p.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QVariant>

#include <algorithm>
#include <set>

namespace platform {

namespace {

constexpr const char* ownerName = "owner";

// One object the file describes, as the form is read. The loader owns the object until it hands
// it on: a nested view to its superview, everything else to the file.
struct Created {
    std::string name;
    std::string className;
    std::unique_ptr<Object> owned; // until handed on
    Object* object; // the object, whoever holds it; nullptr for the owner's placeholder
    QWidget* widget; // the view's own widget, or a placeholder
    bool isPlaceholder; // not a view: the widget only stands for the object in the form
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

std::string stringProperty(const QWidget* widget, const char* name)
{
    const QVariant v = widget->property(name);
    return v.isValid() ? v.toString().toStdString() : std::string();
}

std::optional<float> floatProperty(const QWidget* widget, const char* name)
{
    const QVariant v = widget->property(name);
    if (!v.isValid())
        return std::nullopt;
    if (v.typeId() == QMetaType::QString)
        return floatValue(v.toString().toStdString());
    return v.toFloat();
}

void applyViewProperties(View& view, QWidget* widget)
{
    const QVariant background = widget->property("backgroundColor");
    if (background.isValid()) {
        const QColor color = background.value<QColor>();
        view.setBackgroundColor(fromQColor(color));
    }
    if (widget->property("accessibilityTraits").isValid()) {
        // Names of traits, separated by blanks: "header", "status". Before anything that a
        // screen reader hears of, which makes it read the view by its traits from then on.
        AccessibilityTraits traits = view.accessibilityTraits();
        for (const QString& word :
            widget->property("accessibilityTraits").toString().split(' ', Qt::SkipEmptyParts)) {
            if (word == QLatin1String("header"))
                traits |= AccessibilityTraitHeader;
            else if (word == QLatin1String("status"))
                traits |= AccessibilityTraitStatus;
        }
        view.setAccessibilityTraits(traits);
    }
    if (widget->property("accessibilityLabel").isValid())
        view.setAccessibilityLabel(stringProperty(widget, "accessibilityLabel"));
    if (widget->property("accessibilityHint").isValid())
        view.setAccessibilityHint(stringProperty(widget, "accessibilityHint"));
    // A view that is a screen of its own: the keyboard focus moves into it when it comes to the
    // front, and what it covers leaves the focus chain.
    if (widget->property("screen").toBool())
        view.backing().setScreen(true);

    if (auto* control = dynamic_cast<Control*>(&view))
        control->setEnabled(widget->isEnabled());
    if (auto* slider = dynamic_cast<Slider*>(&view)) {
        const float minimum = floatProperty(widget, "minimumValue").value_or(0.0f);
        const float maximum = floatProperty(widget, "maximumValue").value_or(1.0f);
        slider->setMinimumValue(std::min(minimum, maximum));
        slider->setMaximumValue(maximum);
        slider->setMinimumValue(minimum);
        slider->setValue(floatProperty(widget, "initialValue").value_or(slider->minimumValue()));
    }
    if (auto* bar = dynamic_cast<NavigationBar*>(&view))
        bar->setTitle(stringProperty(widget, "title"));
}

} // namespace

std::unique_ptr<InterfaceFile> InterfaceFile::load(
    Application& application, const std::string& name, Object& owner)
{
    const QString path = QDir(QString::fromStdString(application.resourcePath()))
                             .filePath(QString::fromStdString(name) + QStringLiteral(".ui"));
    const std::string file = path.toStdString();
    QFile input(path);
    if (!QFileInfo(path).isFile() || !input.open(QIODevice::ReadOnly))
        throw InterfaceError("interface file '" + file + "' is missing or cannot be read");
    const QByteArray contents = input.readAll();
    if (input.error() != QFileDevice::NoError)
        throw InterfaceError("interface file '" + file + "' cannot be read");
    return loadData(application, std::string_view(contents.constData(), static_cast<size_t>(contents.size())),
        file, owner);
}

// Loading one file, in steps. Faults are collected as the steps go, so that the one error that
// loading ends with names them all.
class InterfaceFile::Loading {
public:
    Loading(Application& application, const std::string& file, Object& owner)
        : m_application(application)
        , m_file(file)
        , m_owner(owner)
        , m_result(new InterfaceFile)
    {
    }

    std::unique_ptr<InterfaceFile> run(std::string_view contents)
    {
        createObjects(contents);
        buildViewHierarchy();
        handOverTopLevelObjects();
        for (const Created& c : m_created) {
            if (auto* view = dynamic_cast<View*>(c.object))
                applyViewProperties(*view, c.widget);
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
    [[noreturn]] void fail(const std::string& why) const
    {
        throw InterfaceError("interface file '" + m_file + "': " + why);
    }

    // Reads the form, creating an object of its class for every widget in it.
    void createObjects(std::string_view contents)
    {
        FormWidget form;
        try {
            form = readForm(QByteArray(contents.data(), static_cast<qsizetype>(contents.size())));
        } catch (const std::runtime_error& e) {
            fail(e.what());
        }
        // The form's top-level widget only groups the file's objects.
        m_root = std::make_unique<QWidget>();
        m_root->setObjectName(form.name);
        applyFormProperties(*m_root, form.properties);
        for (const FormWidget& child : form.children)
            createObject(child, m_root.get());
    }

    // The object a widget of the form describes, with a widget under `parent` that shows it (a
    // view's own) or stands for it in the form; then what lies inside it.
    void createObject(const FormWidget& w, QWidget* parent)
    {
        const std::string cls = w.className.toStdString();
        const std::string name = w.name.toStdString();
        QWidget* widget = nullptr;
        if (cls == "FileOwner") {
            widget = new QWidget(parent);
            m_created.push_back({name, cls, nullptr, nullptr, widget, true});
        } else if (std::unique_ptr<Object> object = m_application.classes().create(cls)) {
            auto* view = dynamic_cast<View*>(object.get());
            widget = view ? widgetOf(*view) : new QWidget(parent);
            if (view)
                widget->setParent(parent);
            Object* made = object.get();
            m_created.push_back({name, cls, std::move(object), made, widget, !view});
        } else {
            m_errors.push_back("object '" + name + "' is of the unknown class '" + cls + "'");
            widget = new QWidget(parent);
        }
        widget->setObjectName(w.name);
        applyFormProperties(*widget, w.properties);
        for (const FormWidget& child : w.children)
            createObject(child, widget);
    }

    // Rebuilds the view hierarchy from the widget tree, in document (and so stacking) order: a
    // nested view goes to its superview, which owns it from then on.
    void buildViewHierarchy()
    {
        std::map<const QWidget*, View*> viewOfWidget;
        for (const Created& c : m_created)
            if (auto* view = dynamic_cast<View*>(c.object))
                viewOfWidget[c.widget] = view;
        for (Created& c : m_created) {
            auto* view = dynamic_cast<View*>(c.object);
            QWidget* parent = c.widget->parentWidget();
            if (!view) {
                if (parent != m_root.get() && c.object)
                    m_errors.push_back("object '" + c.name + "' of class '" + c.className
                        + "' is not a view and must stand at the top of the file");
                continue;
            }
            view->setHidden(c.widget->property("hidden").toBool());
            view->setFrame(fromQRect(c.widget->geometry()));
            if (parent == m_root.get()) {
                c.widget->setParent(nullptr);
                c.widget->hide();
            } else if (auto found = viewOfWidget.find(parent); found != viewOfWidget.end()) {
                c.owned.release(); // `view` is the same object, taken over by its superview
                found->second->addSubview(std::unique_ptr<View>(view));
            } else {
                m_errors.push_back("view '" + c.name + "' lies inside something that is not a view");
                c.widget->setParent(nullptr);
            }
        }
    }

    // The file holds what stands at its top; from here on, whatever goes wrong, everything created
    // is destroyed with the file.
    void handOverTopLevelObjects()
    {
        for (Created& c : m_created) {
            if (!c.object)
                continue;
            // A view reaches the screen's services, never the application; what is not a view
            // belongs to the application.
            if (auto* view = dynamic_cast<View*>(c.object))
                view->backing().setOwnServices(&m_application.screen());
            else
                c.object->setApplication(&m_application);
            m_result->m_named[c.name] = c.object;
            if (!c.owned)
                continue;
            if (auto* view = dynamic_cast<View*>(c.object))
                view->setHolder(m_result.get());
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
        for (const auto& [outletName, targetName] :
            parsePairs(stringProperty(c.widget, "outlets"), malformed)) {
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
        m_result->m_missing.push_back({&object, "interface file '" + m_file + "': " + what});
    }

    // The target and action of a control. A control without them sends nothing: a button so left
    // is noted (a slider or a field may be there only to be read, the graph to be looked at).
    void connectAction(const Created& c)
    {
        const std::string actionName = stringProperty(c.widget, "action");
        const std::string targetName = stringProperty(c.widget, "target");
        auto* control = dynamic_cast<Control*>(c.object);
        if (actionName.empty() && targetName.empty()) {
            if (dynamic_cast<Button*>(control))
                noteMissing(*control, "button " + shownName(c) + " has no action");
            return;
        }
        Object* target = resolve(targetName);
        if (!control)
            m_errors.push_back(shownName(c) + " has an action but is not a control");
        else if (actionName.empty())
            noteMissing(
                *control, "control " + shownName(c) + " has the target '" + targetName + "' but no action");
        else if (targetName.empty())
            noteMissing(*control, "the action '" + actionName + "' of " + shownName(c) + " has no target");
        else if (!target)
            m_errors.push_back("the target '" + targetName + "' of " + shownName(c) + " is not in the file");
        else {
            const ControlEvent event = dynamic_cast<Slider*>(control) ? ControlEvent::ValueChanged
                : dynamic_cast<TextField*>(control)                   ? ControlEvent::EditingChanged
                                                                      : ControlEvent::TouchUpInside;
            if (!control->addTarget(target, actionName, event))
                m_errors.push_back("the target '" + targetName + "' of " + shownName(c) + " has no action '"
                    + actionName + "'");
        }
    }

    // A text field's delegate and a table view's data source. Without a delegate, Return in the
    // field is nobody's business; without a data source, the table has no rows.
    void connectDelegates(const Created& c)
    {
        if (auto* field = dynamic_cast<TextField*>(c.object);
            field && stringProperty(c.widget, "delegate").empty())
            noteMissing(*field, "text field " + shownName(c) + " has no delegate");
        if (auto* table = dynamic_cast<TableView*>(c.object);
            table && stringProperty(c.widget, "dataSource").empty())
            noteMissing(*table, "table view " + shownName(c) + " has no data source");
        if (const std::string name = stringProperty(c.widget, "delegate"); !name.empty()) {
            auto* field = dynamic_cast<TextField*>(c.object);
            auto* delegate = dynamic_cast<TextFieldDelegate*>(resolve(name));
            if (!field || !delegate)
                m_errors.push_back(
                    "the delegate '" + name + "' of " + shownName(c) + " is not a text field delegate");
            else
                field->setDelegate(delegate);
        }
        if (const std::string name = stringProperty(c.widget, "dataSource"); !name.empty()) {
            auto* table = dynamic_cast<TableView*>(c.object);
            auto* source = dynamic_cast<TableViewDataSource*>(resolve(name));
            if (!table || !source)
                m_errors.push_back(
                    "the data source '" + name + "' of " + shownName(c) + " is not a table view data source");
            else
                table->setDataSource(source);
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
            if (c.object && !dynamic_cast<ViewController*>(c.object))
                check(*c.object, shownName(c));
    }

    void failOnErrors() const
    {
        if (m_errors.empty())
            return;
        std::string message;
        for (const auto& e : m_errors)
            message += (message.empty() ? "" : "; ") + e;
        fail(message);
    }

    void wakeObjects()
    {
        for (const Created& c : m_created)
            if (c.object)
                c.object->awakeFromNib();
    }

    Application& m_application;
    const std::string& m_file;
    Object& m_owner;
    std::vector<Created> m_created;
    std::vector<std::string> m_errors;
    // Destroyed in reverse: the rest of the form first, then the file and what it holds.
    std::unique_ptr<InterfaceFile> m_result;
    std::unique_ptr<QWidget> m_root; // the form's top-level widget, which only groups the objects
};

std::unique_ptr<InterfaceFile> InterfaceFile::loadData(
    Application& application, std::string_view contents, const std::string& file, Object& owner)
{
    return Loading(application, file, owner).run(contents);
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
