// The main of the desktop tests: the usual test process on a real X display with a window manager
// and a notification area.
#include "tests/support/DesktopSession.h"
#include "tests/support/TestEnvironment.h"

#include <QApplication>
#include <gmock/gmock.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleMock(&argc, argv);
    // Listing the tests needs no display.
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
    testenv::prepareProcess();
    if (!desktop::start())
        return 1;
    QApplication app(argc, argv);
    const int rc = RUN_ALL_TESTS();
    desktop::stop();
    return rc;
}
