#include "InterfaceFile.h"

#include "Application.h"
#include "Control.h"
#include "Strings.h"
#include "TableView.h"
#include "ViewBacking_p.h"
#include "ViewController.h"
#include "Window.h"

#include <QBuffer>
#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUiLoader>
#include <QVariant>

#include <algorithm>
#include <set>

namespace platform {

ClassRegistry::ClassRegistry()
{
    add<View>("View");
    add<Window>("Window");
    add<Label>("Label");
    add("Button", [] { return std::make_unique<Button>(ButtonType::RoundedRect); });
    add("InfoButton", [] { return std::make_unique<Button>(ButtonType::InfoLight); });
    add("InfoDarkButton", [] { return std::make_unique<Button>(ButtonType::InfoDark); });
    add<Slider>("Slider");
    add<TextField>("TextField");
    add<TableView>("TableView");
    add<NavigationBar>("NavigationBar");
}

std::unique_ptr<Object> ClassRegistry::create(const std::string& name) const
{
    const auto found = m_factories.find(name);
    if (found == m_factories.end())
        return nullptr;
    return found->second();
}

namespace {

constexpr const char* ownerName = "owner";

struct Created {
    std::string name;
    std::string className;
    Object* object; // owned until handed on
    QWidget* widget; // the view's own widget, or a placeholder
    bool isPlaceholder; // not a view: the widget only stands for the object in the form
};

class Loader : public QUiLoader {
public:
    Loader(const ClassRegistry& classes, std::vector<Created>& created, std::vector<std::string>& errors)
        : m_classes(classes)
        , m_created(created)
        , m_errors(errors)
    {
    }

    QWidget* createWidget(const QString& className, QWidget* parent, const QString& name) override
    {
        const std::string cls = className.toStdString();
        const std::string objectName = name.toStdString();
        if (!parent) {
            // The form's top-level widget: it only groups the file's objects.
            auto* root = new QWidget;
            root->setObjectName(name);
            return root;
        }
        if (cls == "FileOwner") {
            auto* placeholder = new QWidget(parent);
            placeholder->setObjectName(name);
            m_created.push_back({objectName, cls, nullptr, placeholder, true});
            return placeholder;
        }
        std::unique_ptr<Object> object = m_classes.create(cls);
        if (!object) {
            m_errors.push_back("object '" + objectName + "' is of the unknown class '" + cls + "'");
            auto* placeholder = new QWidget(parent);
            placeholder->setObjectName(name);
            return placeholder;
        }
        QWidget* widget = nullptr;
        bool placeholder = false;
        if (auto* view = dynamic_cast<View*>(object.get())) {
            widget = view->backing().widget();
            widget->setParent(parent);
        } else {
            widget = new QWidget(parent);
            placeholder = true;
        }
        widget->setObjectName(name);
        m_created.push_back({objectName, cls, object.release(), widget, placeholder});
        return widget;
    }

private:
    const ClassRegistry& m_classes;
    std::vector<Created>& m_created;
    std::vector<std::string>& m_errors;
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

std::unique_ptr<InterfaceFile> InterfaceFile::loadData(
    Application& application, std::string_view contents, const std::string& file, Object& owner)
{
    auto fail
        = [&](const std::string& why) { throw InterfaceError("interface file '" + file + "': " + why); };
    QByteArray bytes = QByteArray::fromRawData(contents.data(), static_cast<qsizetype>(contents.size()));
    QBuffer input(&bytes);
    input.open(QIODevice::ReadOnly);

    std::vector<Created> created;
    std::vector<std::string> errors;
    std::unique_ptr<InterfaceFile> result(new InterfaceFile);

    // The loader looks for Designer plugins in the library folders as it is made. Our files use
    // none, and the plugins installed bring in Qt Quick and QML (some 5 MB resident for nothing):
    // it is made with no folders to look in.
    const QStringList libraryPaths = QCoreApplication::libraryPaths();
    QCoreApplication::setLibraryPaths({});
    Loader loader(application.classes(), created, errors);
    QCoreApplication::setLibraryPaths(libraryPaths);
    loader.setWorkingDirectory(QDir(QString::fromStdString(application.resourcePath())));
    QWidget* root = loader.load(&input, nullptr);
    if (!root) {
        for (auto& c : created) {
            if (c.object) {
                if (auto* v = dynamic_cast<View*>(c.object))
                    v->backing().widget()->setParent(nullptr);
                delete c.object;
            }
        }
        const QString why = loader.errorString();
        fail(why.isEmpty() ? std::string("it is not a valid interface file") : why.toStdString());
    }
    std::unique_ptr<QWidget> rootHolder(root);

    // Rebuild the view hierarchy from the widget tree, in document (and so stacking) order.
    std::map<const QWidget*, View*> viewOfWidget;
    for (auto& c : created)
        if (auto* v = dynamic_cast<View*>(c.object))
            viewOfWidget[c.widget] = v;
    for (auto& c : created) {
        auto* view = dynamic_cast<View*>(c.object);
        QWidget* parent = c.widget->parentWidget();
        if (!view) {
            if (parent != root && c.object)
                errors.push_back("object '" + c.name + "' of class '" + c.className
                    + "' is not a view and must stand at the top of the file");
            continue;
        }
        const Rect frame = fromQRect(c.widget->geometry());
        const bool hidden = c.widget->property("hidden").toBool();
        view->setHidden(hidden);
        view->setFrame(frame);
        if (parent == root) {
            c.widget->setParent(nullptr);
            c.widget->hide();
        } else if (auto found = viewOfWidget.find(parent); found != viewOfWidget.end()) {
            found->second->addSubview(view);
        } else {
            errors.push_back("view '" + c.name + "' lies inside something that is not a view");
            c.widget->setParent(nullptr);
        }
    }
    // The file holds what stands at its top; nested views belong to their superviews. From here on,
    // whatever goes wrong, everything created is destroyed with `result`.
    for (auto& c : created) {
        auto* view = dynamic_cast<View*>(c.object);
        if (c.object && !(view && view->superview()))
            result->m_topLevel.push_back(c.object);
    }
    for (auto& c : created) {
        if (!c.object)
            continue;
        c.object->setApplication(&application);
        result->m_named[c.name] = c.object;
        if (auto* v = dynamic_cast<View*>(c.object); v && !v->superview())
            v->setOwningFile(result.get());
    }

    auto resolve = [&](const std::string& target) -> Object* {
        if (target == ownerName)
            return &owner;
        return result->object(target);
    };

    for (auto& c : created) {
        Object* object = c.isPlaceholder && !c.object ? &owner : c.object;
        const std::string shownName = c.object ? "'" + c.name + "'" : "the owner";
        if (c.object)
            if (auto* view = dynamic_cast<View*>(c.object))
                applyViewProperties(*view, c.widget);

        std::vector<std::string> malformed;
        for (const auto& [outletName, targetName] :
            parsePairs(stringProperty(c.widget, "outlets"), malformed)) {
            Object* target = resolve(targetName);
            if (!target)
                errors.push_back("outlet '" + outletName + "' of " + shownName + " names '" + targetName
                    + "', which the file does not have");
            else if (!object->setOutlet(outletName, target))
                errors.push_back("outlet '" + outletName + "' of " + shownName
                    + " does not exist or cannot hold '" + targetName + "'");
        }
        for (const auto& entry : malformed)
            errors.push_back("outlets of " + shownName + " has the malformed entry '" + entry + "'");

        const std::string actionName = stringProperty(c.widget, "action");
        const std::string targetName = stringProperty(c.widget, "target");
        if (!actionName.empty() || !targetName.empty()) {
            auto* control = dynamic_cast<Control*>(c.object);
            Object* target = resolve(targetName);
            if (!control)
                errors.push_back(shownName + " has an action but is not a control");
            else if (!target)
                errors.push_back("the target '" + targetName + "' of " + shownName + " is not in the file");
            else if (!target->respondsToAction(actionName))
                errors.push_back("the target '" + targetName + "' of " + shownName + " has no action '"
                    + actionName + "'");
            else {
                const ControlEvent event = dynamic_cast<Slider*>(control) ? ControlEvent::ValueChanged
                    : dynamic_cast<TextField*>(control)                   ? ControlEvent::EditingChanged
                                                                          : ControlEvent::TouchUpInside;
                control->addTarget(target, actionName, event);
            }
        }

        if (const std::string delegateName = stringProperty(c.widget, "delegate"); !delegateName.empty()) {
            auto* field = dynamic_cast<TextField*>(c.object);
            auto* delegate = dynamic_cast<TextFieldDelegate*>(resolve(delegateName));
            if (!field || !delegate)
                errors.push_back(
                    "the delegate '" + delegateName + "' of " + shownName + " is not a text field delegate");
            else
                field->setDelegate(delegate);
        }
        if (const std::string sourceName = stringProperty(c.widget, "dataSource"); !sourceName.empty()) {
            auto* table = dynamic_cast<TableView*>(c.object);
            auto* source = dynamic_cast<TableViewDataSource*>(resolve(sourceName));
            if (!table || !source)
                errors.push_back("the data source '" + sourceName + "' of " + shownName
                    + " is not a table view data source");
            else
                table->setDataSource(source);
        }
    }

    // Every outlet must be connected: the owner's, and those of the objects the file made
    // (a view controller's own outlets are its view file's business).
    auto checkOutlets = [&](const Object& object, const std::string& shownName) {
        for (const auto& outletName : object.unconnectedOutlets())
            errors.push_back("outlet '" + outletName + "' of " + shownName + " is not connected");
    };
    checkOutlets(owner, "the owner");
    for (auto& c : created)
        if (c.object && !dynamic_cast<ViewController*>(c.object))
            checkOutlets(*c.object, "'" + c.name + "'");

    if (!errors.empty()) {
        std::string message;
        for (const auto& e : errors)
            message += (message.empty() ? "" : "; ") + e;
        fail(message);
    }

    for (auto& c : created)
        if (c.object)
            c.object->awakeFromNib();
    return result;
}

InterfaceFile::~InterfaceFile()
{
    // Views that went into a hierarchy were given up already; the rest go in reverse order.
    for (auto it = m_topLevel.rbegin(); it != m_topLevel.rend(); ++it)
        delete *it;
}

Object* InterfaceFile::object(const std::string& name) const
{
    const auto found = m_named.find(name);
    return found == m_named.end() ? nullptr : found->second;
}

void InterfaceFile::release(Object* object) { std::erase(m_topLevel, object); }

} // namespace platform
