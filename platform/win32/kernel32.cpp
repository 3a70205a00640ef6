/*
 * Implements the kernel32 calls over Qt and the WIN.INI store. Profile reads go through lookup,
 * which picks either a list of names or one text. writeList or writeText then fill the caller's
 * QString as a Windows character buffer, after prepareBuffer has grown it. GetVersionExA reads one
 * shared version record that the testing functions replace. GetTempFileNameA keeps its last number
 * in a static between calls.
 */
#include "platform/win32/kernel32.h"

#include "platform/printing/WinIni.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <limits>

namespace platform::win32 {
namespace {

// Only grows: a buffer already size long keeps its length and contents, so characters after the
// written result stay as they were.
void prepareBuffer(QString& buffer, uint32_t size)
{
    if (static_cast<uint64_t>(buffer.size()) < size)
        buffer.resize(static_cast<qsizetype>(size), QChar(0));
}

void removeTrailingBlanks(QString& text)
{
    qsizetype n = text.size();
    while (n > 0 && text.at(n - 1) == QLatin1Char(' '))
        --n;
    text.truncate(n);
}

// The names, each followed by a NUL, and one more NUL; cut as Windows cuts a list that does not fit.
uint32_t writeList(const QStringList& names, QString& buffer, uint32_t size)
{
    if (size == 0)
        return 0;
    // With room for one character, only the single NUL fits and nothing counts as written.
    if (size == 1) {
        buffer[0] = QChar(0);
        return 0;
    }
    uint32_t at = 0;
    for (const QString& name : names) {
        const auto length = static_cast<uint32_t>(name.size());
        // A name fits only if it and its NUL end before the last position, which the closing NUL
        // needs. Example: size 10, names "abc" and "defgh": "abc" fills 0..3, then 4+5+1 = 10 > 9,
        // so "defg" goes into 4..7, NULs into 8 and 9, and 8 is returned.
        if (at + length + 1 > size - 1) {
            // Cut: as much of this name as leaves room for the two closing NULs.
            const uint32_t room = at < size - 2 ? size - 2 - at : 0;
            for (uint32_t i = 0; i < room && i < length; ++i)
                buffer[at + i] = name.at(i);
            buffer[size - 2] = QChar(0);
            buffer[size - 1] = QChar(0);
            return size - 2;
        }
        for (uint32_t i = 0; i < length; ++i)
            buffer[at + i] = name.at(i);
        buffer[at + length] = QChar(0);
        at += length + 1;
    }
    // The loop leaves at no greater than size - 1, so this NUL stays inside the buffer; the count
    // includes each name's NUL but not this one.
    buffer[at] = QChar(0);
    // An empty list still ends with two NULs.
    if (at == 0 && size > 1)
        buffer[1] = QChar(0);
    return at;
}

uint32_t writeText(const QString& text, QString& buffer, uint32_t size)
{
    if (size == 0)
        return 0;
    const auto length = std::min<uint32_t>(static_cast<uint32_t>(text.size()), size - 1);
    for (uint32_t i = 0; i < length; ++i)
        buffer[i] = text.at(i);
    buffer[length] = QChar(0);
    return length;
}

// What the profile gives for a request: a list (true) of names, or a text.
struct Answer {
    bool list = false;
    QStringList names;
    QString text;
};

Answer lookup(const QString& appName, const QString& keyName, const QString& defaultValue)
{
    Answer a;
    // A null default counts as an empty text; blanks are cut from the default only, while a stored
    // value comes back as it is.
    QString fallback = defaultValue.isNull() ? QString(QLatin1String("")) : defaultValue;
    removeTrailingBlanks(fallback);
    if (appName.isNull()) {
        a.list = true;
        a.names = printing::profileSectionNames();
        return a;
    }
    if (keyName.isNull()) {
        if (!printing::profileSectionExists(appName)) {
            a.text = fallback;
            return a;
        }
        a.list = true;
        a.names = printing::profileKeyNames(appName);
        return a;
    }
    a.text = printing::profileValue(appName, keyName).value_or(fallback);
    return a;
}

void writeName(QString& buffer, const QString& name)
{
    // A longer buffer keeps its tail after the name's NUL; an equal or shorter one is replaced by
    // the name itself, with no NUL appended.
    if (buffer.size() > name.size()) {
        for (qsizetype i = 0; i < name.size(); ++i)
            buffer[i] = name.at(i);
        buffer[name.size()] = QChar(0);
    } else {
        buffer = name;
    }
}

} // namespace

uint32_t GetProfileStringA(const QString& lpAppName, const QString& lpKeyName, const QString& lpDefault,
                           QString& lpReturnedString, uint32_t nSize)
{
    prepareBuffer(lpReturnedString, nSize);
    const Answer a = lookup(lpAppName, lpKeyName, lpDefault);
    return a.list ? writeList(a.names, lpReturnedString, nSize) : writeText(a.text, lpReturnedString, nSize);
}

QString GetProfileStringA(const QString& lpAppName, const QString& lpKeyName, const QString& lpDefault)
{
    const Answer a = lookup(lpAppName, lpKeyName, lpDefault);
    if (!a.list)
        return a.text;
    QString out;
    for (const QString& name : a.names)
        out += name + QChar(0);
    // The closing NUL follows the last name's own NUL; an empty list gives one NUL alone.
    return out + QChar(0);
}

int32_t WriteProfileStringA(const QString& lpAppName, const QString& lpKeyName, const QString& lpString)
{
    return printing::writeProfileValue(lpAppName, lpKeyName, lpString) ? 1 : 0;
}

namespace {

struct ReportedVersion {
    uint32_t major = 4;
    uint32_t minor = 0;
    uint32_t build = 1381;
    uint32_t platformId = VER_PLATFORM_WIN32_NT;
    const char* servicePack = "Service Pack 6";
};

ReportedVersion& reportedVersion()
{
    static ReportedVersion version;
    return version;
}

} // namespace

int32_t GetVersionExA(OSVERSIONINFOA* info)
{
    if (!info || info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOA))
        return 0;
    const ReportedVersion& v = reportedVersion();
    info->dwMajorVersion = v.major;
    info->dwMinorVersion = v.minor;
    info->dwBuildNumber = v.build;
    info->dwPlatformId = v.platformId;
    // Cleared first so every byte after the service-pack text is zero.
    std::memset(info->szCSDVersion, 0, sizeof info->szCSDVersion);
    std::strcpy(info->szCSDVersion, v.servicePack);
    return 1;
}

namespace testing {

void setReportedVersion(uint32_t major, uint32_t minor, uint32_t build, uint32_t platformId)
{
    // The set version carries an empty service-pack text, so szCSDVersion comes out all NULs.
    reportedVersion() = ReportedVersion{major, minor, build, platformId, ""};
}

void resetReportedVersion()
{
    reportedVersion() = ReportedVersion{};
}

} // namespace testing

int32_t MulDiv(int32_t nNumber, int32_t nNumerator, int32_t nDenominator)
{
    if (nDenominator == 0)
        return -1;
    int64_t product = static_cast<int64_t>(nNumber) * nNumerator;
    int64_t divisor = nDenominator;
    // Turning both round keeps the quotient and lets the rounding below assume a positive divisor.
    if (divisor < 0) {
        divisor = -divisor;
        product = -product;
    }
    // Halves go away from zero: add (or, for a negative product, take) half the divisor first.
    const int64_t half = divisor / 2;
    // Example: 7 * 1 / 2 gives (7 + 1) / 2 = 4, -7 * 1 / 2 gives (-7 - 1) / 2 = -4, 5 / 3 gives 2
    // and 4 / 3 gives 1.
    const int64_t result = product >= 0 ? (product + half) / divisor : (product - half) / divisor;
    if (result > std::numeric_limits<int32_t>::max() || result < std::numeric_limits<int32_t>::min())
        return -1;
    return static_cast<int32_t>(result);
}

char* lstrcpyA(char* lpString1, const char* lpString2)
{
    if (!lpString1 || !lpString2)
        return nullptr;
    return std::strcpy(lpString1, lpString2);
}

QString& lstrcpyA(QString& lpString1, const QString& lpString2)
{
    writeName(lpString1, lpString2);
    return lpString1;
}

uint32_t GetTempFileNameA(const QString& lpPathName, const QString& lpPrefixString, uint32_t uUnique,
                          QString& lpTempFileName)
{
    if (lpPathName.isNull())
        return 0;
    QString stem = lpPathName;
    if (!stem.isEmpty() && !stem.endsWith(QLatin1Char('/')) && !stem.endsWith(QLatin1Char('\\')))
        stem += QLatin1Char('/');
    // At most three prefix characters are used; an empty path leaves the name relative to the
    // current folder, with no separator.
    stem += lpPrefixString.left(3);
    const auto nameFor = [&stem](uint32_t n) {
        // Example: path "out", prefix "abcd" and number 431 give "out/abc1AF.tmp".
        return stem + QString::number(n, 16).toUpper() + QStringLiteral(".tmp");
    };

    if (uUnique != 0) {
        const uint32_t unique = uUnique & 0xFFFF;
        writeName(lpTempFileName, nameFor(unique));
        return unique;
    }

    const QFileInfo folder(lpPathName.isEmpty() ? QStringLiteral(".") : lpPathName);
    if (!folder.isDir())
        return 0;
    // Each search starts after the number last handed out, first from the clock, so successive
    // names of one process rarely meet an existing file.
    static uint32_t last = static_cast<uint32_t>(QDateTime::currentMSecsSinceEpoch() & 0xFFFF);
    for (uint32_t tries = 0; tries < 0xFFFF; ++tries) {
        // Wraps from 0xFFFF back to 1, so 0, the failure value, is never used, and 0xFFFF tries
        // visit each number once.
        last = (last % 0xFFFF) + 1;   // 1 .. 0xFFFF
        const QString name = nameFor(last);
        QFile file(name);
        // NewOnly makes the open fail on an existing file, so the check and the creation are one
        // step.
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            file.close();
            writeName(lpTempFileName, name);
            return last;
        }
        if (!file.exists())
            return 0;   // not a name clash: the folder does not take new files
    }
    return 0;
}

} // namespace platform::win32
