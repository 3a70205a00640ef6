#include "tests/support/TestEnvironment.h"


#include "platform/com/Dispatch.h"
#include "platform/com/Registry.h"
#include "platform/forms/Form.h"
#include "platform/forms/Testing.h"
#include "platform/printing/Printer.h"
#include "platform/runtime/Locale.h"
#include "platform/runtime/OleDate.h"
#include "platform/runtime/Random.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>
#include <vector>

namespace testenv {
namespace {
std::unique_ptr<QTemporaryDir>& holder()
{
    static std::unique_ptr<QTemporaryDir> dir;
    return dir;
}
} // namespace

void prepareProcess()
{
    if (holder())
        return;
    holder() = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/kestrane-test-XXXXXX"));
    const QByteArray root = holder()->path().toUtf8();
    QDir(holder()->path()).mkpath(QStringLiteral("config"));
    QDir(holder()->path()).mkpath(QStringLiteral("data"));
    QDir(holder()->path()).mkpath(QStringLiteral("cache"));
    QDir(holder()->path()).mkpath(QStringLiteral("runtime"));
    QFile::setPermissions(holder()->path() + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    setenv("HOME", root.constData(), 1);
    setenv("XDG_CONFIG_HOME", (root + "/config").constData(), 1);
    setenv("XDG_DATA_HOME", (root + "/data").constData(), 1);
    setenv("XDG_CACHE_HOME", (root + "/cache").constData(), 1);
    setenv("XDG_RUNTIME_DIR", (root + "/runtime").constData(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("QT_FONT_DPI", "96", 1);
    setenv("QT_ENABLE_HIGHDPI_SCALING", "0", 1);
    setenv("FONTCONFIG_FILE", PROJECT_SOURCE_DIR "/platform/resources/fonts.conf", 1);
    setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu --disable-background-networking", 1);
    setenv("LC_ALL", "en_US.UTF-8", 1);
    setenv("LANG", "en_US.UTF-8", 1);
    setenv("TZ", "UTC", 1);
}

void freshHome()
{
    const QString root = tempDir();
    for (const char* sub : {"config", "data", "cache"}) {
        QDir dir(root + QLatin1Char('/') + QLatin1String(sub));
        dir.removeRecursively();
        dir.mkpath(QStringLiteral("."));
    }
    const QByteArray r = root.toUtf8();
    setenv("HOME", r.constData(), 1);
    setenv("XDG_CONFIG_HOME", (r + "/config").constData(), 1);
    setenv("XDG_DATA_HOME", (r + "/data").constData(), 1);
    setenv("XDG_CACHE_HOME", (r + "/cache").constData(), 1);
}

QString tempDir()
{
    prepareProcess();
    return holder()->path();
}

QString configDir()
{
    prepareProcess();
    return qEnvironmentVariable("XDG_CONFIG_HOME");
}

QString makeTempSubdir(const QString& name)
{
    QDir root(tempDir());
    QString candidate = name;
    for (int i = 1; root.exists(candidate); ++i)
        candidate = name + QString::number(i);
    root.mkpath(candidate);
    return root.filePath(candidate);
}

void beginTest()
{
    const QString home = makeTempSubdir(QStringLiteral("test"));
    for (const char* name : {"config", "data", "cache"})
        QDir(home).mkpath(QString::fromLatin1(name));
    const QByteArray root = home.toUtf8();
    setenv("XDG_CONFIG_HOME", (root + "/config").constData(), 1);
    setenv("XDG_DATA_HOME", (root + "/data").constData(), 1);
    setenv("XDG_CACHE_HOME", (root + "/cache").constData(), 1);
}

namespace {
std::vector<std::function<void()>>& resets()
{
    static std::vector<std::function<void()>> list;
    return list;
}
} // namespace

bool addStateReset(std::function<void()> reset)
{
    resets().push_back(std::move(reset));
    return true;
}

void endTest()
{
    // Windows go first: unloading one may still reach the libraries' state, which is reset after.
    platform::forms::releaseDefaultInstances();
    for (auto it = resets().rbegin(); it != resets().rend(); ++it)
        (*it)();
    platform::forms::testing::resetHooks();
    platform::printing::useSystemPrinters();
    platform::runtime::resetUserLocale();
    platform::runtime::setTodayForTests(std::nullopt);
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    platform::com::ClassRegistry::setPathOverride(QString());
    platform::com::installRuntimeHooks();
    platform::runtime::setRndSeed(327680); // where the generator of a fresh process starts
}

QString sourceDir() { return QStringLiteral(PROJECT_SOURCE_DIR); }
QString binaryDir() { return QStringLiteral(PROJECT_BINARY_DIR); }

bool waitUntil(const std::function<bool()>& done, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

} // namespace testenv
