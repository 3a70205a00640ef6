#include "platform/com/Registry.h"

#include "platform/runtime/Errors.h"
#include "platform/runtime/RegularFile.h"
#include "platform/runtime/SafeSave.h"
#include "platform/runtime/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

#include <cerrno>
#include <cstdlib>
#include <unistd.h>

namespace platform::com {

namespace {

QString& pathOverride()
{
    static QString p;
    return p;
}

QString escapeValue(const QString& v)
{
    QString out;
    out.reserve(v.size());
    for (QChar c : v) {
        switch (c.unicode()) {
        case '\\': out += QLatin1String("\\\\"); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\r': out += QLatin1String("\\r"); break;
        case '\t': out += QLatin1String("\\t"); break;
        default: out += c;
        }
    }
    return out;
}

QString unescapeValue(QStringView v)
{
    QString out;
    out.reserve(v.size());
    for (qsizetype i = 0; i < v.size(); ++i) {
        if (v[i] == QLatin1Char('\\') && i + 1 < v.size()) {
            const QChar n = v[++i];
            if (n == QLatin1Char('n')) out += QLatin1Char('\n');
            else if (n == QLatin1Char('r')) out += QLatin1Char('\r');
            else if (n == QLatin1Char('t')) out += QLatin1Char('\t');
            else out += n;
        } else {
            out += v[i];
        }
    }
    return out;
}

QString versionText(uint16_t major, uint16_t minor) { return QStringLiteral("%1.%2").arg(major).arg(minor); }

bool parseVersion(QStringView text, uint16_t* major, uint16_t* minor)
{
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return false;
    bool ok1 = false, ok2 = false;
    const uint maj = text.left(dot).toUInt(&ok1);
    const uint min = text.mid(dot + 1).toUInt(&ok2);
    if (!ok1 || !ok2 || maj > 0xFFFF || min > 0xFFFF)
        return false;
    *major = uint16_t(maj);
    *minor = uint16_t(min);
    return true;
}

bool readBool(const QString& v) { return v == QLatin1String("1") || v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0; }

} // namespace

QString ClassRegistry::path()
{
    if (!pathOverride().isEmpty())
        return pathOverride();
    if (const char* env = std::getenv("KESTRANE_CLASS_REGISTRY"); env && *env)
        return QString::fromLocal8Bit(env);
    const QString setting = runtime::platformSetting(QStringLiteral("COM"), QStringLiteral("ClassRegistry"));
    if (!setting.isEmpty())
        return setting;
    QString config = QString::fromLocal8Bit(std::getenv("XDG_CONFIG_HOME"));
    if (config.isEmpty())
        config = QDir::homePath() + QStringLiteral("/.config");
    return config + QStringLiteral("/kestrane/classes.reg");
}

void ClassRegistry::setPathOverride(const QString& file) { pathOverride() = file; }

ClassRegistry ClassRegistry::load()
{
    return fromText(QString::fromUtf8(runtime::readRegularFileOrEmpty(path())));
}

bool ClassRegistry::modify(const std::function<void(ClassRegistry&)>& change, runtime::SaveResult* failure)
{
    const auto fail = [failure](const runtime::SaveResult& why) {
        if (failure)
            *failure = why;
        return false;
    };
    const QString file = path();
    const QString folder = QFileInfo(file).absolutePath();
    if (!QDir().mkpath(folder))
        return fail(runtime::saveFailure(runtime::folderProblem(folder)));
    QLockFile lock(file + QStringLiteral(".lock"));
    lock.setStaleLockTime(10000);
    if (!lock.tryLock(10000)) {
        if (lock.error() == QLockFile::LockFailedError)
            return fail({runtime::errPathFileAccess, QStringLiteral("Another program holds the class registry's lock."),
                         EWOULDBLOCK});
        // The lock file could not be made: the folder is read-only, full or not ours.
        return fail(runtime::saveFailure(runtime::folderProblem(folder)));
    }
    ClassRegistry reg = load();
    change(reg);
    const runtime::SaveResult saved = runtime::saveFileReplacing(file, reg.toText().toUtf8());
    return saved ? true : fail(saved);
}

std::optional<ClassEntry> ClassRegistry::findClass(const CLSID& clsid) const
{
    for (const auto& c : m_classes)
        if (c.clsid == clsid)
            return c;
    return std::nullopt;
}

std::optional<CLSID> ClassRegistry::clsidFromProgId(const QString& progId) const
{
    for (const auto& [name, clsid] : m_progIds)
        if (name.compare(progId, Qt::CaseInsensitive) == 0)
            return clsid;
    return std::nullopt;
}

std::optional<TypeLibEntry> ClassRegistry::findTypeLib(const GUID& libid, uint16_t major, uint16_t minor) const
{
    for (const auto& t : m_typeLibs)
        if (t.libid == libid && t.majorVersion == major && t.minorVersion == minor)
            return t;
    return std::nullopt;
}

void ClassRegistry::registerClass(const ClassEntry& entry)
{
    unregisterClass(entry.clsid);
    m_classes.append(entry);
    if (!entry.progId.isEmpty()) {
        m_progIds.removeIf([&](const auto& p) { return p.first.compare(entry.progId, Qt::CaseInsensitive) == 0; });
        m_progIds.append({entry.progId, entry.clsid});
    }
}

void ClassRegistry::unregisterClass(const CLSID& clsid)
{
    m_classes.removeIf([&](const ClassEntry& c) { return c.clsid == clsid; });
    m_progIds.removeIf([&](const auto& p) { return p.second == clsid; });
}

void ClassRegistry::registerTypeLib(const TypeLibEntry& entry)
{
    unregisterTypeLib(entry.libid, entry.majorVersion, entry.minorVersion);
    m_typeLibs.append(entry);
}

void ClassRegistry::unregisterTypeLib(const GUID& libid, uint16_t major, uint16_t minor)
{
    m_typeLibs.removeIf([&](const TypeLibEntry& t) {
        return t.libid == libid && t.majorVersion == major && t.minorVersion == minor;
    });
}

QString ClassRegistry::toText() const
{
    QString out;
    auto line = [&](const QString& key, const QString& value) {
        out += key + QLatin1Char('=') + escapeValue(value) + QLatin1Char('\n');
    };
    for (const auto& c : m_classes) {
        out += QStringLiteral("[Class %1]\n").arg(c.clsid.toString());
        line(QStringLiteral("Name"), c.name);
        line(QStringLiteral("Library"), c.libraryPath);
        if (!c.progId.isEmpty())
            line(QStringLiteral("ProgID"), c.progId);
        if (c.control)
            line(QStringLiteral("Control"), QStringLiteral("1"));
        if (!c.typeLib.isNull()) {
            line(QStringLiteral("TypeLib"), c.typeLib.toString());
            line(QStringLiteral("Version"), c.version);
        }
        for (auto it = c.extra.cbegin(); it != c.extra.cend(); ++it)
            line(it.key(), it.value());
        out += QLatin1Char('\n');
    }
    for (const auto& [name, clsid] : m_progIds) {
        out += QStringLiteral("[ProgID %1]\n").arg(escapeValue(name));
        line(QStringLiteral("CLSID"), clsid.toString());
        out += QLatin1Char('\n');
    }
    for (const auto& t : m_typeLibs) {
        out += QStringLiteral("[TypeLib %1 %2]\n").arg(t.libid.toString(), versionText(t.majorVersion, t.minorVersion));
        line(QStringLiteral("Name"), t.name);
        line(QStringLiteral("Locale"), QStringLiteral("0x") + QString::number(t.lcid, 16));
        line(QStringLiteral("Library"), t.libraryPath);
        if (t.control)
            line(QStringLiteral("Control"), QStringLiteral("1"));
        out += QLatin1Char('\n');
    }
    return out;
}

ClassRegistry ClassRegistry::fromText(const QString& text)
{
    ClassRegistry reg;
    enum class Section { None, Class, ProgId, TypeLib } section = Section::None;
    ClassEntry cls;
    TypeLibEntry lib;
    QString progId;
    std::optional<CLSID> progClsid;
    bool valid = false;

    auto flush = [&] {
        if (valid) {
            if (section == Section::Class)
                reg.m_classes.append(cls);
            else if (section == Section::ProgId && progClsid)
                reg.m_progIds.append({progId, *progClsid});
            else if (section == Section::TypeLib)
                reg.m_typeLibs.append(lib);
        }
        section = Section::None;
        valid = false;
    };

    const QStringList lines = text.split(QLatin1Char('\n'));
    for (QString raw : lines) {
        if (raw.endsWith(QLatin1Char('\r')))
            raw.chop(1);
        const QString l = raw.trimmed();
        if (l.isEmpty() || l.startsWith(QLatin1Char(';')))
            continue;
        if (l.startsWith(QLatin1Char('[')) && l.endsWith(QLatin1Char(']'))) {
            flush();
            const QString head = l.mid(1, l.size() - 2);
            const qsizetype space = head.indexOf(QLatin1Char(' '));
            const QString kind = head.left(space);
            const QString rest = space < 0 ? QString() : head.mid(space + 1).trimmed();
            if (kind == QLatin1String("Class")) {
                cls = ClassEntry();
                if (auto g = GUID::fromString(rest)) {
                    cls.clsid = *g;
                    section = Section::Class;
                    valid = true;
                }
            } else if (kind == QLatin1String("ProgID")) {
                progId = unescapeValue(rest);
                progClsid.reset();
                section = Section::ProgId;
                valid = !progId.isEmpty();
            } else if (kind == QLatin1String("TypeLib")) {
                lib = TypeLibEntry();
                const QStringList parts = rest.split(QLatin1Char(' '), Qt::SkipEmptyParts);
                if (parts.size() == 2) {
                    auto g = GUID::fromString(parts[0]);
                    if (g && parseVersion(parts[1], &lib.majorVersion, &lib.minorVersion)) {
                        lib.libid = *g;
                        section = Section::TypeLib;
                        valid = true;
                    }
                }
            }
            continue;
        }
        if (!valid)
            continue;
        const qsizetype eq = raw.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString key = raw.left(eq).trimmed();
        const QString value = unescapeValue(QStringView(raw).mid(eq + 1));
        if (section == Section::Class) {
            if (key == QLatin1String("Name")) cls.name = value;
            else if (key == QLatin1String("Library")) cls.libraryPath = value;
            else if (key == QLatin1String("ProgID")) cls.progId = value;
            else if (key == QLatin1String("Control")) cls.control = readBool(value);
            else if (key == QLatin1String("TypeLib")) cls.typeLib = GUID::fromString(value).value_or(GUID{});
            else if (key == QLatin1String("Version")) cls.version = value;
            else cls.extra.insert(key, value);
        } else if (section == Section::ProgId) {
            if (key == QLatin1String("CLSID"))
                progClsid = GUID::fromString(value);
        } else if (section == Section::TypeLib) {
            if (key == QLatin1String("Name")) lib.name = value;
            else if (key == QLatin1String("Library")) lib.libraryPath = value;
            else if (key == QLatin1String("Control")) lib.control = readBool(value);
            else if (key == QLatin1String("Locale")) {
                bool ok = false;
                const uint v = value.startsWith(QLatin1String("0x")) ? value.mid(2).toUInt(&ok, 16) : value.toUInt(&ok);
                lib.lcid = ok ? v : 0;
            }
        }
    }
    flush();
    return reg;
}

} // namespace platform::com
