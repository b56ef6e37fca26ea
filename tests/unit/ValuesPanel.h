#pragma once

// The values panel on the launched application: its table's cells, as shown and as the data
// source builds them, and where the panel is.

#include "AppFixture.h"
#include "TabularDataCell.h"
#include "platform/TableView.h"
#include "platform/core/ViewBacking.h"

#include <algorithm>
#include <memory>
#include <ostream>

namespace platform {
inline void PrintTo(const Rect& r, std::ostream* os)
{
    *os << "(" << r.minX() << ", " << r.minY() << ", " << r.width() << ", " << r.height() << ")";
}
} // namespace platform

class ValuesPanel : public AppFixture {
protected:
    // How long the panel takes to slide in or out, in seconds.
    static constexpr double slide = 0.5;

    void SetUp() override
    {
        AppFixture::SetUp();
        launch();
    }

    platform::Rect presentation() const { return vc->tabularDataView->backing().presentationFrame(); }

    TabularDataCell* shownCell(long row) const
    {
        return dynamic_cast<TabularDataCell*>(
            vc->tabularDataTableView->cellForRowAtIndexPath(platform::IndexPath {.section = 0, .row = row}));
    }

    std::unique_ptr<TabularDataCell> builtCell(long row) const
    {
        auto made = vc->tableViewCellForRowAtIndexPath(
            vc->tabularDataTableView, platform::IndexPath {.section = 0, .row = row});
        auto* cell = dynamic_cast<TabularDataCell*>(made.get());
        if (!cell)
            return nullptr;
        made.release();
        return std::unique_ptr<TabularDataCell>(cell);
    }

    long panelEntries() const
    {
        const auto& subviews = vc->view()->subviews();
        return std::count(subviews.begin(), subviews.end(), vc->tabularDataView);
    }
};
