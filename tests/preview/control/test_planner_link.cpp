// The planner reaches the control only through the class registry: its program must not link the
// control library, directly or through another library.
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

QString run(const QString& program, const QStringList& args, bool* ok)
{
    QProcess p;
    p.start(program, args);
    *ok = p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

} // namespace

TEST(PlannerLink, ThePlannerProgramDoesNotLinkTheControlLibrary)
{
    const QString planner = QStringLiteral(PROJECT_BINARY_DIR "/bin/kestranepro");
    if (!QFileInfo::exists(planner))
        GTEST_SKIP() << "the planner program is not built yet: " << qPrintable(planner);

    bool ok = false;
    const QString dynamic = run(QStringLiteral("readelf"), {QStringLiteral("-d"), planner}, &ok);
    ASSERT_TRUE(ok) << "readelf failed on " << qPrintable(planner);
    ASSERT_TRUE(dynamic.contains(QStringLiteral("(NEEDED)"))) << qPrintable(dynamic);
    EXPECT_FALSE(dynamic.contains(QStringLiteral("libPreview"))) << qPrintable(dynamic);

    // Everything the loader would bring in, libraries of libraries included.
    const QString loaded = run(QStringLiteral("ldd"), {planner}, &ok);
    ASSERT_TRUE(ok) << "ldd failed on " << qPrintable(planner);
    EXPECT_FALSE(loaded.contains(QStringLiteral("libPreview"))) << qPrintable(loaded);
}
