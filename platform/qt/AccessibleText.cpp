// Text as a screen reader walks it, piece by piece, and the text field that offers it.

#include "platform/qt/Accessible_p.h"

#include <QLineEdit>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <vector>

namespace platform {
namespace accessible {
namespace {

enum class Side { At, Before, After };

// Where `text` is cut into pieces of the given kind: 0, the end, and every cut between.
std::vector<int> cutsOf(const QString& text, QAccessible::TextBoundaryType boundary)
{
    const int length = static_cast<int>(text.size());
    std::vector<int> cuts {0};
    if (boundary == QAccessible::LineBoundary || boundary == QAccessible::ParagraphBoundary) {
        for (int i = 0; i < length - 1; ++i)
            if (text[i] == QLatin1Char('\n'))
                cuts.push_back(i + 1);
    } else {
        const bool everyBoundary = boundary == QAccessible::CharBoundary;
        const auto type = boundary == QAccessible::CharBoundary ? QTextBoundaryFinder::Grapheme
            : boundary == QAccessible::WordBoundary             ? QTextBoundaryFinder::Word
                                                                : QTextBoundaryFinder::Sentence;
        QTextBoundaryFinder finder(type, text);
        // The finder answers -1 once it has passed the end (and for a text it cannot read), so
        // the walk ends there, and at the end, whatever it answers.
        for (qsizetype at = finder.toNextBoundary(); at > cuts.back() && at < length;
             at = finder.toNextBoundary()) {
            const auto reasons = finder.boundaryReasons();
            if (everyBoundary
                || (reasons & (QTextBoundaryFinder::StartOfItem | QTextBoundaryFinder::EndOfItem)))
                cuts.push_back(static_cast<int>(at));
        }
    }
    if (length > 0)
        cuts.push_back(length);
    return cuts;
}

QString pieceOf(const QString& text, int offset, QAccessible::TextBoundaryType boundary, Side side,
    int* startOffset, int* endOffset)
{
    *startOffset = *endOffset = -1;
    const int length = static_cast<int>(text.size());
    if (offset == -1)
        offset = length;
    if (length == 0 || offset < 0 || offset > length)
        return {};
    if (boundary == QAccessible::NoBoundary) {
        // The whole text is one piece, with nothing before or after it.
        if (side != Side::At)
            return {};
        *startOffset = 0;
        *endOffset = length;
        return text;
    }

    const std::vector<int> cuts = cutsOf(text, boundary);
    // The piece that holds the character at `offset`: [cuts[i], cuts[i + 1]). At the end of the
    // text, the last piece; for characters, the empty place after it.
    size_t i = static_cast<size_t>(std::upper_bound(cuts.begin(), cuts.end(), offset) - cuts.begin()) - 1;
    int start = cuts[i];
    int end = offset < length ? cuts[i + 1] : length;
    if (offset == length) {
        if (boundary == QAccessible::CharBoundary)
            start = length;
        else
            start = cuts[--i];
    }

    if (side == Side::Before) {
        if (start == 0)
            return {};
        end = start;
        start = *(std::lower_bound(cuts.begin(), cuts.end(), start) - 1);
    } else if (side == Side::After) {
        if (end == length)
            return {};
        start = end;
        end = *std::upper_bound(cuts.begin(), cuts.end(), start);
    } else if (start == end) {
        return {};
    }
    *startOffset = start;
    *endOffset = end;
    return text.mid(start, end - start);
}

} // namespace

QString PiecewiseText::textAtOffset(
    int offset, QAccessible::TextBoundaryType boundary, int* startOffset, int* endOffset) const
{
    return pieceOf(text(0, characterCount()), offset == -2 ? cursorPosition() : offset, boundary, Side::At,
        startOffset, endOffset);
}

QString PiecewiseText::textBeforeOffset(
    int offset, QAccessible::TextBoundaryType boundary, int* startOffset, int* endOffset) const
{
    return pieceOf(text(0, characterCount()), offset == -2 ? cursorPosition() : offset, boundary,
        Side::Before, startOffset, endOffset);
}

QString PiecewiseText::textAfterOffset(
    int offset, QAccessible::TextBoundaryType boundary, int* startOffset, int* endOffset) const
{
    return pieceOf(text(0, characterCount()), offset == -2 ? cursorPosition() : offset, boundary, Side::After,
        startOffset, endOffset);
}

namespace {

// The text field: its text, cursor and selection, read and edited. What Qt's own line edit
// interface offers, with the text walked by PiecewiseText.
class FieldAccessible : public QAccessibleWidget,
                        public PiecewiseText,
                        public QAccessibleEditableTextInterface {
public:
    explicit FieldAccessible(QWidget* widget)
        : QAccessibleWidget(widget, QAccessible::EditableText)
    {
        addControllingSignal(QStringLiteral("textChanged(const QString&)"));
        addControllingSignal(QStringLiteral("returnPressed()"));
    }

    QLineEdit* edit() const { return static_cast<QLineEdit*>(widget()); }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        if (type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return edit()->text();
        return QAccessibleWidget::text(t);
    }
    void setText(QAccessible::Text t, const QString& text) override
    {
        if (t == QAccessible::Value)
            edit()->setText(text);
        else
            QAccessibleWidget::setText(t, text);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = edit()->isReadOnly();
        s.editable = !s.readOnly;
        s.selectableText = true;
        return s;
    }

    // The text, the cursor and the selection.
    QString text(int startOffset, int endOffset) const override
    {
        return startOffset > endOffset ? QString() : edit()->text().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return static_cast<int>(edit()->text().size()); }
    int cursorPosition() const override { return edit()->cursorPosition(); }
    void setCursorPosition(int position) override { edit()->setCursorPosition(position); }
    int selectionCount() const override { return edit()->hasSelectedText() ? 1 : 0; }
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = 0;
        if (selectionIndex != 0)
            return;
        *startOffset = edit()->selectionStart();
        *endOffset = *startOffset + static_cast<int>(edit()->selectedText().size());
    }
    void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override
    {
        if (selectionIndex == 0)
            edit()->setSelection(startOffset, endOffset - startOffset);
    }
    void removeSelection(int selectionIndex) override
    {
        if (selectionIndex == 0)
            edit()->deselect();
    }
    QString attributes(int offset, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = offset;
        return {};
    }
    // One character's box on the screen: placed from the cursor's, by the width of the text
    // between them, so that it follows the text as the field scrolls it.
    QRect characterRect(int offset) const override
    {
        const QString all = edit()->text();
        if (offset < 0 || offset >= all.size())
            return {};
        const QFontMetrics metrics(edit()->font());
        const QRect cursor = edit()->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        const int x = cursor.center().x() + metrics.horizontalAdvance(all.left(offset))
            - metrics.horizontalAdvance(all.left(edit()->cursorPosition()));
        const QRect box(x, cursor.top(), metrics.horizontalAdvance(all.mid(offset, 1)), cursor.height());
        return box.translated(edit()->mapToGlobal(QPoint(0, 0)));
    }
    int offsetAtPoint(const QPoint& point) const override
    {
        return edit()->cursorPositionAt(edit()->mapFromGlobal(point));
    }
    void scrollToSubstring(int startIndex, int endIndex) override
    {
        // The field scrolls to show its cursor: the end first, then the start.
        edit()->setCursorPosition(endIndex);
        edit()->setCursorPosition(startIndex);
    }

    // Editing.
    void deleteText(int startOffset, int endOffset) override
    {
        edit()->setText(edit()->text().remove(startOffset, endOffset - startOffset));
    }
    void insertText(int offset, const QString& text) override
    {
        edit()->setText(edit()->text().insert(offset, text));
    }
    void replaceText(int startOffset, int endOffset, const QString& text) override
    {
        edit()->setText(edit()->text().replace(startOffset, endOffset - startOffset, text));
    }
};

} // namespace

QAccessibleInterface* fieldInterface(QWidget* widget) { return new FieldAccessible(widget); }

} // namespace accessible
} // namespace platform
