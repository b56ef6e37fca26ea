// The WebAssembly lane's test program: the desktop lane's Qt-free tests, run under Node.

#include <gtest/gtest.h>

#include <clocale>

int main(int argc, char** argv)
{
    // Two tests are left out. Emscripten's C library (musl) takes any locale name but always writes
    // "." itself, so the test that numbers keep their "." under a comma locale finds no comma locale
    // in force and fails its own check of that: it has nothing to test here. GoogleTest reads what
    // is written to stderr by pointing file descriptor 2 at a file, which emscripten's stderr does
    // not write through under Node, so the silent run's test, which reads the launch's one line
    // there, runs on the desktop only. A --gtest_filter given on the command line still wins.
    GTEST_FLAG_SET(filter,
        "-Strings.PointIsTheDecimalPointInACommaLocale:RunStop.RunsWithoutSoundWhenTheFileCannotBeUsed");
    std::setlocale(LC_NUMERIC, "C");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
