// Who holds a view: an interface file the views at its top, a superview its subviews. Adding a view
// by pointer asks its holder to hand it over; a view that nothing holds is not taken.

#include "AppFixture.h"

#include "platform/core/InterfaceFile.h"
#include "platform/LiveObjects.h"
#include "platform/View.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using platform::InterfaceFile;
using platform::LiveKind;
using platform::LiveObjects;
using platform::Object;
using platform::View;

// Two views at the file's top, the first with a subview.
constexpr const char* twoPanels = R"(<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0">
 <widget class="QWidget" name="objects">
  <widget class="View" name="panel">
   <property name="geometry"><rect><x>0</x><y>0</y><width>100</width><height>80</height></rect></property>
   <widget class="View" name="inside">
    <property name="geometry"><rect><x>10</x><y>10</y><width>20</width><height>20</height></rect></property>
   </widget>
  </widget>
  <widget class="View" name="spare">
   <property name="geometry"><rect><x>0</x><y>0</y><width>50</width><height>50</height></rect></property>
  </widget>
 </widget>
</ui>
)";

class ViewHolders : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        launch();
        file = InterfaceFile::loadData(*app, twoPanels, "panels.ui", owner);
        panel = dynamic_cast<View*>(file->object("panel"));
        inside = dynamic_cast<View*>(file->object("inside"));
        spare = dynamic_cast<View*>(file->object("spare"));
        ASSERT_TRUE(panel && inside && spare);
    }
    void TearDown() override
    {
        file.reset();
        AppFixture::TearDown();
    }

    Object owner;
    std::unique_ptr<InterfaceFile> file;
    View* panel = nullptr;
    View* inside = nullptr;
    View* spare = nullptr;
};

TEST_F(ViewHolders, TheFileHandsItsViewOverAndDestroysOnlyWhatItStillHolds)
{
    View first({0, 0, 320, 460});
    View second({0, 0, 320, 460});
    first.addSubview(panel);
    EXPECT_EQ(panel->superview(), &first);
    EXPECT_EQ(inside->superview(), panel);
    ASSERT_EQ(first.subviews().size(), 1u);

    // Handed on by the superview that holds it now, not by the file.
    second.addSubview(panel);
    EXPECT_EQ(panel->superview(), &second);
    EXPECT_TRUE(first.subviews().empty());
    ASSERT_EQ(second.subviews().size(), 1u);

    // The file lets go of the view it still holds and of nothing else.
    const long views = LiveObjects::count(LiveKind::View);
    file.reset();
    EXPECT_EQ(LiveObjects::count(LiveKind::View), views - 1);
    EXPECT_EQ(second.subviews().front(), panel);
    EXPECT_EQ(panel->subviews().front(), inside);
}

TEST_F(ViewHolders, AViewThatNothingHoldsIsNotTaken)
{
    View host({0, 0, 320, 460});
    View loose({0, 0, 10, 10});
    host.addSubview(&loose); // `loose` is the caller's own; taking it would destroy it twice
    EXPECT_TRUE(host.subviews().empty());
    EXPECT_EQ(loose.superview(), nullptr);

    // Nor is one taken back from its superview and kept by the caller.
    host.addSubview(spare);
    std::unique_ptr<View> kept = spare->removeFromSuperview();
    View other({0, 0, 320, 460});
    other.addSubview(spare);
    EXPECT_TRUE(other.subviews().empty());
    EXPECT_EQ(kept.get(), spare);

    // What comes as a unique_ptr is taken.
    other.addSubview(std::move(kept));
    EXPECT_EQ(spare->superview(), &other);
}

} // namespace
