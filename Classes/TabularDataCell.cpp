#include "TabularDataCell.h"

#include "platform/Strings.h"

#include <cmath>

namespace {

constexpr double pi = 3.141592653589793;
constexpr double twoPi = 6.283185307179586;

// printf shows "inf" and "nan"; a row reads better with words a person and a screen reader know.
std::string shownValue(double v)
{
    if (std::isnan(v))
        return "undefined";
    if (std::isinf(v))
        return v > 0 ? "\u221E" : "-\u221E";
    return platform::format("%0.5f", v);
}

std::string spokenValue(double v)
{
    if (std::isnan(v))
        return "undefined";
    if (std::isinf(v))
        return v > 0 ? "infinity" : "negative infinity";
    return platform::format("%.2f", v);
}

} // namespace

TabularDataCell::Texts TabularDataCell::textsForRow(int row, float c)
{
    // x = -2 pi + r 4 pi / 100, one double step at a time, then narrowed to a float; the float
    // x and the float product decide, among other things, the signs of the zeros.
    double a = static_cast<double>(row);
    a = a / 100.0;
    a = a * 4.0;
    a = a * pi;
    a = a - twoPi;
    const float x = static_cast<float>(a);
    const float p = x * c;
    const double s = std::sin(static_cast<double>(x));
    const float v = static_cast<float>(static_cast<double>(p) * s);
    const double value = static_cast<double>(v);
    return {x, v, platform::format("f(%.2f) = ", static_cast<double>(x)), shownValue(value),
        platform::format("f of %.2f equals ", static_cast<double>(x)) + spokenValue(value)};
}

TabularDataCell::TabularDataCell(platform::TableViewCellStyle style, const char* reuseIdentifier)
    : platform::TableViewCell(style, reuseIdentifier)
{
    auto left = std::make_unique<platform::Label>(platform::Rect {5.0f, 10.0f, 100.0f, 30.0f});
    left->setFont(platform::Font::fontWithNameSize("Arial", 14.0f));
    label1 = left.get();
    addSubview(std::move(left));

    auto right = std::make_unique<platform::Label>(platform::Rect {105.0f, 10.0f, 100.0f, 30.0f});
    right->setFont(platform::Font::fontWithNameSize("Courier", 18.0f));
    label2 = right.get();
    addSubview(std::move(right));
}

void TabularDataCell::setRow(int row)
{
    m_row = row;
    const Texts texts = textsForRow(row, m_formulaConstant);
    label1->setText(texts.point);
    label2->setText(texts.shown);
    setAccessibilityLabel(texts.sentence);
}
