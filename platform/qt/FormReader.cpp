/*
 * Writes a form's values to a widget through Qt's meta-object system. Each value becomes a
 * QVariant, except that keys for an enumeration property are first looked up in the enumeration
 * the widget's class declares.
 */
#include "platform/qt/FormReader_p.h"

#include <QColor>
#include <QMetaEnum>
#include <QMetaProperty>
#include <QRect>
#include <QVariant>
#include <QWidget>

#include <variant>

namespace platform {
namespace {

// "Qt::AlignLeft|Qt::AlignVCenter" as the keys an enumeration knows: without their scopes.
QByteArray unscopedKeys(const std::string& text)
{
    QByteArrayList parts;
    for (const QString& key : QString::fromStdString(text).split(u'|')) {
        const QString k = key.trimmed();
        // The last scope counts, so "Qt::AlignmentFlag::AlignLeft" also gives "AlignLeft"; adding
        // 2 skips both colons.
        const qsizetype scope = k.lastIndexOf(u"::");
        parts.append((scope < 0 ? k : k.mid(scope + 2)).toLatin1());
    }
    return parts.join('|');
}

QString qString(const std::string& s) { return QString::fromStdString(s); }

// A value as the widget's property takes it.
QVariant variant(const FormValue& value)
{
    struct {
        QVariant operator()(const std::string& s) const { return qString(s); }
        QVariant operator()(bool b) const { return b; }
        QVariant operator()(int n) const { return n; }
        QVariant operator()(double d) const { return d; }
        QVariant operator()(const FormRect& r) const { return QRect(r.x, r.y, r.width, r.height); }
        QVariant operator()(const FormColor& c) const { return QColor(c.red, c.green, c.blue, c.alpha); }
        QVariant operator()(const FormEnumeration& e) const { return qString(e.keys); }
    } toVariant;
    return std::visit(toVariant, value);
}

// The keys of an enumeration, or of a string that stands for one.
const std::string* enumerationKeys(const FormValue& value)
{
    // Null for any other kind of value, such as a number, which the caller then writes as it is.
    if (const auto* e = std::get_if<FormEnumeration>(&value))
        return &e->keys;
    return std::get_if<std::string>(&value);
}

} // namespace

void applyFormProperties(QWidget& widget, const std::vector<FormProperty>& properties)
{
    const QMetaObject* meta = widget.metaObject();
    for (const FormProperty& p : properties) {
        const QByteArray name = qString(p.name).toLatin1();
        // The index is -1 both when the form marks the property as not declared and when the class
        // lacks it. setProperty() then keeps the value under that name, an enumeration as the text
        // of its keys.
        const int index = p.declared ? meta->indexOfProperty(name.constData()) : -1;
        if (index < 0) {
            widget.setProperty(name.constData(), variant(p.value));
            continue;
        }
        const QMetaProperty property = meta->property(index);
        if (const std::string* text = enumerationKeys(p.value); property.isEnumType() && text) {
            const QMetaEnum e = property.enumerator();
            // A key the enumeration does not know leaves this false, and the property keeps its
            // present value. For flags the keys are combined: "AlignLeft|AlignVCenter" gives 0x01
            // | 0x80 = 0x81. A plain enumeration takes a single key.
            bool ok = false;
            const QByteArray keys = unscopedKeys(*text);
            const int v
                = e.isFlag() ? e.keysToValue(keys.constData(), &ok) : e.keyToValue(keys.constData(), &ok);
            if (ok)
                property.write(&widget, v);
            continue;
        }
        property.write(&widget, variant(p.value));
    }
}

} // namespace platform
