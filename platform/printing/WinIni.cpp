#include "platform/printing/WinIni.h"

#include "platform/printing/Printer.h"
#include "platform/runtime/CodePage.h"
#include "platform/runtime/RegularFile.h"
#include "platform/runtime/SafeSave.h"
#include "platform/runtime/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace platform::printing {
namespace {

const QString kPrinterPorts = QStringLiteral("PrinterPorts");
const QString kWindows = QStringLiteral("windows");
const QString kDevice = QStringLiteral("Device");

bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// One line of a section: an entry, or any other line (comment, blank), kept as it was.
struct Line {
    bool entry = false;
    QString key;
    QString value;   // as written after "=", surrounding blanks removed
    QString raw;
};

struct Section {
    QString name;
    QList<Line> lines;
};

struct IniFile {
    QList<Line> preamble;
    QList<Section> sections;

    Section* find(const QString& name)
    {
        for (Section& s : sections)
            if (sameName(s.name, name))
                return &s;
        return nullptr;
    }
};

IniFile load()
{
    IniFile ini;
    const QString text = runtime::fromAnsi(runtime::readRegularFileOrEmpty(winIniPath()));
    Section* current = nullptr;
    for (QString line : text.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(QLatin1Char('['))) {
            const qsizetype close = trimmed.indexOf(QLatin1Char(']'));
            Section s;
            s.name = trimmed.mid(1, close < 0 ? -1 : close - 1).trimmed();
            ini.sections.append(s);
            current = &ini.sections.last();
            continue;
        }
        Line l;
        l.raw = line;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // An entry has a name: a line like " =v" is kept as it stands but names nothing.
        if (eq > 0 && !trimmed.startsWith(QLatin1Char(';')) && !line.left(eq).trimmed().isEmpty()) {
            l.entry = true;
            l.key = line.left(eq).trimmed();
            l.value = line.mid(eq + 1).trimmed();
        }
        if (current)
            current->lines.append(l);
        else
            ini.preamble.append(l);
    }
    // A file ending with a newline yields one empty last line; it is written back by save().
    QList<Line>& tail = ini.sections.isEmpty() ? ini.preamble : ini.sections.last().lines;
    if (!tail.isEmpty() && !tail.last().entry && tail.last().raw.isEmpty())
        tail.removeLast();
    return ini;
}

bool save(const IniFile& ini)
{
    QString text;
    const auto put = [&text](const Line& l) {
        text += l.entry ? l.key + QLatin1Char('=') + l.value : l.raw;
        text += QLatin1String("\r\n");
    };
    for (const Line& l : ini.preamble)
        put(l);
    for (const Section& s : ini.sections) {
        text += QLatin1Char('[') + s.name + QLatin1String("]\r\n");
        for (const Line& l : s.lines)
            put(l);
    }
    const QString path = winIniPath();
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    return bool(runtime::saveFileReplacing(path, runtime::toAnsi(text)));
}

QString unquote(const QString& value)
{
    if (value.size() >= 2 && ((value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
                              || (value.startsWith(QLatin1Char('\'')) && value.endsWith(QLatin1Char('\'')))))
        return value.mid(1, value.size() - 2);
    return value;
}

QString portsEntry(const PrinterDevice& d)
{
    return d.DriverName() + QLatin1Char(',') + d.Port() + QLatin1String(",15,45");
}

std::optional<QString> defaultDevice()
{
    const PrinterDevice* d = defaultPrinterDevice();
    if (!d)
        return std::nullopt;
    return d->DeviceName() + QLatin1Char(',') + d->DriverName() + QLatin1Char(',') + d->Port();
}

bool fitsLine(const QString& text)
{
    return !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r'));
}

bool fitsKey(const QString& key)
{
    const QString trimmed = key.trimmed();
    return !trimmed.isEmpty() && !trimmed.startsWith(QLatin1Char('[')) && !trimmed.startsWith(QLatin1Char(';'))
           && !key.contains(QLatin1Char('=')) && fitsLine(key);
}

} // namespace

QString winIniPath()
{
    // Beside the settings store, in the layer's own configuration folder.
    return QFileInfo(runtime::settingsFolder()).path() + QStringLiteral("/win.ini");
}

QStringList profileSectionNames()
{
    IniFile ini = load();
    QStringList names;
    for (const Section& s : ini.sections)
        names.append(s.name);
    const auto add = [&names](const QString& name) {
        for (const QString& n : names)
            if (sameName(n, name))
                return;
        names.append(name);
    };
    add(kWindows);
    add(kPrinterPorts);
    return names;
}

bool profileSectionExists(const QString& section)
{
    if (sameName(section, kPrinterPorts) || sameName(section, kWindows))
        return true;
    IniFile ini = load();
    return ini.find(section) != nullptr;
}

QStringList profileKeyNames(const QString& section)
{
    QStringList keys;
    if (sameName(section, kPrinterPorts)) {
        const PrintersCollection& printers = Printers();
        for (int32_t i = 0; i < printers.Count(); ++i)
            keys.append(printers.Item(i).DeviceName());
        return keys;
    }
    IniFile ini = load();
    bool hasDevice = false;
    if (const Section* s = ini.find(section)) {
        for (const Line& l : s->lines) {
            if (!l.entry)
                continue;
            keys.append(l.key);
            hasDevice = hasDevice || sameName(l.key, kDevice);
        }
    }
    if (sameName(section, kWindows) && !hasDevice && defaultPrinterDevice())
        keys.append(kDevice);
    return keys;
}

std::optional<QString> storedProfileValue(const QString& section, const QString& key)
{
    IniFile ini = load();
    if (const Section* s = ini.find(section))
        for (const Line& l : s->lines)
            if (l.entry && sameName(l.key, key))
                return unquote(l.value);
    return std::nullopt;
}

std::optional<QString> profileValue(const QString& section, const QString& key)
{
    if (sameName(section, kPrinterPorts)) {
        const PrintersCollection& printers = Printers();
        for (int32_t i = 0; i < printers.Count(); ++i)
            if (sameName(printers.Item(i).DeviceName(), key))
                return portsEntry(printers.Item(i));
        return std::nullopt;
    }
    if (sameName(section, kWindows) && sameName(key, kDevice))
        return defaultDevice();
    return storedProfileValue(section, key);
}

bool writeProfileValue(const QString& section, const QString& key, const QString& value)
{
    if (section.isNull() || sameName(section, kPrinterPorts))
        return false;
    // Only what reads back as written goes into the file: a blank key, or a key that would read as a
    // header, a comment or another split of its line, would change other entries instead.
    if (!key.isNull() && !fitsKey(key))
        return false;
    if (!fitsLine(section) || section.contains(QLatin1Char(']')) || !fitsLine(value))
        return false;
    IniFile ini = load();
    Section* s = ini.find(section);
    if (key.isNull()) {
        if (s)
            ini.sections.removeIf([&section](const Section& x) { return sameName(x.name, section); });
        return save(ini);
    }
    if (!s) {
        if (value.isNull())
            return true;
        ini.sections.append(Section{section, {}});
        s = &ini.sections.last();
    }
    for (qsizetype i = 0; i < s->lines.size(); ++i) {
        Line& l = s->lines[i];
        if (!l.entry || !sameName(l.key, key))
            continue;
        if (value.isNull())
            s->lines.removeAt(i);
        else
            l.value = value;
        return save(ini);
    }
    if (value.isNull())
        return true;
    Line l;
    l.entry = true;
    l.key = key;
    l.value = value;
    // New entries go after the section's last entry, before trailing blank lines and comments.
    qsizetype at = s->lines.size();
    while (at > 0 && !s->lines[at - 1].entry)
        --at;
    s->lines.insert(at, l);
    return save(ini);
}

} // namespace platform::printing
