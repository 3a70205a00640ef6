// The settings store over any file in an application's place: every section and key the file holds
// reads, a value saved reads back as saved, and saving or deleting one key keeps every other one.
// After the line "%%WRITE%%" the input gives the section, key and value to save, one a line.
#include "fuzz/FuzzSupport.h"
#include "platform/runtime/Errors.h"
#include "platform/runtime/Settings.h"

#include <QDir>
#include <QFile>
#include <cstdio>
#include <cstdlib>

using namespace platform::runtime;

using fuzz::fail;

namespace {

const QString app = QStringLiteral("Fuzz App");

using Entries = QList<QPair<QString, QList<QPair<QString, QString>>>>;

// Section names as the file shows them: the lines in brackets (escapes and all; a name the store reads
// differently simply finds nothing).
Entries readAll(const QByteArray& file)
{
    Entries all;
    for (const QByteArray& raw : file.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.size() < 2 || !line.startsWith(QLatin1Char('[')) || !line.endsWith(QLatin1Char(']')))
            continue;
        const QString section = line.mid(1, line.size() - 2);
        bool seen = false;
        for (const auto& [s, _] : all)
            seen = seen || s.compare(section, Qt::CaseInsensitive) == 0;
        if (!seen && !section.isEmpty())
            all.append({section, GetAllSettings(app, section)});
    }
    return all;
}

void checkKept(const Entries& before, const QString& changedSection, const QString& changedKey)
{
    for (const auto& [section, pairs] : before)
        for (const auto& [key, value] : pairs) {
            if (section.compare(changedSection, Qt::CaseInsensitive) == 0
                && key.compare(changedKey, Qt::CaseInsensitive) == 0)
                continue;
            if (GetSetting(app, section, key, QStringLiteral("\x01missing")) != value)
                fail("a change lost or altered another setting", section, key);
        }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 16 * 1024)
        return 0;
    const auto parts = fuzz::splitOnce(fuzz::bytes(data, size), "\n%%WRITE%%\n");
    const QString file = settingsFile(app);
    QDir().mkpath(settingsFolder());
    {
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(parts.first) != parts.first.size())
            abort();
    }
    const Entries before = readAll(parts.first);
    for (const auto& [section, pairs] : before)
        for (const auto& [key, value] : pairs)
            if (GetSetting(app, section, key, QStringLiteral("\x01missing")) != value)
                fail("GetSetting and GetAllSettings disagree", section, key);

    const QStringList args = QString::fromUtf8(parts.second).split(QLatin1Char('\n'));
    const QString section = args.value(0, QStringLiteral("Section"));
    const QString key = args.value(1, QStringLiteral("Key"));
    const QString value = args.mid(2).join(QLatin1Char('\n'));
    try {
        SaveSetting(app, section, key, value);
    } catch (const RuntimeError& e) {
        if (e.number() == errInvalidCall && (section.isEmpty() || key.isEmpty()))
            return 0;
        std::fprintf(stderr, "SaveSetting raised error %d (%s)\n", int(e.number()), qPrintable(e.description()));
        fail("a setting could not be saved", section, key);
    }
    if (GetSetting(app, section, key, QStringLiteral("\x01missing")) != value)
        fail("a saved setting does not read back as saved", section, key);
    checkKept(before, section, key);

    DeleteSetting(app, section, key);
    if (GetSetting(app, section, key, QStringLiteral("\x01missing")) != QStringLiteral("\x01missing"))
        fail("a deleted setting still reads", section, key);
    checkKept(before, section, key);
    return 0;
}
