#include "platform/scripting/FileSystemObject.h"

#include "platform/runtime/Errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

using namespace platform::runtime;

namespace platform::scripting {

namespace {

// Without trailing separators, keeping a lone root.
QString trimmed(const QString& path)
{
    QString p = path;
    while (p.size() > 1 && p.endsWith('/'))
        p.chop(1);
    return p;
}

QString joined(const QString& folder, const QString& name)
{
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

// "*" any run of characters, "?" one character, everything else itself.
QString wildcardPattern(const QString& name)
{
    QString out = QStringLiteral("(?s)\\A");
    for (QChar c : name) {
        if (c == '*')
            out += QStringLiteral(".*");
        else if (c == '?')
            out += '.';
        else
            out += QRegularExpression::escape(QString(c));
    }
    return out + QStringLiteral("\\z");
}

} // namespace

QString Folder::Name() const { return FileSystemObject().GetFileName(m_path); }

QList<File> Folder::Files() const
{
    QList<File> out;
    const QFileInfoList infos =
        QDir(m_path).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& fi : infos)
        out.append(File{fi.fileName(), joined(m_path, fi.fileName()), fi.size()});
    return out;
}

QList<Folder> Folder::SubFolders() const
{
    QList<Folder> out;
    const QStringList names =
        QDir(m_path).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
    for (const QString& n : names)
        out.append(Folder(joined(m_path, n)));
    return out;
}

Folder FileSystemObject::GetFolder(const QString& path) const
{
    if (path.isEmpty() || !QFileInfo(path).isDir())
        raiseError(errPathNotFound);
    return Folder(trimmed(QDir::cleanPath(QFileInfo(path).absoluteFilePath())));
}

bool FileSystemObject::FileExists(const QString& path) const
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

bool FileSystemObject::FolderExists(const QString& path) const
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

void FileSystemObject::DeleteFile(const QString& fileSpec, bool force) const
{
    const QString spec = trimmed(fileSpec);
    const QString name = GetFileName(spec);
    if (spec.isEmpty() || name.isEmpty())
        raiseError(errFileNotFound);
    QStringList targets;
    if (name.contains('*') || name.contains('?')) {
        QString folder = GetParentFolderName(spec);
        if (folder.isEmpty())
            folder = QStringLiteral(".");
        if (!QFileInfo(folder).isDir())
            raiseError(errPathNotFound);
        const QRegularExpression re(wildcardPattern(name));
        const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
        for (const QString& n : names)
            if (re.match(n).hasMatch())
                targets.append(joined(folder, n));
    } else if (QFileInfo(spec).isFile()) {
        targets.append(spec);
    }
    if (targets.isEmpty())
        raiseError(errFileNotFound);
    for (const QString& t : targets) {
        QFile file(t);
        if (!force && !QFileInfo(t).isWritable())
            raiseError(errPermissionDenied);
        if (!file.remove())
            raiseError(errPermissionDenied);
    }
}

QString FileSystemObject::GetFileName(const QString& path) const
{
    const QString p = trimmed(path);
    if (p == QLatin1String("/"))
        return {};
    return p.mid(p.lastIndexOf('/') + 1);
}

QString FileSystemObject::GetParentFolderName(const QString& path) const
{
    const QString p = trimmed(path);
    const qsizetype slash = p.lastIndexOf('/');
    if (slash < 0 || p == QLatin1String("/"))
        return {};
    if (slash == 0)
        return QStringLiteral("/");
    return trimmed(p.left(slash));
}

QString FileSystemObject::GetBaseName(const QString& path) const
{
    const QString name = GetFileName(path);
    const qsizetype dot = name.lastIndexOf('.');
    return dot < 0 ? name : name.left(dot);
}

QString FileSystemObject::GetExtensionName(const QString& path) const
{
    const QString name = GetFileName(path);
    const qsizetype dot = name.lastIndexOf('.');
    return dot < 0 ? QString() : name.mid(dot + 1);
}

QString FileSystemObject::BuildPath(const QString& path, const QString& name) const
{
    if (path.isEmpty())
        return name;
    if (name.isEmpty())
        return path;
    QString left = path;
    while (left.size() > 1 && left.endsWith('/'))
        left.chop(1);
    qsizetype skip = 0;
    while (skip < name.size() && name.at(skip) == '/')
        ++skip;
    return left == QLatin1String("/") ? left + name.mid(skip) : left + '/' + name.mid(skip);
}

QString FileSystemObject::GetTempName() const
{
    const QString digits = QStringLiteral("%1").arg(QRandomGenerator::global()->bounded(0x100000), 5, 16, QChar('0'));
    return QStringLiteral("rad") + digits.toUpper() + QStringLiteral(".tmp");
}

} // namespace platform::scripting
