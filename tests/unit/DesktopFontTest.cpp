// The controls keep the fonts their interface file gives them whatever the desktop's default font:
// under a desktop font of 22 points, the text field and the Done button show their whole text,
// with room on both sides, as read from the picture of the window. And a field not being worked
// shows its text from the start, sign and all, however long the text.

#include "AppFixture.h"
#include "platform/qt/WidgetBacking_p.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>

#include <optional>
#include <string>

namespace {

class LargeDesktopFont : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        m_desktopFont = QApplication::font();
        QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 22));
        launch();
        showWindow();
    }
    void TearDown() override
    {
        AppFixture::TearDown();
        QApplication::setFont(m_desktopFont);
    }

    QImage picture() const
    {
        QApplication::processEvents();
        return window()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    QRect placeOf(const QWidget* w) const { return QRect(w->mapTo(window(), QPoint(0, 0)), w->size()); }

    // The columns of `area` in `image` that hold text: dark ink on the control's light face.
    struct Ink {
        int left;
        int right;
    };
    static std::optional<Ink> inkIn(const QImage& image, const QRect& area)
    {
        std::optional<Ink> ink;
        for (int x = area.left(); x <= area.right(); ++x)
            for (int y = area.top(); y <= area.bottom(); ++y)
                if (qGray(image.pixel(x, y)) < 128) {
                    if (!ink)
                        ink = Ink {x, x};
                    ink->right = x;
                    break;
                }
        return ink;
    }

    // Checks that the text `text`, in `font`, shows whole inside `area` with a clear column or more
    // either side of it.
    static void expectWholeText(
        const QImage& image, const QRect& area, const QString& text, const QFont& font)
    {
        const std::optional<Ink> ink = inkIn(image, area);
        ASSERT_TRUE(ink) << "no text shows";
        const int width = QFontMetrics(font).tightBoundingRect(text).width();
        EXPECT_NEAR(ink->right - ink->left + 1, width, 2) << "the text's width in its font";
        EXPECT_GT(ink->left, area.left()) << "the text is cut at the left";
        EXPECT_LT(ink->right, area.right()) << "the text is cut at the right";
    }

    QFont m_desktopFont;
};

TEST_F(LargeDesktopFont, TheFieldAndDoneShowTheirWholeTextInTheirOwnFonts)
{
    auto* field = static_cast<QLineEdit*>(widgetOf(vc->valueField));
    // Inside the field's frame and the style's margins: 3 pixels in at 100 %.
    const auto fieldInside = [&] { return placeOf(field).adjusted(3, 3, -3, -3); };
    // The interface file's sizes, in points: the field's 15, the buttons' 14.
    EXPECT_EQ(field->font().pixelSize(), 15);
    {
        SCOPED_TRACE("at launch");
        expectWholeText(picture(), fieldInside(), field->text(), field->font());
    }
    {
        SCOPED_TRACE("C set to -1.65 with the slider");
        dragSliderTo(-1.65f);
        ASSERT_EQ(vc->valueField->text(), "-1.65000");
        expectWholeText(picture(), fieldInside(), field->text(), field->font());
    }
    {
        SCOPED_TRACE("the Done button");
        vc->tableButtonWasPressed(nullptr);
        runLoop->advance(1.0);
        QPushButton* done = nullptr;
        for (auto* b : window()->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("Done"))
                done = b;
        ASSERT_NE(done, nullptr);
        EXPECT_EQ(done->font().pixelSize(), 14);
        // Inside the frame: 3 pixels in at 100 %.
        expectWholeText(picture(), placeOf(done).adjusted(3, 3, -3, -3), done->text(), done->font());
    }
}

// A text longer than the field shows its start, sign and all, while the field is not being worked:
// its first pixels are those of a short text that starts alike.
TEST_F(LargeDesktopFont, AFieldNotBeingWorkedShowsItsTextFromTheStart)
{
    auto* field = static_cast<QLineEdit*>(widgetOf(vc->valueField));
    giveFocus(vc->slider);
    ASSERT_FALSE(field->hasFocus());
    const QRect start = placeOf(field).adjusted(3, 3, 0, -3);
    const QRect firstPixels(start.topLeft(), QSize(start.width() / 3, start.height()));
    auto shownStart = [&](const std::string& text) {
        vc->valueField->setText(text);
        return picture().copy(firstPixels);
    };
    const QImage shortText = shownStart("-1.6500");
    ASSERT_GT(QFontMetrics(field->font()).horizontalAdvance(QStringLiteral("-1.650000000000000000")),
        field->width())
        << "the long text is longer than the field";
    EXPECT_EQ(shownStart("-1.650000000000000000"), shortText) << "set by the program";

    // Worked and left: typed at its end, then the focus goes elsewhere.
    giveFocus(vc->valueField);
    field->end(false);
    field->insert(QStringLiteral("0000000000"));
    giveFocus(vc->slider);
    EXPECT_EQ(picture().copy(firstPixels), shortText) << "typed and left";
}

} // namespace
