// The main of the GUI tests: Qt's offscreen platform unless the environment names another.
#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char* argv[])
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    // The tests run modal loops of their own; the application's loop never runs.
    QApplication::setQuitOnLastWindowClosed(false);
    return RUN_ALL_TESTS();
}
