// Buttons and labels as a screen reader sees them.

#include "platform/qt/Accessible_p.h"

#include <QLabel>
#include <QPushButton>
#include <QTextDocument>

namespace platform {
namespace accessible {
namespace {

// A label: read by its accessibility label, or its text, in the role its traits give it (a
// heading, a status, plain text).
class LabelAccessible : public QAccessibleWidget {
public:
    LabelAccessible(QWidget* widget, View& view)
        : QAccessibleWidget(widget, QAccessible::StaticText)
        , m_view(&view)
    {
    }
    bool isValid() const override
    {
        // The widget alone is not enough: once its backing is gone the interface is invalid, and
        // role() then answers StaticText without touching m_view.
        return QAccessibleWidget::isValid() && WidgetBacking::fromWidget(widget());
    }
    QAccessible::Role role() const override
    {
        return isValid() ? roleFor(m_view->accessibilityTraits(), QAccessible::StaticText)
                         : QAccessible::StaticText;
    }
    QAccessibleInterface* parent() const override
    {
        // A label directly inside a table cell's widget reports the row as its parent, so going up
        // from it leads to the row and not to the cell's own widget.
        if (QAccessibleInterface* row = rowForCellWidget(widget()->parentWidget()))
            return row;
        return QAccessibleWidget::parent();
    }
    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name)
            return QAccessibleWidget::text(t);
        // A name set on the widget wins over the text it shows.
        if (!widget()->accessibleName().isEmpty())
            return widget()->accessibleName();
        const auto* label = static_cast<QLabel*>(widget());
        // AutoText leaves the format to Qt's guess, so the same guess is made here; text that is
        // not rich is returned exactly as it stands.
        const bool rich = label->textFormat() == Qt::RichText
            || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
        if (!rich)
            return label->text();
        // Laying the markup out in a document drops the tags and decodes the entities:
        // "<b>Total</b>" is read as "Total".
        QTextDocument document;
        document.setHtml(label->text());
        return document.toPlainText();
    }

private:
    View* m_view;
};

// A push button, which stays in the focus chain while disabled (locked) and says so.
class ButtonAccessible : public QAccessibleWidget {
public:
    explicit ButtonAccessible(QWidget* widget)
        : QAccessibleWidget(widget, QAccessible::Button)
    {
    }
    QPushButton* button() const { return static_cast<QPushButton*>(widget()); }
    bool locked() const { return isLockedButton(widget()); }

    QString text(QAccessible::Text t) const override
    {
        // The ampersand that marks a shortcut is not read, so "&Save" gives "Save". text() returns
        // a copy, and the button keeps its own.
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return button()->text().remove(QLatin1Char('&'));
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        // The lock is added to Qt's own disabled state, which does not account for it.
        s.disabled = s.disabled || locked();
        s.pressed = button()->isDown();
        return s;
    }
    QStringList actionNames() const override
    {
        return QStringList(pressAction()) + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& name) override
    {
        // A press that is refused still ends here and is not handed to the base class. The lock is
        // tested apart from isEnabled(), as in state(), because click() knows nothing of it.
        if (name == pressAction()) {
            if (button()->isEnabled() && !locked())
                button()->click();
            return;
        }
        QAccessibleWidget::doAction(name);
    }
};

} // namespace

QAccessibleInterface* labelInterface(QWidget* widget, View& view)
{
    return new LabelAccessible(widget, view);
}

QAccessibleInterface* buttonInterface(QWidget* widget) { return new ButtonAccessible(widget); }

} // namespace accessible
} // namespace platform
