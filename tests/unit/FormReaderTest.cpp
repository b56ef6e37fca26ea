// Reading Designer forms: the tree and values our interface files use, the properties set on real
// widgets, and contents that are no such form.

#include "platform/qt/FormReader_p.h"

#include <QLabel>
#include <QRect>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

using platform::FormColor;
using platform::FormEnumeration;
using platform::FormRect;
using platform::FormValue;

// The tests below reach into this tree by position, such as top.children[0].properties[1], so a
// widget or property added here shifts their indices. The two properties marked stdset="0" are
// read as not declared.
const char* const form = R"(<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0">
 <class>Sample</class>
 <widget class="QWidget" name="objects">
  <widget class="View" name="outer">
   <property name="geometry"><rect><x>0</x><y>20</y><width>320</width><height>460</height></rect></property>
   <property name="backgroundColor" stdset="0"><color alpha="128"><red>236</red><green>240</green><blue>245</blue></color></property>
   <widget class="Label" name="inner">
    <property name="text"><string notr="true">C ÷ x &amp; more</string></property>
    <property name="alignment"><set>Qt::AlignRight|Qt::AlignVCenter</set></property>
    <property name="closesScreen" stdset="0"><bool>true</bool></property>
    <property name="pixmap"><pixmap>skipped.png</pixmap></property>
   </widget>
  </widget>
  <widget class="FileOwner" name="owner"/>
 </widget>
 <customwidgets><customwidget><class>View</class><extends>QWidget</extends></customwidget></customwidgets>
</ui>
)";

TEST(FormReader, ReadsTheWidgetTreeAndItsValuesInDocumentOrder)
{
    // Each size is asserted before its elements are indexed, so a short result ends the test there
    // rather than reading past the end of a vector.
    const platform::FormWidget top = platform::readForm(form);
    EXPECT_EQ(top.name, "objects");
    ASSERT_EQ(top.children.size(), 2u);
    const platform::FormWidget& outer = top.children[0];
    EXPECT_EQ(outer.className, "View");
    EXPECT_EQ(top.children[1].name, "owner");
    ASSERT_EQ(outer.properties.size(), 2u);
    EXPECT_EQ(outer.properties[0].value, FormValue(FormRect {0, 20, 320, 460}));
    EXPECT_TRUE(outer.properties[0].declared);
    EXPECT_FALSE(outer.properties[1].declared);
    // The four numbers stand in the order red, green, blue, alpha, although the form gives
    // alpha="128" as an attribute ahead of the three channels.
    EXPECT_EQ(outer.properties[1].value, FormValue(FormColor {236, 240, 245, 128}));

    ASSERT_EQ(outer.children.size(), 1u);
    const platform::FormWidget& inner = outer.children[0];
    ASSERT_EQ(inner.properties.size(), 3u) << "the picture, a kind not read, is passed over";
    EXPECT_EQ(inner.properties[0].value, FormValue(std::string("C ÷ x & more")));
    // Reading keeps the joined keys as one piece of text. They become Qt flags only when
    // applyFormProperties sets them on a widget, which the next test checks.
    EXPECT_EQ(inner.properties[1].value, FormValue(FormEnumeration {"Qt::AlignRight|Qt::AlignVCenter"}));
    EXPECT_EQ(inner.properties[2].value, FormValue(true));
}

TEST(FormReader, SetsDeclaredPropertiesEnumerationsAndDynamicPropertiesOnAWidget)
{
    const platform::FormWidget top = platform::readForm(form);
    QLabel label;
    // A copy, because top is const and the lines below append to the list. The label thus gets the
    // three properties read from the form first and then the three added here.
    auto properties = top.children[0].children[0].properties;
    properties.push_back({"geometry", true, FormRect {20, 248, 40, 31}});
    // A string where an enumeration is declared is taken for its keys too.
    properties.push_back({"focusPolicy", true, std::string("Qt::TabFocus")});
    // The key names no text format. The label must keep Qt::AutoText, a new QLabel's default, and
    // the other properties must still be set.
    properties.push_back({"textFormat", true, FormEnumeration {"Qt::NoSuchFormat"}});
    platform::applyFormProperties(label, properties);

    EXPECT_EQ(label.text(), QStringLiteral("C ÷ x & more"));
    EXPECT_EQ(label.alignment(), Qt::AlignRight | Qt::AlignVCenter);
    EXPECT_EQ(label.geometry(), QRect(20, 248, 40, 31));
    EXPECT_EQ(label.focusPolicy(), Qt::TabFocus);
    EXPECT_EQ(label.textFormat(), Qt::AutoText) << "an unknown key leaves the property as it was";
    // QLabel declares no closesScreen. The form's stdset="0" makes it a dynamic property, which
    // property() reads back by name as a bool.
    EXPECT_EQ(label.property("closesScreen"), QVariant(true));
}

TEST(FormReader, ContentsThatAreNoFormAreRefusedWithTheLineAtFault)
{
    const std::pair<const char*, const char*> cases[] = {
        {"", "line 1"},
        {"<?xml version=\"1.0\"?>\n<form/>", "no <ui>"},
        {"\x89PNG\r\n", "line 1"},
        {"<ui><widget class=\"View\" name=\"v\">\n<property name=\"x\"><string>a</string></property>\n",
            "line 3"},
        {"<ui>\n<widget class=\"View\" name=\"slider\"\n</ui>", "line 3"},
        {"<ui><class>Empty</class></ui>", "no widget"},
        {"<ui><widget name=\"nameless\"/></ui>", "without a class"},
        {"<ui><widget class=\"W\"><property name=\"on\"><bool>yes</bool></property></widget></ui>",
            "true nor false"},
        {"<ui><widget class=\"W\"><property "
         "name=\"g\"><rect><x>1</x><y>2</y><width>3</width></rect></property>"
         "</widget></ui>",
            "lacks a field"},
        {"<ui><widget class=\"W\"><property "
         "name=\"g\"><rect><x>1</x><x>1</x></rect></property></widget></ui>",
            "unexpected <x>"},
        {"<ui><widget class=\"W\"><property name=\"n\"><number>1e3</number></property></widget></ui>",
            "malformed number"},
        {"<ui><widget class=\"W\"><property name=\"c\"><color><red>256</red><green>0</green><blue>0</blue>"
         "</color></property></widget></ui>",
            "outside 0 to 255"},
        {"<ui><widget class=\"W\"><property name=\"s\"><string>a<b/></string></property></widget></ui>",
            "line 1"},
    };
    for (const auto& [contents, why] : cases) {
        try {
            // Returning at all is the failure here. ADD_FAILURE doesn't end the test, so the
            // remaining cases still run. An exception not derived from std::runtime_error isn't
            // caught and fails the whole test.
            platform::readForm(contents);
            ADD_FAILURE() << "accepted: " << contents;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(why), std::string::npos) << contents << " -> " << e.what();
        }
    }
}

} // namespace
