#include "platform/qt/FormReader_p.h"

#include <QColor>
#include <QMetaEnum>
#include <QMetaProperty>
#include <QRect>
#include <QVariant>
#include <QWidget>
#include <QXmlStreamReader>

#include <optional>
#include <stdexcept>
#include <variant>

namespace platform {
namespace {

class Reader {
public:
    explicit Reader(const QByteArray& contents)
        : m_xml(contents)
    {
    }

    FormWidget form()
    {
        if (!nextElement() || m_xml.name() != u"ui")
            fail("it is not a Designer form (no <ui> element)");
        std::optional<FormWidget> top;
        while (nextChild()) {
            if (m_xml.name() == u"widget" && !top)
                top = widget();
            else
                m_xml.skipCurrentElement();
        }
        finish();
        if (!top)
            fail("the form holds no widget");
        return std::move(*top);
    }

private:
    [[noreturn]] void fail(const std::string& why) const
    {
        throw std::runtime_error("line " + std::to_string(m_xml.lineNumber()) + ": " + why);
    }

    void finish()
    {
        while (!m_xml.atEnd())
            m_xml.readNext();
        if (m_xml.hasError())
            fail(m_xml.errorString().toStdString());
    }

    // Moves to the next start element anywhere; false at the end of the document.
    bool nextElement()
    {
        while (!m_xml.atEnd()) {
            if (m_xml.readNext() == QXmlStreamReader::StartElement)
                return true;
        }
        if (m_xml.hasError())
            fail(m_xml.errorString().toStdString());
        return false;
    }

    // Moves to the next child of the element that is open; false at its end.
    bool nextChild()
    {
        if (m_xml.readNextStartElement())
            return true;
        if (m_xml.hasError())
            fail(m_xml.errorString().toStdString());
        return false;
    }

    FormWidget widget()
    {
        FormWidget w;
        w.className = m_xml.attributes().value(QLatin1String("class")).toString().toStdString();
        w.name = m_xml.attributes().value(QLatin1String("name")).toString().toStdString();
        if (w.className.empty())
            fail("a widget without a class");
        while (nextChild()) {
            if (m_xml.name() == u"widget")
                w.children.push_back(widget());
            else if (m_xml.name() == u"property")
                property(w);
            else
                m_xml.skipCurrentElement();
        }
        return w;
    }

    void property(FormWidget& w)
    {
        FormProperty p;
        p.name = m_xml.attributes().value(QLatin1String("name")).toString().toStdString();
        p.declared = m_xml.attributes().value(QLatin1String("stdset")) != u"0";
        if (p.name.empty())
            fail("a property without a name");
        bool known = false;
        while (nextChild()) {
            if (!known && value(p.value))
                known = true;
            else
                m_xml.skipCurrentElement();
        }
        if (known)
            w.properties.push_back(std::move(p));
    }

    // Reads the value element the reader is on; false (leaving it unread) for a kind not read here.
    bool value(FormValue& out)
    {
        const QStringView kind = m_xml.name();
        if (kind == u"string" || kind == u"cstring") {
            out = text().toStdString();
        } else if (kind == u"enum" || kind == u"set") {
            out = FormEnumeration {text().toStdString()};
        } else if (kind == u"bool") {
            const QString t = text().trimmed();
            if (t != u"true" && t != u"false")
                fail("a boolean that is neither true nor false");
            out = t == u"true";
        } else if (kind == u"number") {
            out = integer(text());
        } else if (kind == u"double") {
            bool ok = false;
            const double d = text().trimmed().toDouble(&ok);
            if (!ok)
                fail("a malformed number");
            out = d;
        } else if (kind == u"rect") {
            const auto f = fields(u"rect", {u"x", u"y", u"width", u"height"});
            out = FormRect {f[0], f[1], f[2], f[3]};
        } else if (kind == u"color") {
            const int alpha = m_xml.attributes().hasAttribute(QLatin1String("alpha"))
                ? integer(m_xml.attributes().value(QLatin1String("alpha")).toString())
                : 255;
            const auto f = fields(u"color", {u"red", u"green", u"blue"});
            for (int c : {f[0], f[1], f[2], alpha})
                if (c < 0 || c > 255)
                    fail("a colour component outside 0 to 255");
            out = FormColor {f[0], f[1], f[2], alpha};
        } else {
            return false;
        }
        return true;
    }

    QString text()
    {
        const QString t = m_xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        if (m_xml.hasError())
            fail(m_xml.errorString().toStdString());
        return t;
    }

    int integer(const QString& t)
    {
        bool ok = false;
        const int n = t.trimmed().toInt(&ok);
        if (!ok)
            fail("a malformed number");
        return n;
    }

    // The named integer fields of a compound value such as <rect>, each once.
    std::vector<int> fields(QStringView element, std::initializer_list<QStringView> names)
    {
        std::vector<int> values(names.size(), 0);
        std::vector<bool> seen(names.size(), false);
        while (nextChild()) {
            size_t i = 0;
            for (QStringView n : names) {
                if (m_xml.name() == n)
                    break;
                ++i;
            }
            if (i == names.size() || seen[i])
                fail("an unexpected <" + m_xml.name().toString().toStdString() + "> in a <"
                    + element.toString().toStdString() + ">");
            seen[i] = true;
            values[i] = integer(text());
        }
        for (bool s : seen)
            if (!s)
                fail("a <" + element.toString().toStdString() + "> that lacks a field");
        return values;
    }

    QXmlStreamReader m_xml;
};

// "Qt::AlignLeft|Qt::AlignVCenter" as the keys an enumeration knows: without their scopes.
QByteArray unscopedKeys(const std::string& text)
{
    QByteArrayList parts;
    for (const QString& key : QString::fromStdString(text).split(u'|')) {
        const QString k = key.trimmed();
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
    if (const auto* e = std::get_if<FormEnumeration>(&value))
        return &e->keys;
    return std::get_if<std::string>(&value);
}

} // namespace

FormWidget readForm(const QByteArray& contents) { return Reader(contents).form(); }

void applyFormProperties(QWidget& widget, const std::vector<FormProperty>& properties)
{
    const QMetaObject* meta = widget.metaObject();
    for (const FormProperty& p : properties) {
        const QByteArray name = qString(p.name).toLatin1();
        const int index = p.declared ? meta->indexOfProperty(name.constData()) : -1;
        if (index < 0) {
            widget.setProperty(name.constData(), variant(p.value));
            continue;
        }
        const QMetaProperty property = meta->property(index);
        if (const std::string* text = enumerationKeys(p.value); property.isEnumType() && text) {
            const QMetaEnum e = property.enumerator();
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
