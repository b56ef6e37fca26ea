#pragma once

// What shows a table's rows: the backend's side of a TableView, beside the view's own backing.
// The table keeps the rows (which are in view, which cell each has, the focused one, the offset)
// and decides what the keys do; this shows them in the backend's own way. Only the platform
// includes this.

namespace platform {

class TableViewCell;

class TableBacking {
public:
    virtual ~TableBacking() = default;

    // Whether the backend holds a cell for every row, not only for those in view: a reader of the
    // page reads its elements, so a row it is to read must be there, also out of sight. Rows in
    // view are then placed in the list's content, which the backend scrolls; otherwise each row is
    // placed at its place in view.
    virtual bool holdsEveryRow() const = 0;
    // How wide the rows are, and how tall the part of the list that shows them, in points.
    virtual float rowWidth() const = 0;
    virtual float visibleHeight() const = 0;

    // Around the cells' coming and going in a layout.
    virtual void rowsChanging() { }
    virtual void rowsChanged() { }
    // `cell`, of `row`, is about to be dropped.
    virtual void cellLeavesView(long /*row*/, TableViewCell& /*cell*/) { }
    // `cell`, just made for `row`, goes into the list, before `next`'s cell (nullptr: at the end).
    virtual void placeCell(long row, TableViewCell& cell, TableViewCell* next) = 0;
    // After a layout, in which some cells were made (`placedRows`) or none.
    virtual void rowsLaidOut(bool placedRows) = 0;
    // The reload dropped every row: what was shown of them goes.
    virtual void forgetRows() = 0;

    // Where the list is scrolled to, and how far it can be.
    virtual void showScrollPosition(float offset, float maximum) = 0;
    // The focused row changed (and is in view): its mark moves there.
    virtual void showFocusedRow() = 0;
    // Whether the keyboard's focus, if in the list, is on `row`.
    virtual bool rowHasFocus(long row) const = 0;
    // A key moved the focused row to `row`: the keyboard's focus, and a reader, go there.
    virtual void focusRow(long row) = 0;
};

} // namespace platform
