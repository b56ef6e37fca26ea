// Assembling an interface file from its form's tree, without a toolkit: small classes of this
// test's own, registered by name, joined by a backend that keeps what it is asked to do. What is
// connected, what is listed as left out, and what is refused, with the messages that say so.

#include "platform/ClassRegistry.h"
#include "platform/core/FormWidget.h"
#include "platform/core/InterfaceBackend.h"
#include "platform/core/InterfaceFile.h"
#include "platform/core/ViewSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using platform::ControlEvent;
using platform::FormProperty;
using platform::FormValue;
using platform::FormWidget;
using platform::InterfaceBackend;
using platform::Object;

// How many of this test's objects exist.
int alive = 0;

// Construction and destruction move the global count, so a test can compare it before and after to
// see that nothing made by an assembly stays behind. `wakes` is counted per object, which shows an
// object woken twice as well as one never woken.
class Counted : public Object {
public:
    Counted() { ++alive; }
    ~Counted() override { --alive; }
    void awakeFromNib() override { ++wakes; }
    int wakes = 0;
};

// A view: it holds its subviews, and keeps where the file placed it.
class Panel : public Counted {
public:
    // Subviews are owned here, so destroying the view at the top destroys the whole tree below it.
    std::vector<std::unique_ptr<Object>> subviews;
    // Not owned: it points to the file that holds this view, and stays null for a view inside
    // another one.
    platform::ViewHolder* holder = nullptr;
    bool placed = false;
    std::optional<platform::ViewSettings> settings;
};

// A button: the actions it sends when pressed, and whether it had them when it woke.
class PushButton : public Panel {
public:
    // Calls the actions in the order they were added, with the button itself as the sender.
    void press()
    {
        for (const auto& action : actions)
            action(this);
    }
    void awakeFromNib() override
    {
        Panel::awakeFromNib();
        // Noted at the moment of waking, since by the time a test looks, the actions are there
        // whether they were connected before or after.
        hadActionsWhenWoken = !actions.empty();
    }
    std::vector<platform::Action> actions;
    // Starts as an event the test does not expect, so the TouchUpInside found later can only have
    // come through addTarget.
    ControlEvent event = ControlEvent::ValueChanged;
    bool hadActionsWhenWoken = false;
};

class Field : public Panel {
public:
    platform::TextFieldDelegate* delegate = nullptr;
};

// The owner: outlets to the button, the field and the panel, and the button's action.
class Controller : public Counted, public platform::TextFieldDelegate {
    // Declares bindings(), which is defined below the class and lists the outlets and actions a
    // form can name.
    PLATFORM_BINDINGS(Controller, Object)
public:
    bool textFieldShouldReturn(platform::TextField*) override { return true; }
    void pressed(Object* sender) { senders.push_back(sender); }
    // The owner outlives the files assembled in a test. Clearing its outlets before the next
    // assembly keeps it from holding pointers to destroyed objects and lets an outlet left out
    // show as unconnected.
    void disconnect() { button = nullptr, field = nullptr, panel = nullptr; }

    PushButton* button = nullptr;
    Field* field = nullptr;
    Panel* panel = nullptr;
    std::vector<Object*> senders;
};

// The table is built at the first call and shared by all controllers, which works because it holds
// member pointers and not addresses in one object. Its strings are the names used in a form, so
// "pressed:" must match the action there to the colon.
const platform::Bindings<Controller>& Controller::bindings()
{
    static const platform::Bindings<Controller> table {
        {platform::outlet("button", &Controller::button), platform::outlet("field", &Controller::field),
            platform::outlet("panel", &Controller::panel)},
        {platform::action("pressed:", &Controller::pressed)}};
    return table;
}

class Backend final : public InterfaceBackend {
public:
    // Field and PushButton are Panels too, so they must be asked for before Panel; the other way
    // round, each would be reported as a plain view and never be treated as a text field or a
    // button.
    Kind kindOf(const Object& object) const override
    {
        if (dynamic_cast<const Controller*>(&object))
            return Kind::Object;
        if (dynamic_cast<const Field*>(&object))
            return Kind::TextField;
        if (dynamic_cast<const PushButton*>(&object))
            return Kind::Button;
        if (dynamic_cast<const Panel*>(&object))
            return Kind::View;
        return Kind::Object;
    }
    // The names are kept in the order of the calls, so a test can check the order as well as which
    // widgets were reached.
    void made(Object&, const FormWidget& widget) override { madeFor.push_back(widget.name); }
    void belongToApplication(Object& object) override { belonging.push_back(&object); }
    void place(Object& view, const platform::ViewSettings&) override { panel(view).placed = true; }
    // Ownership passes from the assembly to the superview, which keeps the subviews in the order
    // they arrive.
    void addSubview(Object& superview, std::unique_ptr<Object> view) override
    {
        panel(superview).subviews.push_back(std::move(view));
    }
    // Only the address of the file is kept; the view is not handed over here.
    void holdAtTop(Object& view, platform::ViewHolder& file) override { panel(view).holder = &file; }
    void setUp(Object& view, const platform::ViewSettings& settings) override
    {
        panel(view).settings = settings;
    }
    // Answers false, with the control unchanged, when the target has no action of that name. The
    // assembly reports such a case as "has no action 'pushed:'".
    bool addTarget(Object& control, Object& target, const std::string& selector, ControlEvent event) override
    {
        platform::Action action = target.action(selector);
        if (!action)
            return false;
        // The action is moved into the button only after the check above; a control that is not a
        // PushButton would make this cast throw std::bad_cast.
        auto& button = dynamic_cast<PushButton&>(control);
        button.actions.push_back(std::move(action));
        button.event = event;
        return true;
    }
    void setDelegate(Object& textField, platform::TextFieldDelegate& delegate) override
    {
        dynamic_cast<Field&>(textField).delegate = &delegate;
    }
    void setDataSource(Object&, platform::TableViewDataSource&) override
    {
        // No form here should get this far: the one row that names a data source puts it on a text
        // field, which must be refused before the backend is asked.
        ADD_FAILURE() << "these files have no table";
    }

    std::vector<std::string> madeFor;
    std::vector<Object*> belonging;

private:
    // Every object passed as a view must be a Panel or derive from it; otherwise the cast throws
    // and the test fails instead of reading a wrong object.
    static Panel& panel(Object& view) { return dynamic_cast<Panel&>(view); }
};

// The flag is false for connections, as for the properties made by the `dynamic` helpers further
// down; geometry and enabled are given with true.
FormProperty connection(std::string name, std::string value)
{
    return {std::move(name), false, std::move(value)};
}

FormWidget widget(std::string className, std::string name, std::vector<FormProperty> properties = {},
    std::vector<FormWidget> children = {})
{
    return {std::move(className), std::move(name), std::move(properties), std::move(children)};
}

// A panel holding a button that sends pressed: to the owner and a field whose delegate is the
// owner; the owner's outlets name all three.
FormWidget wholeForm()
{
    // The tests reach into this form by position: children[0] is the panel, with the button as its
    // child 0 and the field as its child 1. The owner's entry stands beside the panel and makes no
    // object of its own. The line break in its outlets is deliberate, since blanks and newlines
    // around the entries must not matter.
    return widget("QWidget", "objects", {},
        {widget("Panel", "panel", {{"geometry", true, platform::FormRect {0, 20, 320, 460}}},
             {widget(
                  "PushButton", "button", {connection("target", "owner"), connection("action", "pressed:")}),
                 widget("Field", "field", {connection("delegate", "owner")})}),
            widget(
                "FileOwner", "owner", {connection("outlets", "button=button; field=field;\npanel=panel")})});
}

class InterfaceAssembly : public ::testing::Test {
protected:
    // These four are the only registered classes, which is what makes 'Feild' and 'Nothing'
    // unknown. "QWidget" at the root and "FileOwner" are not registered either, yet the form is
    // accepted, so neither is made through the registry.
    InterfaceAssembly()
    {
        classes.add<Panel>("Panel");
        classes.add<PushButton>("PushButton");
        classes.add<Field>("Field");
        classes.add<Controller>("Controller");
    }

    std::unique_ptr<platform::InterfaceFile> assemble(
        const FormWidget& form, const std::string& name = "test.ui")
    {
        // The owner and the backend are the fixture's, shared by every file a test assembles, so
        // what the backend records adds up over several calls.
        return platform::InterfaceFile::assemble(form, name, owner, classes, backend);
    }

    // Replaces (or adds, or with an empty value takes out) the connection `property` of the widget
    // `name` in `form`.
    static void setConnection(
        FormWidget& form, const std::string& name, const std::string& property, const std::string& value)
    {
        // The search calls itself, which a lambda held in an `auto` variable could not do by its
        // own name, hence std::function. It goes depth first and answers the first widget of that
        // name, by its address in `form`, so the change below is made in the caller's form.
        std::function<FormWidget*(FormWidget&)> find = [&](FormWidget& w) -> FormWidget* {
            if (w.name == name)
                return &w;
            for (FormWidget& child : w.children)
                if (FormWidget* found = find(child))
                    return found;
            return nullptr;
        };
        FormWidget* found = find(form);
        // A failure here leaves only this helper; the calling test goes on with its form
        // unchanged.
        ASSERT_NE(found, nullptr) << name;
        // Every property of that name goes before the new one is added, so replacing never leaves
        // two. The new one stands at the end of the list.
        std::erase_if(found->properties, [&](const FormProperty& p) { return p.name == property; });
        if (!value.empty())
            found->properties.push_back(connection(property, value));
    }

    platform::ClassRegistry classes = platform::ClassRegistry::empty();
    Backend backend;
    Controller owner;
};

TEST_F(InterfaceAssembly, ConnectsOutletsActionsAndTheDelegateAndBuildsTheHierarchy)
{
    // The fixture's owner is a Counted object too, so the count is compared with its value at the
    // start and not with zero.
    const int before = alive;
    {
        // The file lives only inside this block, so that its destruction can be checked after it.
        const auto file = assemble(wholeForm());

        auto* panel = dynamic_cast<Panel*>(file->object("panel"));
        auto* button = dynamic_cast<PushButton*>(file->object("button"));
        auto* field = dynamic_cast<Field*>(file->object("field"));
        // Checked fatally, since all three are dereferenced from here on.
        ASSERT_TRUE(panel && button && field);
        EXPECT_EQ(file->object("owner"), nullptr) << "the owner is no object of the file";
        EXPECT_EQ(owner.panel, panel);
        EXPECT_EQ(owner.button, button);
        EXPECT_EQ(owner.field, field);
        EXPECT_EQ(field->delegate, &owner);
        EXPECT_EQ(button->event, ControlEvent::TouchUpInside);
        button->press();
        EXPECT_EQ(owner.senders, std::vector<Object*>({button})) << "the action, with its sender";

        ASSERT_EQ(panel->subviews.size(), 2u);
        EXPECT_EQ(panel->subviews[0].get(), button) << "in the form's order";
        EXPECT_EQ(panel->subviews[1].get(), field);
        EXPECT_EQ(panel->holder, file.get()) << "the file holds the view at its top";
        EXPECT_EQ(button->holder, nullptr);
        EXPECT_TRUE(panel->placed && button->placed && field->placed);
        ASSERT_TRUE(panel->settings.has_value());
        EXPECT_EQ(panel->settings->frame, platform::Rect(0.0f, 20.0f, 320.0f, 460.0f));
        // A parent comes before its children, and siblings come in the form's order. The owner's
        // entry is not reported.
        EXPECT_EQ(backend.madeFor, std::vector<std::string>({"panel", "button", "field"}));
        EXPECT_EQ(backend.belonging, std::vector<Object*>({panel, button, field}));

        // The casts give the list's elements one common type, without which the braces would not
        // deduce.
        for (const Panel* made : {panel, static_cast<Panel*>(button), static_cast<Panel*>(field)})
            EXPECT_EQ(made->wakes, 1);
        EXPECT_TRUE(button->hadActionsWhenWoken) << "woken once connected";
        EXPECT_EQ(owner.wakes, 0) << "the owner is not the file's to wake";
        EXPECT_TRUE(file->missingConnections().empty());
    }
    EXPECT_EQ(alive, before) << "the file takes what it made with it";
}

TEST_F(InterfaceAssembly, ListsEachConnectionLeftOutAndGoesOn)
{
    // One connection left out of the whole form: how to leave it out, the object the note must
    // point to, and the words after the file's name.
    struct Gap {
        const char* name;
        std::function<void(FormWidget&)> leaveOut;
        const char* lacking; // the object the gap is noted on ("owner" for the owner)
        std::string said;
    };
    const std::vector<Gap> gaps = {
        {"an outlet of the owner",
            [](FormWidget& f) { setConnection(f, "owner", "outlets", "button=button; field=field"); },
            "owner", "outlet 'panel' of the owner is not connected"},
        {"a button without target and action",
            [](FormWidget& f) {
                // Both are taken out, and the table expects a single note for the pair; removing
                // only one of them is told apart in the two rows that follow.
                setConnection(f, "button", "target", "");
                setConnection(f, "button", "action", "");
            },
            "button", "button 'button' has no action"},
        {"a button's action without target", [](FormWidget& f) { setConnection(f, "button", "target", ""); },
            "button", "the action 'pressed:' of 'button' has no target"},
        {"a button's target without action", [](FormWidget& f) { setConnection(f, "button", "action", ""); },
            "button", "control 'button' has the target 'owner' but no action"},
        {"a field without delegate", [](FormWidget& f) { setConnection(f, "field", "delegate", ""); },
            "field", "text field 'field' has no delegate"},
    };
    for (const Gap& gap : gaps) {
        SCOPED_TRACE(gap.name);
        FormWidget form = wholeForm();
        gap.leaveOut(form);
        // Without this, outlets set in the round before would still be set and could hide the gap.
        owner.disconnect();

        const auto file = assemble(form, "gaps.ui");

        // Exactly one, so a gap must not bring further notes with it; the check is fatal because
        // the entry is read next.
        ASSERT_EQ(file->missingConnections().size(), 1u);
        const auto& missing = file->missingConnections()[0];
        EXPECT_EQ(missing.message, "interface file 'gaps.ui': " + gap.said);
        // The owner has to be picked out by hand, since file->object("owner") is null.
        const Object* lacking = std::string(gap.lacking) == "owner" ? &owner : file->object(gap.lacking);
        EXPECT_EQ(missing.object, lacking);
    }
}

TEST_F(InterfaceAssembly, RefusesWrongConnectionsNamingEachAndLetsGoOfWhatItMade)
{
    // One way to spoil the whole form, and the full text of the refusal after the file's name.
    // Where one mistake leads to two faults, the text has both, joined by "; ": with the class
    // 'Feild' no field is made, so the outlet naming it finds nothing either.
    struct Wrong {
        const char* name;
        std::function<void(FormWidget&)> spoil;
        std::string said;
    };
    const std::vector<Wrong> wrongs = {
        {"an outlet to an object the file lacks",
            [](FormWidget& f) {
                // The outlet's name is right and the object's is misspelt; the next two rows turn
                // this round, with an outlet the owner lacks and an object of a class the outlet
                // cannot hold.
                setConnection(f, "owner", "outlets", "button=buton; field=field; panel=panel");
            },
            "outlet 'button' of the owner names 'buton', which the file does not have"},
        {"an outlet the owner lacks",
            [](FormWidget& f) {
                setConnection(f, "owner", "outlets", "button=button; field=field; panel=panel; knob=button");
            },
            "outlet 'knob' of the owner does not exist or cannot hold 'button'"},
        {"an outlet to an object of the wrong class",
            [](FormWidget& f) {
                setConnection(f, "owner", "outlets", "button=field; field=field; panel=panel");
            },
            "outlet 'button' of the owner does not exist or cannot hold 'field'"},
        {"a malformed outlet entry",
            [](FormWidget& f) { setConnection(f, "owner", "outlets", "button=button; field; panel=panel"); },
            "outlets of the owner has the malformed entry 'field'"},
        {"an action the target lacks", [](FormWidget& f) { setConnection(f, "button", "action", "pushed:"); },
            "the target 'owner' of 'button' has no action 'pushed:'"},
        {"a target not in the file", [](FormWidget& f) { setConnection(f, "button", "target", "nobody"); },
            "the target 'nobody' of 'button' is not in the file"},
        {"an action on what is no control",
            [](FormWidget& f) {
                // Target and action are both given, so the only thing wrong is that a Panel cannot
                // send actions.
                setConnection(f, "panel", "target", "owner");
                setConnection(f, "panel", "action", "pressed:");
            },
            "'panel' has an action but is not a control"},
        {"a delegate that is none", [](FormWidget& f) { setConnection(f, "field", "delegate", "button"); },
            "the delegate 'button' of 'field' is not a text field delegate"},
        {"a data source on what is no table",
            [](FormWidget& f) { setConnection(f, "field", "dataSource", "owner"); },
            "the data source 'owner' of 'field' is not a table view data source"},
        {"an unknown class", [](FormWidget& f) { f.children[0].children[1].className = "Feild"; },
            "object 'field' is of the unknown class 'Feild'; outlet 'field' of the owner names 'field', "
            "which "
            "the file does not have"},
        {"an object that is no view inside a view",
            [](FormWidget& f) { f.children[0].children.push_back(widget("Controller", "inner")); },
            "object 'inner' of class 'Controller' is not a view and must stand at the top of the file"},
        {"a view inside an object of unknown class",
            [](FormWidget& f) {
                // The box is added beside the panel, so the panel's own connections stay whole and
                // the message holds only the two faults of the box and the view in it.
                f.children.push_back(widget("Nothing", "box", {}, {widget("Panel", "lost")}));
            },
            "object 'box' is of the unknown class 'Nothing'; view 'lost' lies inside something that is not a "
            "view"},
    };
    for (const Wrong& wrong : wrongs) {
        SCOPED_TRACE(wrong.name);
        FormWidget form = wholeForm();
        wrong.spoil(form);
        owner.disconnect();
        // Taken anew for each row, before anything is made, so each refusal has to clean up after
        // itself.
        const int before = alive;
        try {
            assemble(form, "wrong.ui");
            // Reached only if nothing was thrown. An exception of another type is not caught here
            // and fails the test as well.
            ADD_FAILURE() << "accepted";
        } catch (const platform::InterfaceError& e) {
            // The whole message is compared, so an extra fault or another order of the faults
            // fails too.
            EXPECT_EQ(std::string(e.what()), "interface file 'wrong.ui': " + wrong.said);
        }
        EXPECT_EQ(alive, before) << "everything made is let go";
    }
}

// A view's value the program cannot work with stops the loading before any view is given its
// settings or joined, and everything made is let go; the message names each such value.
TEST_F(InterfaceAssembly, RefusesValuesNoViewCanWorkWithBeforeJoiningAnything)
{
    FormWidget form = wholeForm();
    // Replaces all of the panel's properties: a width of 0 is under the smallest allowed, 1, while
    // the height of 460 is in range.
    form.children[0].properties = {{"geometry", true, platform::FormRect {0, 20, 0, 460}}};
    // Only y is out of range here, but the expected message gives both coordinates.
    form.children[0].children[1].properties.push_back(
        {"geometry", true, platform::FormRect {0, 12000, 10, 10}});
    // This connection is wrong as well, yet the expected message does not mention it, which shows
    // that the views' values are checked, and the loading stopped, before connections are looked
    // at.
    setConnection(form, "button", "target", "nobody");
    const int before = alive;
    try {
        assemble(form, "values.ui");
        ADD_FAILURE() << "accepted";
    } catch (const platform::InterfaceError& e) {
        EXPECT_EQ(std::string(e.what()),
            "interface file 'values.ui': view 'panel' has the size 0 × 460; a view's width and height are "
            "from 1 "
            "to 10000 points; view 'field' lies at 0, 12000; a view's x and y are from -10000 to 10000 "
            "points");
    }
    EXPECT_EQ(alive, before) << "everything made is let go";
    // The panel and the field were made as objects, but their faults kept them from reaching the
    // backend.
    EXPECT_EQ(backend.madeFor, std::vector<std::string> {"button"})
        << "only the button, whose values are sound, was given its form";
    EXPECT_TRUE(backend.belonging.empty()) << "nothing was joined";
}

// What of a view's values no view can work with: each a row of the form's properties and the
// faults said, for a plain view and for a slider.
TEST(ViewSettings, FaultsNameTheViewAndTheValue)
{
    using platform::FormRect;
    using platform::ViewSettings;
    // Makes a property with the flag false, the way the sliders' values are given here; geometry
    // is written out with true.
    const auto dynamic = [](std::string name, FormValue value) {
        return FormProperty {std::move(name), false, std::move(value)};
    };
    const auto range = [&](FormValue minimum, FormValue maximum) {
        return std::vector<FormProperty> {
            dynamic("minimumValue", std::move(minimum)), dynamic("maximumValue", std::move(maximum))};
    };
    const std::string sizes = "; a view's width and height are from 1 to 10000 points";
    // Begins with the closing quote of the value, so a row writes "the minimumValue '1e" and adds
    // this.
    const std::string notANumber = "' of slider 's' is not a number";
    // A bound not given takes its default, 0 for the minimum and 1 for the maximum: a lone minimum
    // of -1 lies below 1 and passes, while a lone maximum of 0 does not lie above 0 and fails.
    // Text may have blanks around it and a bare point on either side of the digits, so " +.5 " and
    // "5." read as 0.5 and 5. A finite number can still be too large: -1e39 fits a double but not
    // a float, which ends near 3.4e38.
    const struct {
        const char* name;
        std::vector<FormProperty> properties;
        bool slider;
        // Faults are expected in a fixed order: size before position, minimum before maximum.
        std::vector<std::string> said;
    } rows[] = {
        {"nothing given", {}, true, {}},
        {"the smallest and the largest frame", {{"geometry", true, FormRect {-10000, 10000, 1, 10000}}},
            false, {}},
        {"no width", {{"geometry", true, FormRect {0, 0, 0, 10}}}, false,
            {"view 's' has the size 0 × 10" + sizes}},
        {"too high and too far", {{"geometry", true, FormRect {-10001, 0, 10, 10001}}}, false,
            {"view 's' has the size 10 × 10001" + sizes,
                "view 's' lies at -10001, 0; a view's x and y are from -10000 to 10000 points"}},
        {"a geometry that is no rectangle keeps the view's own frame",
            {{"geometry", true, std::string("0,0,0,0")}}, false, {}},
        {"a range not checked on what is no slider", range(std::string("abc"), 0), false, {}},
        {"numbers written in every way a number is", range(std::string(" +.5 "), std::string("5.")), true,
            {}},
        {"an exponent", range(std::string("-1e+3"), std::string("1E3")), true, {}},
        {"whole and real numbers", range(-3, 2.5), true, {}},
        {"the minimum only, below the maximum's default", {dynamic("minimumValue", -1)}, true, {}},
        {"the maximum only, not above the minimum's default", {dynamic("maximumValue", std::string("0"))},
            true, {"slider 's' has the minimumValue 0 (the default), not below its maximumValue 0"}},
        {"a range the wrong way round", range(2, -2), true,
            {"slider 's' has the minimumValue 2, not below its maximumValue -2"}},
        {"an exponent without digits", range(std::string("1e"), 2), true,
            {"the minimumValue '1e" + notANumber}},
        {"a point alone", range(std::string("."), 2), true, {"the minimumValue '." + notANumber}},
        {"a number with a word after it", range(0, std::string("2 volts")), true,
            {"the maximumValue '2 volts" + notANumber}},
        {"NaN as a text and as a real number", range(std::string("nan"), std::nan("")), true,
            {"the minimumValue 'nan" + notANumber, "the maximumValue 'nan" + notANumber}},
        {"a rectangle and a colour", range(FormRect {}, platform::FormColor {}), true,
            {"the minimumValue '" + notANumber, "the maximumValue '#000000" + notANumber}},
        {"past a float's range", range(std::string("-1e39"), 1e300), true,
            {"the minimumValue '-1e39' of slider 's' is too large",
                "the maximumValue '1e+300' of slider 's' is too large"}},
        {"a start that is no number", {dynamic("initialValue", std::string("one"))}, true,
            {"the initialValue 'one" + notANumber}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The widget's class is "Slider" in every row, so it is the flag and not the class name
        // that decides whether the range is checked.
        EXPECT_EQ(ViewSettings::faults(widget("Slider", "s", row.properties), row.slider), row.said);
    }
}

// What a view's settings make of the values a form may give, whatever their kind.
TEST(ViewSettings, ReadFromTheFormsValuesAsAWidgetPropertyReadsThem)
{
    using platform::FormColor;
    using platform::ViewSettings;
    // The second argument says whether a view further out is disabled, which the form's own
    // properties cannot tell.
    const auto of = [](std::vector<FormProperty> properties, bool insideDisabled = false) {
        return ViewSettings::of(widget("View", "v", std::move(properties)), insideDisabled);
    };
    const auto dynamic = [](std::string name, FormValue value) {
        return FormProperty {std::move(name), false, std::move(value)};
    };

    const ViewSettings plain = of({});
    EXPECT_FALSE(plain.hidden);
    EXPECT_FALSE(plain.frame.has_value()) << "the view keeps the frame it was made with";
    EXPECT_FALSE(
        plain.backgroundColor || plain.addedTraits || plain.accessibilityLabel || plain.initialValue);
    EXPECT_TRUE(plain.enabled);
    EXPECT_EQ(plain.minimumValue, 0.0f);
    EXPECT_EQ(plain.maximumValue, 1.0f);

    // A text is false when it is empty, "0" or "false" in any case; other text is true, even "no".
    // Numbers are true unless zero, and a rectangle or a colour, which has no truth value, counts
    // as false.
    const struct {
        FormValue value;
        bool hidden;
    } truths[] = {{true, true}, {false, false}, {std::string("true"), true}, {std::string("False"), false},
        {std::string("0"), false}, {std::string(""), false}, {std::string("no"), true}, {0, false}, {2, true},
        {0.5, true}, {platform::FormRect {1, 2, 3, 4}, false}, {FormColor {}, false}};
    for (const auto& [value, hidden] : truths)
        EXPECT_EQ(of({dynamic("hidden", value)}).hidden, hidden) << platform::formText(value);

    // Reading does not refuse what the fault check would name: the width of -5 becomes 0 here, and
    // x, y and the height are kept.
    EXPECT_EQ(of({{"geometry", true, platform::FormRect {10, 20, -5, 40}}}).frame,
        platform::Rect(10.0f, 20.0f, 0.0f, 40.0f))
        << "no size below nothing";
    // Text in the right shape is still not a rectangle, so it counts as no geometry given.
    EXPECT_FALSE(of({{"geometry", true, std::string("0,0,10,10")}}).frame.has_value());

    // Each channel is divided by 255: 255 gives 1, 51 gives 0.2 and 128 gives about 0.502.
    const auto background = of({dynamic("backgroundColor", FormColor {255, 0, 51, 128})}).backgroundColor;
    ASSERT_TRUE(background.has_value());
    EXPECT_EQ(*background, (platform::Color {1.0f, 0.0f, 0.2f, static_cast<float>(128.0 / 255.0)}));

    // The two blanks in a row must not produce an empty word that upsets the reading.
    EXPECT_EQ(of({dynamic("accessibilityTraits", std::string("header  status"))}).addedTraits,
        platform::AccessibilityTraitHeader | platform::AccessibilityTraitStatus);
    // The tab does not separate, so "header\tstatus" is one unknown word, and "button" is a word
    // but no trait; nothing is added.
    EXPECT_EQ(of({dynamic("accessibilityTraits", std::string("header\tstatus button"))}).addedTraits,
        platform::AccessibilityTraitNone)
        << "words are separated by blanks, and only these two are traits";

    // initialValue is given twice on purpose. The later "1e0x" replaces 0.25 and reads as 1e0,
    // that is 1, with the x dropped. This is laxer than the fault check, which refuses a text such
    // as "2 volts".
    const ViewSettings slider = of({dynamic("minimumValue", std::string("-2.5")), dynamic("maximumValue", 3),
        dynamic("initialValue", 0.25), dynamic("initialValue", std::string("1e0x"))});
    EXPECT_EQ(slider.minimumValue, -2.5f);
    EXPECT_EQ(slider.maximumValue, 3.0f);
    EXPECT_EQ(slider.initialValue, 1.0f) << "the last value given wins; a text's leading number";

    EXPECT_FALSE(of({{"enabled", true, false}}).enabled);
    // Nothing in the form disables this view; the argument alone does.
    EXPECT_FALSE(of({}, true).enabled) << "inside a disabled view";
    // A rectangle is false for `hidden` above, but here it leaves the default of true in place.
    EXPECT_TRUE(of({{"enabled", true, platform::FormRect {}}}).enabled) << "a value no switch can take";
    EXPECT_EQ(of({dynamic("title", 1.5)}).title, "1.5");
    // A colour turned into text has its alpha first: 16, 1, 2 and 255 are written as 10, 01, 02
    // and ff.
    EXPECT_EQ(of({dynamic("accessibilityLabel", FormColor {1, 2, 255, 16})}).accessibilityLabel, "#100102ff");
}

} // namespace
