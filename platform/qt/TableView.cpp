#include "platform/TableView.h"

#include "platform/core/Contrast.h"
#include "platform/core/Dispatch.h"
#include "platform/core/ScreenSize.h"
#include "platform/core/TableBacking.h"
#include "platform/qt/Accessibility.h"
#include "platform/qt/Accessible_p.h"
#include "platform/qt/FocusRing_p.h"
#include "platform/qt/KeyEvents_p.h"
#include "platform/qt/Screen_p.h"
#include "platform/qt/WidgetBacking_p.h"

#include <QAbstractScrollArea>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <optional>

namespace platform {

// ---- cell ----

TableViewCell::TableViewCell(TableViewCellStyle style, const char* reuseIdentifier)
    : TableViewCell(makeViewBacking(*this), style, reuseIdentifier)
{
}

// ---- the scrolling widget ----

// The line between two rows.
constexpr QColor separatorColor {224, 224, 224};

class TableWidget : public QAbstractScrollArea, public BackedWidget, public MarksItsOwnFocus {
public:
    explicit TableWidget(TableView& table)
        : m_table(table)
    {
        setFrameShape(QFrame::NoFrame);
        setFocusPolicy(Qt::StrongFocus);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        viewport()->setAutoFillBackground(true);
        QPalette palette = viewport()->palette();
        palette.setColor(QPalette::Window, Qt::white);
        viewport()->setPalette(palette);
        connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
            if (!m_settingScrollBar)
                m_table.setContentOffset(static_cast<float>(value));
        });
        m_lines = new SeparatorLines(*this);
        m_ring = new FocusRing(viewport());
        m_ring->hide();
    }

    // The separators over the rows, and the focused row's ring over both: rows placed in the
    // viewport since go under them.
    void stackOverRows()
    {
        m_lines->raise();
        m_ring->raise();
    }

    // Shows where the focused row is while the table has the keyboard focus, once the keyboard
    // has been used.
    void placeFocusRing()
    {
        const long row = m_table.focusedRow();
        if (!hasFocus() || !window()->testAttribute(Qt::WA_KeyboardFocusChange) || row < 0
            || row >= m_table.numberOfRows()) {
            m_ring->hide();
            return;
        }
        const double zoom = zoomOf(this);
        const Rect r = m_table.rectForRow(row);
        m_ring->setGeometry(
            QRectF(0, r.minY() * zoom, viewport()->width(), r.height() * zoom).toAlignedRect());
        m_ring->show();
        m_ring->raise();
    }

    void focusVisibilityChanged() override { placeFocusRing(); }

    // The label of the focused row's cell, kept as the cell scrolls out of view.
    void cellLeavesView(long row, const TableViewCell& cell)
    {
        if (row == m_table.focusedRow()) {
            m_keptRow = row;
            m_keptLabel = cell.accessibilityLabel();
        }
    }
    void forgetKeptLabel() { m_keptRow = -1; }
    std::string rowLabel(long row) const
    {
        if (const TableViewCell* cell = m_table.cellForRowAtIndexPath({0, row}))
            return cell->accessibilityLabel();
        return row == m_keptRow && row == m_table.focusedRow() ? m_keptLabel : std::string();
    }

    void showScrollPosition(float offset, float maximum)
    {
        m_settingScrollBar = true;
        QScrollBar* bar = verticalScrollBar();
        bar->setRange(0, static_cast<int>(std::ceil(maximum)));
        bar->setPageStep(std::max(1, static_cast<int>(viewport()->height() / zoomOf(this))));
        bar->setSingleStep(static_cast<int>(m_table.rowHeight()));
        bar->setValue(static_cast<int>(std::lround(offset)));
        m_settingScrollBar = false;
    }

    // A key moved the focused row.
    void focusRow(long row)
    {
        placeFocusRing();
        if (hasFocus())
            focusAccessibleChild(this, static_cast<int>(row));
    }

    // The rows' own part of the list, in points.
    float visibleWidth() const { return static_cast<float>(viewport()->width() / zoomOf(viewport())); }
    float visibleHeight() const { return static_cast<float>(viewport()->height() / zoomOf(this)); }

protected:
    void scrollContentsBy(int, int) override { }

    void focusInEvent(QFocusEvent* event) override
    {
        QAbstractScrollArea::focusInEvent(event);
        if (m_table.numberOfRows() <= 0)
            return;
        if (m_table.focusedRow() < 0)
            m_table.setFocusedRow(m_table.rowTakingFocus());
        placeFocusRing();
        focusAccessibleChild(this, static_cast<int>(m_table.focusedRow()), true);
    }

    void focusOutEvent(QFocusEvent* event) override
    {
        QAbstractScrollArea::focusOutEvent(event);
        placeFocusRing();
    }

    void showEvent(QShowEvent* event) override
    {
        QAbstractScrollArea::showEvent(event);
        if (!m_table.m_rowCountKnown)
            m_table.layoutRows();
    }

    void resizeEvent(QResizeEvent* event) override
    {
        QAbstractScrollArea::resizeEvent(event);
        m_lines->setGeometry(viewport()->rect());
        // The rows are as wide as the list's inside, which the zoom changes.
        if (m_table.m_rowCountKnown && event->size().width() != event->oldSize().width())
            m_table.layoutRows();
        else
            m_table.updateScrollRange();
    }

    void wheelEvent(QWheelEvent* event) override
    {
        float delta = 0.0f;
        if (!event->pixelDelta().isNull())
            delta = static_cast<float>(event->pixelDelta().y() / zoomOf(this));
        else
            delta = static_cast<float>(event->angleDelta().y()) / 120.0f * m_table.rowHeight() * 3.0f;
        m_table.setContentOffset(m_table.contentOffset() - delta);
        event->accept();
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        if (m_table.keyPressed(keyEventOf(*event)))
            event->accept();
        else
            QAbstractScrollArea::keyPressEvent(event);
    }

    bool viewportEvent(QEvent* event) override
    {
        // Dragging the list moves it with the pointer.
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* e = static_cast<QMouseEvent*>(event);
            if (e->button() == Qt::LeftButton) {
                m_dragging = true;
                m_dragStartY = static_cast<float>(e->position().y() / zoomOf(this));
                m_dragStartOffset = m_table.contentOffset();
                setFocus(Qt::MouseFocusReason);
                return true;
            }
            break;
        }
        case QEvent::MouseMove:
            if (m_dragging) {
                auto* e = static_cast<QMouseEvent*>(event);
                m_table.setContentOffset(m_dragStartOffset
                    - (static_cast<float>(e->position().y() / zoomOf(this)) - m_dragStartY));
                return true;
            }
            break;
        case QEvent::MouseButtonRelease:
            m_dragging = false;
            break;
        default:
            break;
        }
        return QAbstractScrollArea::viewportEvent(event);
    }

private:
    // A plain list's separator line under each row in view, along the row's own last pixels
    // (a point's worth at the zoom, at least one), wherever the zoom places the row.
    class SeparatorLines : public QWidget {
    public:
        explicit SeparatorLines(TableWidget& list)
            : QWidget(list.viewport())
            , m_list(list)
        {
            setAttribute(Qt::WA_TransparentForMouseEvents);
            setFocusPolicy(Qt::NoFocus);
        }

    protected:
        void paintEvent(QPaintEvent*) override
        {
            QPainter p(this);
            const int thickness = std::max(1, static_cast<int>(std::lround(zoomOf(this))));
            for (const auto& [row, cell] : m_list.m_table.m_cells) {
                const QRect place = widgetOf(*cell)->geometry();
                if (!place.isEmpty())
                    p.fillRect(QRect(0, place.bottom() + 1 - thickness, width(), thickness), separatorColor);
            }
        }

    private:
        TableWidget& m_list;
    };

    class FocusRing : public QWidget {
    public:
        explicit FocusRing(QWidget* parent)
            : QWidget(parent)
        {
            setAttribute(Qt::WA_TransparentForMouseEvents);
            setFocusPolicy(Qt::NoFocus);
        }

    protected:
        void paintEvent(QPaintEvent*) override
        {
            QPainter p(this);
            const Color row = fromQColor(parentWidget()->palette().color(QPalette::Window));
            const QColor color = toQColor(focusMarkColor(
                fromQColor(palette().color(QPalette::Highlight)), {row, fromQColor(separatorColor)}));
            // The band is the row's own outer edge. Unlike the other rings, the row's has
            // bevelled corners: a pixel or so at some of its corners is left out.
            paintFocusRing(p, QRectF(rect()), color, zoomOf(this), Qt::BevelJoin);
        }
    };

    TableView& m_table;
    SeparatorLines* m_lines = nullptr;
    FocusRing* m_ring = nullptr;
    long m_keptRow = -1;
    std::string m_keptLabel;
    bool m_settingScrollBar = false;
    bool m_dragging = false;
    float m_dragStartY = 0.0f;
    float m_dragStartOffset = 0.0f;
};

// The list's widget shows the rows in view, and only those.
class TableWidgetBacking final : public WidgetBacking, public TableBacking {
public:
    TableWidgetBacking(TableView& table, TableWidget* widget)
        : WidgetBacking(table, widget)
        , m_widget(widget)
        , m_table(table)
    {
    }
    TableWidget* table() const { return m_widget; }

    bool holdsEveryRow() const override { return false; }
    float rowWidth() const override
    {
        return m_widget->viewport()->width() > 0 ? m_widget->visibleWidth() : m_table.frame().width();
    }
    float visibleHeight() const override { return m_widget->visibleHeight(); }

    // A reader sees the list's rows, all of them, whether or not in view; the cells that come and
    // go as it scrolls, and their labels, are the list's own business. Told of each (a wheel's
    // notch makes and drops a few, each with its labels), a reader falls behind, and the keys
    // that it is asked to look at meanwhile time out.
    void rowsChanging() override { m_quiet.emplace(); }
    void rowsChanged() override { m_quiet.reset(); }
    void cellLeavesView(long row, TableViewCell& cell) override { m_widget->cellLeavesView(row, cell); }
    void placeCell(long, TableViewCell& cell, TableViewCell*) override
    {
        widgetBacking(cell).attachToParent(m_widget->viewport());
    }
    void rowsLaidOut(bool placedRows) override
    {
        if (placedRows)
            m_widget->stackOverRows();
        m_widget->placeFocusRing();
        m_widget->viewport()->update();
    }
    void forgetRows() override { m_widget->forgetKeptLabel(); }

    void showScrollPosition(float offset, float maximum) override
    {
        m_widget->showScrollPosition(offset, maximum);
    }
    void showFocusedRow() override { m_widget->placeFocusRing(); }
    // The list as a whole takes the keyboard focus; its focused row is where the keys are.
    bool rowHasFocus(long row) const override { return row == m_table.focusedRow(); }
    void focusRow(long row) override { m_widget->focusRow(row); }

private:
    TableWidget* m_widget;
    TableView& m_table;
    std::optional<QuietAccessibility> m_quiet;
};

namespace {

TableWidget* tableWidget(const TableView& view)
{
    return static_cast<TableWidgetBacking&>(view.backing()).table();
}

} // namespace

std::string accessible::rowLabel(const TableView& table, long row)
{
    return tableWidget(table)->rowLabel(row);
}

// ---- table view ----

TableView::TableView()
    : TableView(std::make_unique<TableWidgetBacking>(*this, new TableWidget(*this)))
{
}

} // namespace platform
