#pragma once

class QWidget;

namespace platform {

// Lets screen readers see views as the platform describes them: labels, hints, roles, and
// containers with elements of their own. Call after the Qt application object exists (it
// installs Qt's own factory, which would otherwise answer first) and before any window is shown.
void installAccessibility();

// Tells a screen reader that the keyboard focus is on child `index` of `widget`'s accessible
// object: an element of a container view, or a row of a table. `afterFocusChange`: the widget
// has just taken the focus, and the child's report must follow Qt's report of that.
void focusAccessibleChild(QWidget* widget, int index, bool afterFocusChange = false);

// Announces a status view that the program has just shown, by its name, through the announcer
// of the screen it shows on.
void announceStatusShown(QWidget* widget);

// A scope, like QSignalBlocker's: while one exists, the one accessibility filter drops what Qt
// would tell screen readers, for changes that are announced otherwise.
class QuietAccessibility {
public:
    QuietAccessibility();
    ~QuietAccessibility();
    QuietAccessibility(const QuietAccessibility&) = delete;
    QuietAccessibility& operator=(const QuietAccessibility&) = delete;
};

} // namespace platform
