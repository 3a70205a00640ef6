#include "planner/core/modMain.h"

#include "platform/runtime/App.h"
#include "platform/runtime/CodePage.h"
#include "platform/runtime/Conversions.h"
#include "platform/runtime/Errors.h"
#include "platform/runtime/Format.h"
#include "platform/scripting/RegExp.h"
#include "platform/win32/kernel32.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>

namespace modMain {

using namespace platform::runtime;

namespace {

const QString pageFolderName = QStringLiteral("kestranepro");

// The candidates for the page folder, in order of preference.
QStringList pageFolderCandidates()
{
    QStringList out;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (QDir::isAbsolutePath(runtime))
        out << QDir(runtime).filePath(pageFolderName);
    QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    if (!QDir::isAbsolutePath(cache))
        cache = QDir::home().filePath(QStringLiteral(".cache"));
    out << QDir(cache).filePath(pageFolderName);
    return out;
}

} // namespace

QString pageFolder()
{
    for (const QString& folder : pageFolderCandidates()) {
        const QFileInfo info(folder);
        if ((info.isDir() && info.isWritable()) || (!info.exists() && QDir().mkpath(folder)))
            return folder;
    }
    return {};
}

QString newTempFileName()
{
    const QString folder = pageFolder();
    QString buffer(255, QChar(0));
    if (folder.isEmpty() || platform::win32::GetTempFileNameA(folder, QStringLiteral("fw"), 0, buffer) == 0)
        raiseError(errPathFileAccess,
                   QStringLiteral("Kestrane Pro cannot show its pages: no page file can be created in the folder "
                                  "%1.\r\n\r\nMake sure that this folder exists and that you may write to it.")
                       .arg(QDir::toNativeSeparators(folder.isEmpty() ? pageFolderCandidates().constFirst() : folder)));
    const qsizetype end = buffer.indexOf(QChar(0));
    return end < 0 ? buffer : buffer.left(end);
}

namespace {

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

} // namespace

QString getFormValue(const QString& postedText, const QString& fieldName)
{
    platform::scripting::RegExp re;
    re.Pattern = QStringLiteral("([\\?&])*") + fieldName + QStringLiteral("=([^&]*)");
    re.IgnoreCase = true;
    const platform::scripting::MatchCollection matches = re.Execute(postedText);
    if (matches.Count() == 0)
        return {};
    QString value = matches.Item(0).SubMatches.Item(1);
    value.replace(QLatin1Char('+'), QLatin1Char(' '));

    qsizetype i = 0;
    while ((i = value.indexOf(QLatin1Char('%'), i)) >= 0) {
        if (i + 2 < value.size()) {
            const int high = hexDigit(value[i + 1]);
            const int low = hexDigit(value[i + 2]);
            if (high >= 0 && low >= 0)
                value.replace(i, 3, QString(ansiChar(static_cast<uint8_t>(high * 16 + low))));
        }
        ++i;   // past the decoded character, or past a "%" that is no escape
    }
    return value;
}

QString Trim(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text[first] == QLatin1Char(' '))
        ++first;
    while (last > first && text[last - 1] == QLatin1Char(' '))
        --last;
    return text.mid(first, last - first);
}

bool checkAmount(QString& text)
{
    text = Trim(text);
    if (!IsNumeric(text))
        return false;
    double value = 0;
    // A number too large for the runtime is no amount either.
    if (!skipOnError([&] { value = CDbl(text); }) || !std::isfinite(value))
        return false;
    if (value < 0 || Round(value, 2) != value)
        return false;
    text = Format(value, QStringLiteral("0.00"));
    return true;
}

namespace {

// A text inside a single-quoted script string in a page.
QString scriptString(const QString& text)
{
    QString out;
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('\''))
            out += QLatin1Char('\\');
        out += c;
    }
    // "</" would end the script element early.
    out.replace(QStringLiteral("</"), QStringLiteral("<\\/"));
    return out;
}

} // namespace

QString makeLinkScript(const QString& caption, const QString& page)
{
    return QStringLiteral("<script language=javascript>makeLink('") + scriptString(caption) + QStringLiteral("', '")
           + scriptString(page) + QStringLiteral("', 100);</script>");
}

QString htmlEscape(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        switch (c.unicode()) {
        case '&': out += QStringLiteral("&amp;"); continue;
        case '<': out += QStringLiteral("&lt;"); continue;
        case '>': out += QStringLiteral("&gt;"); continue;
        case '"': out += QStringLiteral("&quot;"); continue;
        case '\'': out += QStringLiteral("&#39;"); continue;
        default: break;
        }
        if (c == QLatin1Char('?') || ansiByte(c) != '?') {
            out += c;
            continue;
        }
        char32_t code = c.unicode();
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            code = QChar::surrogateToUcs4(c, text[++i]);
        out += QStringLiteral("&#%1;").arg(static_cast<uint32_t>(code));
    }
    return out;
}

} // namespace modMain
