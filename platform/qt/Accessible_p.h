#pragma once

// What the accessible interfaces of the platform's widgets share. Each family has a file of its
// own, as Qt's own accessibility code has: the views and their elements (the window, containers,
// the graph), buttons and labels, range controls, and the list and its rows. Accessibility.cpp
// chooses among them and filters what Qt tells screen readers.

#include "platform/Control.h"
#include "platform/TableView.h"
#include "platform/View.h"
#include "platform/qt/Accessibility.h"
#include "platform/qt/Controls_p.h"
#include "platform/qt/FocusRing_p.h"
#include "platform/qt/Screen_p.h"
#include "platform/qt/ViewWidget_p.h"
#include "platform/qt/WidgetBacking_p.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QList>
#include <QRect>
#include <QString>

namespace platform {
namespace accessible {

QAccessible::Role roleFor(AccessibilityTraits traits, QAccessible::Role fallback);
// The children a screen reader may see: what a screen covers is left out until it shows again.
QList<QWidget*> readableChildren(const QWidget* widget);
// The row of a table that the cell shown in `cellWidget` stands for, which is the parent that a
// reader sees for what the cell holds; nullptr for a widget that is no table cell.
QAccessibleInterface* rowForCellWidget(const QWidget* cellWidget);
// The text of the first heading among a view's subviews.
QString headingOf(const View& view);
bool navigableByKeyboard(const QWidget* widget);
// The element of a container view that holds the keyboard focus while the view has it.
int focusedElement(const QWidget* widget);
// A rectangle in the app's screen coordinates, on the desktop.
QRect toGlobal(const QWidget* anyWidgetOnScreen, const Rect& r);

// A part of a widget that a reader sees on its own, with no object behind it.
class PartAccessible : public QAccessibleInterface {
public:
    QObject* object() const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    void setText(QAccessible::Text, const QString&) override { }
};

// Text that a reader walks by character, word, sentence or line. Every interface that offers
// text answers these three queries here rather than with Qt's own, which never returns for a
// word at the end of a text, or at the start of one that opens with a sign or a point ("-1.5",
// ".5"). The text is cut into pieces that follow one another with no gap: characters (grapheme
// clusters); words and the runs between them (spaces, signs, punctuation), cut where Unicode's
// rules start or end a word; sentences; lines, each up to and with its line break. The piece at
// an offset is the one that holds the character there; at the end of the text, where there is
// none, the last word, sentence or line (and no character). The pieces before and after are its
// neighbours. An empty answer has -1 for both offsets. Offset -1 means the end of the text, -2
// the cursor.
class PiecewiseText : public QAccessibleTextInterface {
public:
    QString textAtOffset(
        int offset, QAccessible::TextBoundaryType boundary, int* startOffset, int* endOffset) const override;
    QString textBeforeOffset(
        int offset, QAccessible::TextBoundaryType boundary, int* startOffset, int* endOffset) const override;
    QString textAfterOffset(
        int offset, QAccessible::TextBoundaryType boundary, int* startOffset, int* endOffset) const override;
};

// The interfaces, by family.
QAccessibleInterface* windowInterface(QWidget* widget);
QAccessibleInterface* viewInterface(QWidget* widget);
QAccessibleInterface* labelInterface(QWidget* widget, View& view);
QAccessibleInterface* buttonInterface(QWidget* widget);
QAccessibleInterface* fieldInterface(QWidget* widget);
QAccessibleInterface* sliderInterface(QWidget* widget, Slider& slider);
QAccessibleInterface* tableInterface(QWidget* widget, TableView& table);

// What a reader reads for a row of a table: its cell's accessibility label while the cell is in
// view. The list holds only the rows in view, so the focused row keeps the label its cell had
// when it scrolled out: the row the keyboard is on has its sentence wherever the list is scrolled.
std::string rowLabel(const TableView& table, long row);

} // namespace accessible
} // namespace platform
