// The main of every test program: prepares the process, then runs the tests inside a QApplication.
// Every test starts from the state of a fresh process: a listener resets the process-wide state of the
// platform layer and of the libraries after each test and gives the next one new settings folders.
#include "tests/support/TestEnvironment.h"

#include <QApplication>
#include <gmock/gmock.h>

namespace {

class StateReset : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { testenv::beginTest(); }
    void OnTestEnd(const ::testing::TestInfo&) override { testenv::endTest(); }
};

} // namespace

int main(int argc, char** argv)
{
    testenv::prepareProcess();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    ::testing::InitGoogleMock(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new StateReset);
    return RUN_ALL_TESTS();
}
