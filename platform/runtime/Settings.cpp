#include "platform/runtime/Settings.h"

#include "platform/runtime/Errors.h"
#include "platform/runtime/RegularFile.h"
#include "platform/runtime/SafeSave.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cstdlib>

namespace platform::runtime {

namespace {

QString fold(const QString& s) { return s.toCaseFolded(); }

struct Section {
    QString name;
    QList<QPair<QString, QString>> entries;

    qsizetype indexOf(const QString& key) const
    {
        const QString k = fold(key);
        for (qsizetype i = 0; i < entries.size(); ++i)
            if (fold(entries[i].first) == k)
                return i;
        return -1;
    }
};

struct IniFile {
    QList<Section> sections;

    Section* find(const QString& name)
    {
        const QString n = fold(name);
        for (Section& s : sections)
            if (fold(s.name) == n)
                return &s;
        return nullptr;
    }
};

// Escapes for names and values; `extra` lists the further characters that take a backslash.
QString escape(const QString& text, const QString& extra = {})
{
    QString out;
    out.reserve(text.size());
    for (QChar ch : text) {
        switch (ch.unicode()) {
        case '\\': out += QLatin1String("\\\\"); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\r': out += QLatin1String("\\r"); break;
        case '\t': out += QLatin1String("\\t"); break;
        default:
            if (extra.contains(ch))
                out += '\\';
            out += ch;
        }
    }
    return out;
}

QString escapeKey(const QString& key)
{
    QString out = escape(key, QStringLiteral("="));
    if (out.startsWith('[') || out.startsWith(';'))
        out.prepend('\\');
    return out;
}

// Reads an escaped text up to an unescaped `stop` (or the end); `pos` is left on the stop character.
QString unescape(const QString& line, qsizetype& pos, QChar stop)
{
    QString out;
    while (pos < line.size()) {
        const QChar ch = line.at(pos);
        if (ch == '\\' && pos + 1 < line.size()) {
            const QChar next = line.at(pos + 1);
            switch (next.unicode()) {
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            default: out += next;
            }
            pos += 2;
            continue;
        }
        if (!stop.isNull() && ch == stop)
            break;
        out += ch;
        ++pos;
    }
    return out;
}

QString configHome()
{
    const QByteArray xdg = qgetenv("XDG_CONFIG_HOME");
    if (!xdg.isEmpty() && QDir::isAbsolutePath(QString::fromLocal8Bit(xdg)))
        return QString::fromLocal8Bit(xdg);
    return QDir::homePath() + QStringLiteral("/.config");
}

QString fileNameFor(const QString& appName)
{
    QString out;
    for (qsizetype i = 0; i < appName.size(); ++i) {
        const QChar ch = appName.at(i);
        const bool bad = ch == '/' || ch == '\\' || ch == '%' || ch.unicode() < 0x20 || ch.unicode() == 0x7F ||
                         (i == 0 && ch == '.');
        if (bad)
            out += QStringLiteral("%%1").arg(ch.unicode(), 2, 16, QChar('0')).toUpper();
        else
            out += ch;
    }
    return out + QStringLiteral(".ini");
}

// The file of an application: an existing one whose name matches without regard to case, else the
// name built from the application name as given.
QString locate(const QString& appName)
{
    const QString folder = settingsFolder();
    const QString wanted = fileNameFor(appName);
    QDir dir(folder);
    if (dir.exists()) {
        if (QFileInfo::exists(dir.filePath(wanted)))
            return dir.filePath(wanted);
        const QString w = fold(wanted);
        const QStringList files = dir.entryList({QStringLiteral("*.ini")}, QDir::Files);
        for (const QString& f : files)
            if (fold(f) == w)
                return dir.filePath(f);
    }
    return dir.filePath(wanted);
}

IniFile load(const QString& path)
{
    IniFile ini;
    // Only a regular file holds settings: a named pipe in its place would block every reader.
    const QString text = QString::fromUtf8(readRegularFileOrEmpty(path));
    Section* current = nullptr;
    for (QString line : text.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty() || line.startsWith(';'))
            continue;
        qsizetype pos = 0;
        if (line.startsWith('[')) {
            pos = 1;
            const QString name = unescape(line, pos, ']');
            current = ini.find(name);
            if (!current) {
                ini.sections.append(Section{name, {}});
                current = &ini.sections.last();
            }
            continue;
        }
        if (!current)
            continue; // lines before the first section belong to nothing
        const QString key = unescape(line, pos, '=');
        if (pos >= line.size() || key.isEmpty())
            continue; // no "=", or no name: not a setting
        ++pos;
        const QString value = unescape(line, pos, QChar());
        const qsizetype at = current->indexOf(key);
        if (at >= 0)
            current->entries[at].second = value;
        else
            current->entries.append({key, value});
    }
    return ini;
}

// Removes an application's settings file; a name that stands for anything but a regular file is not
// removed either (error 75).
void removeFile(const QString& path)
{
    const QFileInfo file(path);
    if (!file.exists())
        return;
    if (!file.isFile() || !QFile::remove(path))
        raiseError(errPathFileAccess);
}

void store(const QString& path, const IniFile& ini)
{
    QString text;
    for (const Section& s : ini.sections) {
        if (s.entries.isEmpty())
            continue;
        if (!text.isEmpty())
            text += '\n';
        text += '[' + escape(s.name, QStringLiteral("]")) + QStringLiteral("]\n");
        for (const auto& [key, value] : s.entries)
            text += escapeKey(key) + '=' + escape(value) + '\n';
    }
    if (text.isEmpty()) {
        // Nothing left: the application has no settings and no file.
        removeFile(path);
        return;
    }
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        raiseError(errPathFileAccess);
    saveFileOrRaise(path, text.toUtf8());
}

} // namespace

QString settingsFolder() { return configHome() + QStringLiteral("/kestrane/settings"); }

QString settingsFile(const QString& appName) { return locate(appName); }

QString GetSetting(const QString& appName, const QString& section, const QString& key, const QString& defaultValue)
{
    if (appName.isEmpty() || section.isEmpty() || key.isEmpty())
        return defaultValue;
    IniFile ini = load(locate(appName));
    const Section* s = ini.find(section);
    if (!s)
        return defaultValue;
    const qsizetype at = s->indexOf(key);
    return at >= 0 ? s->entries[at].second : defaultValue;
}

void SaveSetting(const QString& appName, const QString& section, const QString& key, const QString& value)
{
    if (appName.isEmpty() || section.isEmpty() || key.isEmpty())
        raiseError(errInvalidCall);
    const QString path = locate(appName);
    IniFile ini = load(path);
    Section* s = ini.find(section);
    if (!s) {
        ini.sections.append(Section{section, {}});
        s = &ini.sections.last();
    }
    const qsizetype at = s->indexOf(key);
    if (at >= 0) {
        if (s->entries[at].second == value && QFileInfo::exists(path))
            return;
        s->entries[at].second = value;
    } else {
        s->entries.append({key, value});
    }
    store(path, ini);
}

void DeleteSetting(const QString& appName, const QString& section, const QString& key)
{
    if (appName.isEmpty())
        return;
    const QString path = locate(appName);
    if (!QFileInfo::exists(path))
        return;
    if (section.isEmpty()) {
        removeFile(path);
        return;
    }
    IniFile ini = load(path);
    Section* s = ini.find(section);
    if (!s)
        return;
    if (key.isEmpty()) {
        s->entries.clear();
    } else {
        const qsizetype at = s->indexOf(key);
        if (at < 0)
            return;
        s->entries.removeAt(at);
    }
    store(path, ini);
}

QList<QPair<QString, QString>> GetAllSettings(const QString& appName, const QString& section)
{
    if (appName.isEmpty() || section.isEmpty())
        return {};
    IniFile ini = load(locate(appName));
    const Section* s = ini.find(section);
    return s ? s->entries : QList<QPair<QString, QString>>{};
}

QString platformSetting(const QString& section, const QString& key, const QString& defaultValue)
{
    return GetSetting(QString::fromLatin1(kPlatformSettingsApp), section, key, defaultValue);
}

void setPlatformSetting(const QString& section, const QString& key, const QString& value)
{
    SaveSetting(QString::fromLatin1(kPlatformSettingsApp), section, key, value);
}

} // namespace platform::runtime
