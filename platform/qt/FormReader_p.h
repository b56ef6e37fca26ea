#pragma once

// Reads a Qt Designer form as the widgets and properties it describes. Only the platform layer
// and its tests include this.

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <vector>

class QWidget;

namespace platform {

struct FormProperty {
    QString name;
    // A property the widget's class declares; otherwise (stdset="0") a dynamic property.
    bool declared = true;
    QVariant value;
};

struct FormWidget {
    QString className;
    QString name;
    std::vector<FormProperty> properties;
    std::vector<FormWidget> children;
};

// The form's top-level widget. The values read are strings, booleans, numbers, rectangles,
// colours and enumeration keys (kept as their text until written to a widget); a property of any
// other kind is passed over. Throws std::runtime_error, with the line at fault, for contents that
// are not such a form.
FormWidget readForm(const QByteArray& contents);

// Sets the properties on `widget`, in order: an enumeration's keys become its value, and a
// property the widget's class does not declare is set as a dynamic property.
void applyFormProperties(QWidget& widget, const std::vector<FormProperty>& properties);

} // namespace platform
