// The WebAssembly lane's test program: the desktop lane's Qt-free tests, run under Node.

#include <gtest/gtest.h>

#include <clocale>

int main(int argc, char** argv)
{
    // Emscripten's C library (musl) takes any locale name but always writes "." itself, so the test
    // that numbers keep their "." under a comma locale finds no comma locale in force and fails its
    // own check of that: it has nothing to test here. A --gtest_filter given on the command line
    // still wins.
    GTEST_FLAG_SET(filter, "-Strings.PointIsTheDecimalPointInACommaLocale");
    std::setlocale(LC_NUMERIC, "C");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
