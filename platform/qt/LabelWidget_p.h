#pragma once

#include "platform/qt/BackedWidget_p.h"

#include <QImage>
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

    // The picture a plain label keeps of itself and copies when repainted (null until first
    // painted): a new picture only when something about the label changed.
    const QImage& picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // What the label's picture depends on: when any of it changes, the text is drawn again.
    struct Look {
        QString text;
        QFont font;
        qint64 palette = 0;
        int colorGroup = 0; // active, inactive or disabled: which of the palette's colours
        QSize size;
        double zoom = 0.0;
        qreal pixelRatio = 0.0;
        bool enabled = false;
        int alignment = 0;
        bool wordWrap = false;
        int textFormat = 0;
        int margin = 0;
        int indent = 0;
        int direction = 0;
        int foregroundRole = 0;
        bool operator==(const Look&) const = default;
    };
    Look look(qreal pixelRatio) const;
    // Draws the label as it looks now, straight onto the widget.
    void drawText(QPaintEvent* event);
    // Draws plain text as QLabel does, `shown` in place of the whole text.
    void drawPlainText(QPainter& painter, const QString& shown) const;

    bool isPlainText() const;
    // Where the text goes, in points.
    QRect textArea() const;

    // A plain label's picture in device pixels on a clear ground, kept while its look stays the
    // same: a label that something moving over it (the graph's curve) repaints tick after tick is
    // then copied, not laid out and drawn each time.
    QImage m_picture;
    Look m_pictureLook;
};

} // namespace platform
