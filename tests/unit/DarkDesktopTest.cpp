// On a desktop with a dark theme every text still reads: the colours the interface files leave
// open are the window's own light ones, not the desktop's, so no light text lands on a light panel.
// The desktop's palette is stood in for by a dark application palette set before the launch; each
// text is then read off the rendered window and held against the background it is drawn on.

#include "AppFixture.h"
#include "platform/core/Contrast.h"
#include "platform/qt/FlipTransition_p.h"
#include "platform/qt/FocusRing_p.h"
#include "platform/qt/Screen_p.h"
#include "platform/qt/WidgetBacking_p.h"

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStyle>
#include <QStyleFactory>

#include <map>
#include <memory>

namespace {

// What a dark desktop theme (Adwaita dark through the GTK platform theme, Breeze Dark) hands a Qt
// program: light text on dark backgrounds.
QPalette darkDesktopPalette()
{
    const QColor text(0xF0, 0xF0, 0xF0), window(0x35, 0x35, 0x35), base(0x2A, 0x2A, 0x2A);
    QPalette p(text, window, window.lighter(130), window.darker(130), window.darker(110), text, base);
    p.setColor(QPalette::Button, window);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::Highlight, QColor(0x35, 0x84, 0xE4));
    return p;
}

class DarkDesktop : public AppFixture {
protected:
    void SetUp() override
    {
        m_desktopPalette = QApplication::palette();
        QApplication::setPalette(darkDesktopPalette());
        AppFixture::SetUp();
        launch();
        window()->show();
        QApplication::processEvents();
    }

    void TearDown() override
    {
        AppFixture::TearDown();
        QApplication::setPalette(m_desktopPalette);
    }

    // Every text the user sees at the moment, with the contrast between its colour and its
    // background as drawn.
    std::map<QString, double> textContrasts() const
    {
        QApplication::processEvents();
        const QImage picture = window()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        std::map<QString, double> found;
        for (QWidget* w : window()->findChildren<QWidget*>()) {
            QString text;
            QRect area;
            if (auto* label = qobject_cast<QLabel*>(w); label && !label->text().isEmpty()) {
                text = label->text();
                area = label->contentsRect();
            } else if (auto* field = qobject_cast<QLineEdit*>(w)) {
                text = field->text();
                area = field->rect().adjusted(3, 3, -3, -3); // inside its frame
            } else if (auto* button = qobject_cast<QAbstractButton*>(w);
                       button && !button->text().isEmpty()) {
                text = button->text();
                area = button->rect().adjusted(4, 4, -4, -4); // inside its frame
            }
            if (text.isEmpty() || !shownOnTop(w))
                continue;
            area.translate(w->mapTo(window(), QPoint(0, 0)));
            found[text] = contrastIn(picture, area & picture.rect());
        }
        return found;
    }

private:
    bool shownOnTop(QWidget* w) const
    {
        if (!w->isVisibleTo(window()))
            return false;
        const QPoint centre = w->mapTo(window(), w->rect().center());
        QWidget* top = window()->childAt(centre);
        return top && (top == w || w->isAncestorOf(top));
    }

    // The background is the area's commonest colour; the text's colour is the one that stands out
    // most from it (the cores of anti-aliased glyphs have the text's full colour).
    static double contrastIn(const QImage& picture, const QRect& area)
    {
        std::map<QRgb, int> counts;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                ++counts[picture.pixel(x, y)];
        if (counts.empty())
            return 0.0;
        QRgb background = counts.begin()->first;
        for (const auto& [colour, count] : counts)
            if (count > counts[background])
                background = colour;
        double most = 1.0;
        for (const auto& [colour, count] : counts)
            most = std::max(most,
                platform::contrastRatio(
                    platform::fromQColor(QColor(colour)), platform::fromQColor(QColor(background))));
        return most;
    }

    QPalette m_desktopPalette;
};

constexpr double readable = 4.5;

TEST_F(DarkDesktop, ControlsAndTheFocusMarkTakeQtsLightPaletteNotTheDesktops)
{
    const QPalette light
        = std::unique_ptr<QStyle>(QStyleFactory::create(QStringLiteral("Fusion")))->standardPalette();
    const struct {
        const char* what;
        QWidget* widget;
    } widgets[] = {
        {"the field", platform::widgetOf(*vc->valueField)},
        {"the slider", platform::widgetOf(*vc->slider)},
        {"the Run button", platform::widgetOf(*vc->stopWatch)},
        {"the focus mark", &app->screen().focusRing()},
    };
    const QPalette::ColorRole roles[]
        = {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::Base, QPalette::Button,
            QPalette::Highlight, QPalette::HighlightedText, QPalette::PlaceholderText};
    for (const auto& w : widgets)
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            for (const QPalette::ColorRole role : roles)
                EXPECT_EQ(w.widget->palette().color(group, role), light.color(group, role))
                    << w.what << ", group " << group << ", role " << role;
}

// The field's menu (Undo, Cut, Copy, Paste, ...) is a window of its own, which does not inherit
// the screen's palette as the controls in it do.
TEST_F(DarkDesktop, TheFieldsContextMenuTakesQtsLightPaletteToo)
{
    const QPalette light
        = std::unique_ptr<QStyle>(QStyleFactory::create(QStringLiteral("Fusion")))->standardPalette();
    QWidget* field = platform::widgetOf(*vc->valueField);
    QContextMenuEvent rightClick(
        QContextMenuEvent::Mouse, QPoint(10, 10), field->mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(field, &rightClick);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr) << "a right click on the field opens its menu";
    EXPECT_GE(menu->actions().size(), 4) << "Undo, Cut, Copy, Paste and the rest";

    const QPalette::ColorRole roles[] = {QPalette::Window, QPalette::WindowText, QPalette::Text,
        QPalette::ButtonText, QPalette::Base, QPalette::Button, QPalette::Light, QPalette::Mid,
        QPalette::Dark, QPalette::Shadow, QPalette::Highlight, QPalette::HighlightedText};
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        for (const QPalette::ColorRole role : roles)
            EXPECT_EQ(menu->palette().color(group, role), light.color(group, role))
                << "group " << group << ", role " << role;
    menu->close();
    QApplication::processEvents();
}

TEST_F(DarkDesktop, EveryTextOfTheMainScreenReads)
{
    const auto texts = textContrasts();
    EXPECT_GE(texts.size(), 5u) << "the main screen's labels, field and buttons";
    for (const auto& [text, contrast] : texts)
        EXPECT_GE(contrast, readable) << text.toStdString();
}

TEST_F(DarkDesktop, TheSweepsStatusReadsToo)
{
    vc->stopWatchButtonWasPressed(nullptr); // "Sweeping" shows instead of "Stopped"
    runLoop->advance(9.0); // past the backdrop's slide
    const auto texts = textContrasts();
    bool sweeping = false;
    for (const auto& [text, contrast] : texts) {
        sweeping = sweeping || text.contains(QStringLiteral("Sweeping"));
        EXPECT_GE(contrast, readable) << text.toStdString();
    }
    EXPECT_TRUE(sweeping) << "the sweep's status was among the texts read";
    vc->stopWatchButtonWasPressed2(nullptr);
    runLoop->advance(10.0);
}

TEST_F(DarkDesktop, EveryRowOfTheValuesPanelReads)
{
    vc->tableButtonWasPressed(nullptr);
    runLoop->advance(1.0);
    const auto texts = textContrasts();
    int rows = 0;
    for (const auto& [text, contrast] : texts) {
        rows += text.startsWith(QStringLiteral("f("));
        EXPECT_GE(contrast, readable) << text.toStdString();
    }
    EXPECT_GE(rows, 5) << "rows of the values table in sight";
}

TEST_F(DarkDesktop, EveryTextOfTheInfoScreenReads)
{
    vc->info(nullptr);
    runLoop->advance(platform::FlipTransition::duration + 0.1);
    const auto texts = textContrasts();
    EXPECT_GE(texts.size(), 2u) << "the info screen's title, its text and Back";
    for (const auto& [text, contrast] : texts)
        EXPECT_GE(contrast, readable) << text.toStdString();
}

} // namespace
