#include <QApplication>

#include "platform/qt/Accessibility.h"

#include <gtest/gtest.h>

#include <clocale>

int main(int argc, char** argv)
{
    // The platform runs offscreen in unit tests; nothing needs a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    platform::installAccessibility();
    std::setlocale(LC_NUMERIC, "C");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
