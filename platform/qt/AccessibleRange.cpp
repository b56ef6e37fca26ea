// The slider as a screen reader sees it: a value from its minimum to its maximum.

#include "platform/qt/Accessible_p.h"

#include <QSlider>

namespace platform {
namespace accessible {
namespace {

// A slider, read and set in its own values (not the positions of Qt's slider behind it).
class SliderAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    static constexpr double smallestStep = 0.00001;

    SliderAccessible(QWidget* widget, Slider& slider)
        : QAccessibleWidget(widget, QAccessible::Slider)
        , m_slider(&slider)
    {
    }
    bool isValid() const override
    {
        return QAccessibleWidget::isValid() && WidgetBacking::fromWidget(widget());
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return QString::number(currentValue().toDouble(), 'f', 5);
        return QAccessibleWidget::text(t);
    }
    QVariant currentValue() const override { return static_cast<double>(m_slider->value()); }
    void setCurrentValue(const QVariant& value) override
    {
        if (widget()->isEnabled())
            m_slider->userMovedTo(static_cast<float>(value.toDouble()));
    }
    QVariant maximumValue() const override { return static_cast<double>(m_slider->maximumValue()); }
    QVariant minimumValue() const override { return static_cast<double>(m_slider->minimumValue()); }
    QVariant minimumStepSize() const override { return smallestStep; }

private:
    Slider* m_slider;
};

} // namespace

QAccessibleInterface* sliderInterface(QWidget* widget, Slider& slider)
{
    return new SliderAccessible(widget, slider);
}

} // namespace accessible
} // namespace platform
