// kestranepro: the debt consolidation planner.
#include "planner/core/PlanDocument.h"
#include "planner/frmMain.h"
#include "platform/runtime/App.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QApplication app(argc, argv);
    platform::runtime::App().setTitle(planner::programTitle);
    frmMain::instance().Show();
    return app.exec();
}
