#include "platform/runtime/App.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace platform::runtime {

namespace {

QString withoutTrailingSeparator(QString path)
{
    path = QDir::fromNativeSeparators(path);
    while (path.size() > 1 && path.endsWith('/'))
        path.chop(1);
    return path;
}

QString executablePath()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    // Before the application object exists the kernel still knows the executable.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

} // namespace

AppObject::AppObject(QString title, int16_t major, int16_t minor, int16_t revision)
    : Major(major), Minor(minor), Revision(revision), m_title(std::move(title))
{
}

QString AppObject::Path() const
{
    if (!m_path.isEmpty())
        return m_path;
    return withoutTrailingSeparator(QFileInfo(executablePath()).absolutePath());
}

void AppObject::setPath(const QString& path) { m_path = path.isEmpty() ? QString() : withoutTrailingSeparator(path); }

QString AppObject::EXEName() const
{
    if (!m_exeName.isEmpty())
        return m_exeName;
    return QFileInfo(executablePath()).completeBaseName();
}

void AppObject::setEXEName(const QString& name) { m_exeName = name; }

QString AppObject::Title() const { return m_title.isEmpty() ? EXEName() : m_title; }

void AppObject::setTitle(const QString& title) { m_title = title; }

AppObject& App()
{
    static AppObject app;
    return app;
}

} // namespace platform::runtime
