// The desktop tests' main: a QApplication on the xcb platform of the X display given in DISPLAY. With
// no display the whole program reports itself skipped (ctest's SKIP_RETURN_CODE) instead of failing.

#include <gtest/gtest.h>

#include <QApplication>

#include <cstdio>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::puts("no X display (DISPLAY is empty): run these tests under scripts/desktop.sh");
        return 77;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
