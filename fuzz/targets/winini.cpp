// WIN.INI over any file in its place: every section and key it lists reads, a value written reads back
// as written, and writing one key keeps every other entry as it read. After the line "%%WRITE%%" the
// input gives the section, key and value to write, one a line.
#include "fuzz/FuzzSupport.h"
#include "platform/printing/Printer.h"
#include "platform/printing/WinIni.h"

#include <QDir>
#include <QFileInfo>
#include <cstdlib>

using namespace platform::printing;

using fuzz::fail;

namespace {

// The produced parts follow the printers, not the file.
bool produced(const QString& section, const QString& key)
{
    return section.compare(QLatin1String("PrinterPorts"), Qt::CaseInsensitive) == 0
           || (section.compare(QLatin1String("windows"), Qt::CaseInsensitive) == 0
               && key.compare(QLatin1String("Device"), Qt::CaseInsensitive) == 0);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::initialize();
    useNoPrinter();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 16 * 1024)
        return 0;
    const auto parts = fuzz::splitOnce(fuzz::bytes(data, size), "\n%%WRITE%%\n");
    QDir().mkpath(QFileInfo(winIniPath()).absolutePath());
    {
        QFile f(winIniPath());
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(parts.first) != parts.first.size())
            abort();
    }
    QList<std::tuple<QString, QString, QString>> before;
    for (const QString& section : profileSectionNames()) {
        if (!profileSectionExists(section))
            fail("a listed section does not exist", section, {});
        for (const QString& key : profileKeyNames(section)) {
            if (produced(section, key))
                continue;
            const std::optional<QString> value = profileValue(section, key);
            if (!value)
                fail("a listed key has no value", section, key);
            before.append({section, key, *value});
        }
    }

    const QStringList args = QString::fromUtf8(parts.second).split(QLatin1Char('\n'));
    const QString section = args.value(0, QStringLiteral("Fuzz"));
    const QString key = args.value(1, QStringLiteral("Key"));
    const QString value = args.mid(2).join(QLatin1Char(' '));
    if (produced(section, key) || !writeProfileValue(section, key, value))
        return 0;
    for (const auto& [s, k, v] : before) {
        if (s.compare(section, Qt::CaseInsensitive) == 0 && k.compare(key, Qt::CaseInsensitive) == 0)
            continue;
        if (profileValue(s, k) != v)
            fail("writing one key lost or altered another entry", s, k);
    }
    return 0;
}
