// The controls on the desktop: each control's backing on the Qt widget that does its work.

#include "platform/Control.h"

#include "platform/core/ControlBackings.h"
#include "platform/qt/Accessibility.h"
#include "platform/qt/Controls_p.h"
#include "platform/qt/LabelWidget_p.h"
#include "platform/qt/Screen_p.h"
#include "platform/qt/ViewServices_p.h"
#include "platform/qt/WidgetBacking_p.h"

#include <QAbstractTextDocumentLayout>
#include <QAccessible>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <QStylePainter>
#include <QTextDocument>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace platform {
namespace {

template <class W> class NativeBacking : public WidgetBacking {
public:
    explicit NativeBacking(View& view, W* widget)
        : WidgetBacking(view, widget)
        , m_native(widget)
    {
    }
    W* native() const { return m_native; }

    void applyBackgroundColor(const QColor& color) override
    {
        QPalette palette = m_native->palette();
        palette.setColor(QPalette::Window, color);
        m_native->setPalette(palette);
        m_native->setAutoFillBackground(color.alpha() > 0);
    }

private:
    W* m_native;
};

// The program's change reaches a screen reader later, and at most once a second.
void announceLater(const View& view, const QObject* source, std::function<void()> announce)
{
    if (WidgetServices* services = widgetServices(view.backing()))
        services->announceProgramChange(source, std::move(announce));
}

// A font of the program's, in points: the pixels it has at 100 %. Without a name it takes the
// platform's family; its size is the program's whatever the desktop's default size.
QFont qtFont(const Font& font)
{
    QFont f = font.name.empty() ? QFont() : QFont(QString::fromStdString(font.name));
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(font.size))));
    return f;
}

// ---- label ----

class LabelWidgetBacking final : public NativeBacking<QLabel>, public LabelBacking {
public:
    explicit LabelWidgetBacking(Label& label)
        : NativeBacking(label, new LabelWidget)
    {
    }

    std::string text() const override { return native()->text().toStdString(); }
    void setText(const std::string& text) override { native()->setText(QString::fromStdString(text)); }
    Font font() const override
    {
        const QFont f = native()->font();
        return {
            f.family().toStdString(), static_cast<float>(f.pixelSize() > 0 ? f.pixelSize() : f.pointSizeF())};
    }
    void setFont(const Font& font) override { native()->setFont(qtFont(font)); }
};

// ---- buttons ----

} // namespace

void PushButton::setLocked(bool locked)
{
    if (m_locked == locked)
        return;
    m_locked = locked;
    if (locked)
        setDown(false);
    update();
    QAccessible::State changed;
    changed.disabled = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
}

bool PushButton::event(QEvent* e)
{
    if (isLocked()) {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            return true;
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            if (pressesButton(static_cast<QKeyEvent*>(e)))
                return true;
            break;
        default:
            break;
        }
    }
    return QPushButton::event(e);
}

void PushButton::keyPressEvent(QKeyEvent* e)
{
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && e->modifiers() == Qt::NoModifier) {
        if (!e->isAutoRepeat())
            animateClick();
        return;
    }
    QPushButton::keyPressEvent(e);
}

void PushButton::paintEvent(QPaintEvent* e)
{
    const double zoom = zoomOf(this);
    if (!isLocked() && zoom == 1.0) {
        QPushButton::paintEvent(e);
        return;
    }
    // The style draws the button in points, and the painter takes them to pixels, so that its
    // frame and text grow with the zoom as they would on a denser screen.
    QStylePainter p(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.rect = pointsToPixels(p, this);
    option.fontMetrics = QFontMetrics(font());
    if (isLocked()) {
        option.state &= ~QStyle::State_Enabled;
        option.palette.setCurrentColorGroup(QPalette::Disabled);
    }
    p.drawControl(QStyle::CE_PushButton, option);
}

bool PushButton::pressesButton(const QKeyEvent* e)
{
    return e->key() == Qt::Key_Space || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter
        || e->key() == Qt::Key_Select;
}

namespace {

// The round ⓘ button, in dark ink for light backgrounds or light ink for dark ones.
class InfoButtonWidget : public PushButton {
public:
    explicit InfoButtonWidget(bool dark)
        : m_dark(dark)
    {
    }
    QSize sizeHint() const override { return {22, 22}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double zoom = zoomOf(this);
        p.scale(zoom, zoom);
        const qreal w = width() / zoom, h = height() / zoom;
        const qreal side = std::min(w, h) - 4.0;
        const QRectF circle((w - side) / 2.0, (h - side) / 2.0, side, side);
        QColor ink = m_dark ? QColor(40, 40, 40) : QColor(250, 250, 250);
        if (!isEnabled() || isLocked())
            ink.setAlphaF(0.4);
        if (isDown())
            ink = ink.darker(130);
        p.setPen(QPen(ink, 2.0));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(circle);
        QFont f = font();
        f.setBold(true);
        f.setPixelSize(std::max(1, static_cast<int>(side * 0.7)));
        p.setFont(f);
        p.drawText(circle, Qt::AlignCenter, QStringLiteral("i"));
    }

private:
    bool m_dark;
};

PushButton* makeButtonWidget(ButtonType type)
{
    if (type == ButtonType::RoundedRect)
        return new PushButton;
    auto* button = new InfoButtonWidget(type == ButtonType::InfoDark);
    button->setAccessibleName(QStringLiteral("Info"));
    return button;
}

class ButtonWidgetBacking final : public NativeBacking<PushButton>, public ButtonBacking {
public:
    ButtonWidgetBacking(Button& button, ButtonType type)
        : NativeBacking(button, makeButtonWidget(type))
    {
        PushButton* widget = native();
        widget->setFocusPolicy(Qt::StrongFocus);
        QObject::connect(widget, &QPushButton::clicked, widget, [&button] { button.userPressed(); });
    }

    // Qt's disabled widgets give up the keyboard focus; a locked one keeps it.
    void setEnabled(bool enabled) override { native()->setLocked(!enabled); }
    std::string title() const override { return native()->text().toStdString(); }
    void setTitle(const std::string& title) override { native()->setText(QString::fromStdString(title)); }
    void setFont(const Font& font) override { native()->setFont(qtFont(font)); }
};

// ---- slider ----

constexpr int sliderSteps = 10000;

// Qt's slider, laid out and drawn in points: the style places the groove and the handle in the
// unzoomed rectangle, the painter and the pointer are taken between points and pixels, so that
// the handle is where it shows at any zoom.
class ZoomedSlider : public QSlider, public BackedWidget {
public:
    using QSlider::QSlider;

protected:
    void initStyleOption(QStyleOptionSlider* option) const override
    {
        QSlider::initStyleOption(option);
        if (zoomOf(this) != 1.0)
            option->rect = QRect(QPoint(0, 0), sizeInPoints(this));
    }

    void paintEvent(QPaintEvent* e) override
    {
        const double zoom = zoomOf(this);
        if (zoom == 1.0) {
            QSlider::paintEvent(e);
            return;
        }
        QStylePainter p(this);
        pointsToPixels(p, this);
        QStyleOptionSlider option;
        initStyleOption(&option);
        option.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderHandle;
        if (tickPosition() != NoTicks)
            option.subControls |= QStyle::SC_SliderTickmarks;
        p.drawComplexControl(QStyle::CC_Slider, option);
    }

    void mousePressEvent(QMouseEvent* e) override
    {
        InPoints event(e, this);
        QSlider::mousePressEvent(event.get());
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        InPoints event(e, this);
        QSlider::mouseMoveEvent(event.get());
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        InPoints event(e, this);
        QSlider::mouseReleaseEvent(event.get());
    }

private:
    // A pointer event with its position in points; whether it was taken goes back to the original.
    class InPoints {
    public:
        InPoints(QMouseEvent* event, const QWidget* widget)
            : m_original(event)
        {
            const QSize points = sizeInPoints(widget);
            if (points != widget->size())
                m_copy.emplace(event->type(),
                    QPointF(event->position().x() * points.width() / widget->width(),
                        event->position().y() * points.height() / widget->height()),
                    event->scenePosition(), event->globalPosition(), event->button(), event->buttons(),
                    event->modifiers(), event->pointingDevice());
        }
        ~InPoints()
        {
            if (m_copy)
                m_original->setAccepted(m_copy->isAccepted());
        }
        QMouseEvent* get() { return m_copy ? &*m_copy : m_original; }

    private:
        QMouseEvent* m_original;
        std::optional<QMouseEvent> m_copy;
    };
};

// A share of the range in the slider's steps.
int inSliderSteps(float share) { return static_cast<int>(std::lround(share * sliderSteps)); }

class SliderWidgetBacking final : public NativeBacking<QSlider>, public SliderBacking {
public:
    explicit SliderWidgetBacking(Slider& slider)
        : NativeBacking(slider, new ZoomedSlider(Qt::Horizontal))
    {
        QSlider* s = native();
        s->setRange(0, sliderSteps);
        // Home and End are Qt's own, to the limits.
        s->setSingleStep(inSliderSteps(sliderKeyStep(KeyEvent::Key::Up)));
        s->setPageStep(inSliderSteps(sliderKeyStep(KeyEvent::Key::PageUp)));
        s->setFocusPolicy(Qt::StrongFocus);
        QObject::connect(s, &QSlider::valueChanged, s, [this, &slider](int position) {
            if (m_settingPosition)
                return;
            // Qt's own report of the move tells the thumb's position, not the slider's value; the
            // value is reported once the slider has it.
            const float fraction = static_cast<float>(position) / static_cast<float>(sliderSteps);
            slider.userMovedTo(
                slider.minimumValue() + (slider.maximumValue() - slider.minimumValue()) * fraction);
        });
    }

    void showValue(float value, float minimum, float maximum, bool byUser) override
    {
        int position = 0;
        if (maximum > minimum && std::isfinite(value))
            position = static_cast<int>(std::lround((value - minimum) / (maximum - minimum) * sliderSteps));
        QSlider* s = native();
        m_settingPosition = true;
        {
            QuietAccessibility quiet;
            s->setValue(std::clamp(position, 0, sliderSteps));
        }
        m_settingPosition = false;
        if (byUser)
            announce(s, value);
        else
            announceLater(
                view(), s, [s, &slider = view()] { announce(s, static_cast<Slider&>(slider).value()); });
    }

    static void announce(QSlider* s, float value)
    {
        QAccessibleValueChangeEvent event(s, static_cast<double>(value));
        QAccessible::updateAccessibility(&event);
    }

private:
    bool m_settingPosition = false;
};

// ---- text field ----

class LineEdit : public QLineEdit, public BackedWidget {
public:
    using QLineEdit::QLineEdit;

protected:
    // Qt's own menu (Undo, Cut, Copy, Paste, ...), in the screen's light palette: a pop-up is a
    // window of its own and would otherwise take the desktop's, dark on a dark desktop.
    void contextMenuEvent(QContextMenuEvent* event) override
    {
        QMenu* menu = createStandardContextMenu();
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->setPalette(lightPalette());
        menu->popup(event->globalPos());
    }

    // Left, the field shows its text from the start again, however far along the text it was
    // worked: a long number shows its sign, which changes what it means. Qt takes the selection
    // away as the focus leaves, and would tell a reader so, which then says "Text unselected"
    // before where the focus went: leaving says only where it went. Neither happens for a pop-up
    // menu or another window.
    void focusOutEvent(QFocusEvent* event) override
    {
        const bool leaves
            = event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason;
        if (leaves && hasSelectedText()) {
            QuietAccessibility quiet;
            deselect();
        }
        QLineEdit::focusOutEvent(event);
        if (leaves) {
            QuietAccessibility quiet;
            setCursorPosition(0);
        }
    }

public:
    // Where the text, its cursor and its selection are drawn: inside the frame.
    QRect textArea() const
    {
        QStyleOptionFrame option;
        initStyleOption(&option);
        return style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    }
};

class FieldWidgetBacking final : public NativeBacking<QLineEdit>, public TextFieldBacking {
public:
    explicit FieldWidgetBacking(TextField& field)
        : NativeBacking(field, new LineEdit)
    {
        QLineEdit* edit = native();
        QObject::connect(
            edit, &QLineEdit::textEdited, edit, [&field](const QString&) { field.userEditedText(); });
        QObject::connect(edit, &QLineEdit::returnPressed, edit, [&field] { field.userPressedReturn(); });
        // A text the program sets (Qt's line edit counts it as unmodified) while the field is not
        // being worked shows from its start, sign and all.
        QObject::connect(edit, &QLineEdit::textChanged, edit, [edit] {
            if (!edit->hasFocus() && !edit->isModified())
                edit->setCursorPosition(0);
        });
    }

    std::string text() const override { return native()->text().toStdString(); }

    // The program's text: Qt's own report of it is held back, and a reader hears of it later.
    void setText(const std::string& text) override
    {
        QLineEdit* edit = native();
        const QString before = m_announcedText.isNull() ? edit->text() : m_announcedText;
        m_announcedText = before;
        {
            QuietAccessibility quiet;
            // Qt repaints the whole field, frame and all, for a new text; only the text changes.
            // (The attribute itself, not setUpdatesEnabled, which would repaint it all again.)
            const bool held = !edit->testAttribute(Qt::WA_UpdatesDisabled);
            if (held)
                edit->setAttribute(Qt::WA_UpdatesDisabled, true);
            edit->setText(QString::fromStdString(text));
            if (held) {
                edit->setAttribute(Qt::WA_UpdatesDisabled, false);
                edit->update(static_cast<LineEdit*>(edit)->textArea());
            }
        }
        announceLater(view(), edit, [this, edit] {
            const QString now = edit->text();
            if (now == m_announcedText)
                return;
            QAccessibleTextUpdateEvent event(edit, 0, m_announcedText, now);
            m_announcedText = now;
            QAccessible::updateAccessibility(&event);
        });
    }

    void setFont(const Font& font) override
    {
        m_font = qtFont(font);
        applyZoom(zoom());
    }

    void selectAll() override { native()->selectAll(); }
    bool hasFocus() const override { return native()->hasFocus(); }
    // A line edit would cut a text to 32767 characters, unsaid.
    void takeAnyLength() override { native()->setMaxLength(std::numeric_limits<int>::max()); }

    // Qt's line edit lays its text out in pixels: it gets its font at the zoom.
    void applyZoom(double zoom) override
    {
        QLineEdit* edit = native();
        edit->setFont(m_font.value_or(QFont()));
        if (zoom != 1.0)
            edit->setFont(zoomedFont(edit->font(), zoom));
    }

private:
    QString m_announcedText;
    std::optional<QFont> m_font; // in points; without one, the platform's
};

// ---- navigation bar ----

class NavigationBarWidget : public QWidget, public BackedWidget {
public:
    explicit NavigationBarWidget(NavigationBar& bar)
        : m_bar(bar)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QRect rect = pointsToPixels(p, this);
        // Slate blue, dark enough all the way down for the white title to stand out at least
        // 4.5:1 (4.9:1 at the top).
        QLinearGradient gradient(0, 0, 0, rect.height());
        gradient.setColorAt(0.0, QColor(96, 114, 140));
        gradient.setColorAt(1.0, QColor(62, 80, 108));
        p.fillRect(rect, gradient);
        p.setPen(QColor(34, 44, 58));
        p.drawLine(0, rect.height() - 1, rect.width(), rect.height() - 1);
        QFont f = font();
        f.setBold(true);
        f.setPixelSize(20);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(rect, Qt::AlignCenter, QString::fromStdString(m_bar.title()));
    }

private:
    NavigationBar& m_bar;
};

class NavigationBarWidgetBacking final : public WidgetBacking, public NavigationBarBacking {
public:
    explicit NavigationBarWidgetBacking(NavigationBar& bar)
        : WidgetBacking(bar, new NavigationBarWidget(bar))
    {
    }
    void showTitle(const std::string&) override { view().setNeedsDisplay(); }
};

} // namespace

std::unique_ptr<ViewBacking> makeLabelBacking(Label& label)
{
    return std::make_unique<LabelWidgetBacking>(label);
}

std::unique_ptr<ViewBacking> makeButtonBacking(Button& button, ButtonType type)
{
    return std::make_unique<ButtonWidgetBacking>(button, type);
}

std::unique_ptr<ViewBacking> makeSliderBacking(Slider& slider)
{
    return std::make_unique<SliderWidgetBacking>(slider);
}

std::unique_ptr<ViewBacking> makeTextFieldBacking(TextField& field)
{
    return std::make_unique<FieldWidgetBacking>(field);
}

std::unique_ptr<ViewBacking> makeNavigationBarBacking(NavigationBar& bar)
{
    return std::make_unique<NavigationBarWidgetBacking>(bar);
}

// ---- label widget ----

QRect LabelWidget::textArea() const
{
    const int m = margin();
    const QRect area = contentsRect().adjusted(m, m, -m, -m);
    const double zoom = zoomOf(this);
    if (zoom == 1.0)
        return area;
    return QRectF(area.x() / zoom, area.y() / zoom, area.width() / zoom, area.height() / zoom)
        .toAlignedRect();
}

bool LabelWidget::isPlainText() const
{
    return textFormat() == Qt::PlainText || (textFormat() == Qt::AutoText && !Qt::mightBeRichText(text()));
}

QString LabelWidget::shownText() const
{
    const QString whole = text();
    if (!isPlainText() || wordWrap() || whole.contains(QLatin1Char('\n')))
        return whole;
    return fontMetrics().elidedText(whole, Qt::ElideRight, textArea().width());
}

LabelWidget::Look LabelWidget::look(qreal pixelRatio) const
{
    return {text(), font(), palette().cacheKey(), int(palette().currentColorGroup()), size(), zoomOf(this),
        pixelRatio, isEnabled(), int(alignment()), wordWrap(), int(textFormat()), margin(), indent(),
        int(layoutDirection()), int(foregroundRole())};
}

void LabelWidget::paintEvent(QPaintEvent* event)
{
    if (frameShape() != QFrame::NoFrame || !isPlainText()) {
        drawText(event);
        return;
    }
    QPainter painter(this);
    // The picture is copied pixel for pixel: only where the label lies on the device's pixel grid,
    // scaled alike both ways (by the pixel ratio of the window or of whatever it is rendered into).
    const QTransform t = painter.deviceTransform();
    const QPointF origin = t.map(QPointF(0, 0));
    if (t.type() > QTransform::TxScale || t.m11() != t.m22() || t.m11() <= 0.0
        || origin != QPointF(origin.toPoint())) {
        painter.end();
        drawText(event);
        return;
    }
    const Look now = look(t.m11());
    if (m_picture.isNull() || !(now == m_pictureLook)) {
        m_picture = QImage((QSizeF(size()) * now.pixelRatio).toSize(), QImage::Format_ARGB32_Premultiplied);
        m_picture.setDevicePixelRatio(now.pixelRatio);
        m_picture.fill(Qt::transparent);
        QPainter onPicture(&m_picture);
        onPicture.setFont(font()); // as a painter on the widget itself would start
        drawPlainText(onPicture, shownText());
        m_pictureLook = now;
    }
    painter.drawImage(QPointF(0, 0), m_picture);
}

void LabelWidget::drawPlainText(QPainter& painter, const QString& shown) const
{
    // As QLabel draws plain text; zoomed, in points at the label's own font, which the painter
    // takes to pixels.
    const double zoom = zoomOf(this);
    painter.scale(zoom, zoom);
    int flags = QStyle::visualAlignment(layoutDirection(), alignment())
        | (layoutDirection() == Qt::LeftToRight ? Qt::TextForceLeftToRight : Qt::TextForceRightToLeft);
    if (wordWrap())
        flags |= Qt::TextWordWrap;
    style()->drawItemText(&painter, textArea(), flags, palette(), isEnabled(), shown, foregroundRole());
}

void LabelWidget::drawText(QPaintEvent* event)
{
    const QString shown = shownText();
    const double zoom = zoomOf(this);
    if (shown == text() && zoom == 1.0) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    drawFrame(&painter);
    if (isPlainText()) {
        drawPlainText(painter, shown);
        return;
    }
    // Rich text, zoomed: laid out at the label's width in points as QLabel lays it out.
    painter.scale(zoom, zoom);
    QTextDocument document;
    document.setDocumentMargin(0);
    document.setDefaultFont(font());
    document.setHtml(text());
    const QRect area = textArea();
    document.setTextWidth(wordWrap() ? area.width() : -1);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = palette();
    context.palette.setColor(QPalette::Text, palette().color(foregroundRole()));
    painter.translate(area.topLeft());
    painter.setClipRect(QRect(QPoint(0, 0), area.size()));
    document.documentLayout()->draw(&painter, context);
}

} // namespace platform
