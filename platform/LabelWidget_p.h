#pragma once

#include "BackedWidget_p.h"

#include <QLabel>

namespace platform {

// A label's widget. A single line of plain text that is too wide for the label ends in "…", cut at
// its tail; the text itself stays whole, and so does what a screen reader reads. Rich or
// word-wrapped text is laid out by QLabel as ever.
class LabelWidget : public QLabel, public BackedWidget {
public:
    using QLabel::QLabel;

    // The text as it is drawn: the whole text, or as much of its head as fits followed by "…".
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool isPlainText() const;
    // Where the text goes, in points.
    QRect textArea() const;
};

} // namespace platform
