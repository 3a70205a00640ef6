#include "platform/scripting/RegExp.h"

#include "platform/runtime/Errors.h"

using platform::runtime::raiseError;

namespace platform::scripting {

namespace {

const QString kLineTerminators = QStringLiteral("\\n\\r\\x{2028}\\x{2029}");

bool isHex(QChar c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

bool hexRun(const QString& s, qsizetype from, int count)
{
    if (from + count > s.size())
        return false;
    for (int i = 0; i < count; ++i)
        if (!isHex(s.at(from + i)))
            return false;
    return true;
}

// Translates one escape starting at s[i] == '\\'; advances i past it.
QString translateEscape(const QString& s, qsizetype& i)
{
    if (i + 1 >= s.size()) {
        ++i;
        return QStringLiteral("\\\\"); // a lone trailing backslash is a literal one
    }
    const QChar c = s.at(i + 1);
    i += 2;
    switch (c.unicode()) {
    case 'u':
        if (hexRun(s, i, 4)) {
            const QString hex = s.mid(i, 4);
            i += 4;
            return QStringLiteral("\\x{") + hex + '}';
        }
        return QStringLiteral("u");
    case 'x':
        if (hexRun(s, i, 2)) {
            const QString hex = s.mid(i, 2);
            i += 2;
            return QStringLiteral("\\x") + hex;
        }
        return QStringLiteral("x");
    case 'v':
        return QStringLiteral("\\x0B");
    case 'c':
        if (i < s.size() && s.at(i).isLetter() && s.at(i).unicode() < 0x80) {
            const QChar letter = s.at(i++);
            return QStringLiteral("\\c") + letter;
        }
        return QStringLiteral("\\\\c");
    case 'd': case 'D': case 'w': case 'W': case 's': case 'S': case 'b': case 'B':
    case 'f': case 'n': case 'r': case 't':
        return QString('\\') + c;
    default:
        if (c.isDigit())
            return QString('\\') + c;
        if (c.isLetter())
            return QString(c); // no meaning of its own: the letter itself
        return QString('\\') + c;
    }
}

} // namespace

QString SubMatches::Item(int32_t index) const
{
    if (index < 0 || index >= m_groups.size())
        raiseError(platform::runtime::errInvalidCall);
    return m_groups.at(index);
}

const Match& MatchCollection::Item(int32_t index) const
{
    if (index < 0 || index >= m_matches.size())
        raiseError(platform::runtime::errInvalidCall);
    return m_matches.at(index);
}

QString RegExp::translatePattern(const QString& s, bool multiline)
{
    QString out;
    out.reserve(s.size() + 16);
    qsizetype i = 0;
    while (i < s.size()) {
        const QChar c = s.at(i);
        if (c == '\\') {
            out += translateEscape(s, i);
            continue;
        }
        if (c == '[') {
            // A character class, copied up to its closing bracket.
            if (s.mid(i, 3) == QLatin1String("[^]")) {
                out += QStringLiteral("[\\s\\S]");
                i += 3;
                continue;
            }
            if (s.mid(i, 2) == QLatin1String("[]")) {
                out += QStringLiteral("(?!)");
                i += 2;
                continue;
            }
            out += '[';
            ++i;
            if (i < s.size() && s.at(i) == '^') {
                out += '^';
                ++i;
            }
            while (i < s.size() && s.at(i) != ']') {
                const QChar d = s.at(i);
                if (d == '\\') {
                    out += translateEscape(s, i);
                } else if (d == '[') {
                    out += QStringLiteral("\\["); // never a POSIX class here
                    ++i;
                } else {
                    out += d;
                    ++i;
                }
            }
            if (i < s.size()) {
                out += ']';
                ++i;
            }
            continue;
        }
        switch (c.unicode()) {
        case '.':
            out += QStringLiteral("[^") + kLineTerminators + ']';
            break;
        case '^':
            out += multiline ? QStringLiteral("(?<![^") + kLineTerminators + QStringLiteral("])")
                             : QStringLiteral("\\A");
            break;
        case '$':
            out += multiline ? QStringLiteral("(?![^") + kLineTerminators + QStringLiteral("])")
                             : QStringLiteral("\\z");
            break;
        default:
            out += c;
        }
        ++i;
    }
    return out;
}

const QRegularExpression& RegExp::compiled() const
{
    if (!m_reValid || m_rePattern != Pattern || m_reIgnoreCase != IgnoreCase || m_reMultiline != Multiline) {
        QRegularExpression::PatternOptions options;
        if (IgnoreCase)
            options |= QRegularExpression::CaseInsensitiveOption;
        m_re = QRegularExpression(translatePattern(Pattern, Multiline), options);
        m_rePattern = Pattern;
        m_reIgnoreCase = IgnoreCase;
        m_reMultiline = Multiline;
        m_reValid = true;
    }
    if (!m_re.isValid())
        raiseError(errRegExpSyntax, QStringLiteral("Syntax error in regular expression"));
    return m_re;
}

namespace {

Match toMatch(const QRegularExpressionMatch& m)
{
    Match out;
    out.Value = m.captured(0);
    out.FirstIndex = int32_t(m.capturedStart(0));
    out.Length = int32_t(m.capturedLength(0));
    QList<QString> groups;
    for (int g = 1, n = m.regularExpression().captureCount(); g <= n; ++g)
        groups.append(m.capturedStart(g) < 0 ? QString() : m.captured(g));
    out.SubMatches = SubMatches(std::move(groups));
    return out;
}

template <class F>
void forEachMatch(const QRegularExpression& re, const QString& text, bool global, F&& f)
{
    if (!global) {
        const QRegularExpressionMatch m = re.match(text);
        if (m.hasMatch())
            f(m);
        return;
    }
    auto it = re.globalMatch(text);
    while (it.hasNext())
        f(it.next());
}

} // namespace

MatchCollection RegExp::Execute(const QString& text) const
{
    QList<Match> matches;
    forEachMatch(compiled(), text, Global, [&](const QRegularExpressionMatch& m) { matches.append(toMatch(m)); });
    return MatchCollection(std::move(matches));
}

bool RegExp::Test(const QString& text) const { return compiled().match(text).hasMatch(); }

QString RegExp::Replace(const QString& text, const QString& replaceWith) const
{
    const QRegularExpression& re = compiled();
    const int groups = re.captureCount();
    QString out;
    qsizetype copied = 0;
    forEachMatch(re, text, Global, [&](const QRegularExpressionMatch& m) {
        const qsizetype start = m.capturedStart(0);
        const qsizetype end = m.capturedEnd(0);
        out += QStringView(text).mid(copied, start - copied);
        for (qsizetype i = 0; i < replaceWith.size(); ++i) {
            const QChar c = replaceWith.at(i);
            if (c != '$' || i + 1 >= replaceWith.size()) {
                out += c;
                continue;
            }
            const QChar n = replaceWith.at(i + 1);
            if (n == '$') {
                out += '$';
                ++i;
            } else if (n == '&') {
                out += m.captured(0);
                ++i;
            } else if (n == '`') {
                out += QStringView(text).left(start);
                ++i;
            } else if (n == '\'') {
                out += QStringView(text).mid(end);
                ++i;
            } else if (n.isDigit() && n.unicode() < 0x80) {
                // Two digits when they name a group, else one; a number naming no group is literal.
                int number = n.digitValue();
                qsizetype used = 1;
                if (i + 2 < replaceWith.size() && replaceWith.at(i + 2).isDigit() &&
                    replaceWith.at(i + 2).unicode() < 0x80) {
                    const int two = number * 10 + replaceWith.at(i + 2).digitValue();
                    if (two >= 1 && two <= groups) {
                        number = two;
                        used = 2;
                    }
                }
                if (number >= 1 && number <= groups) {
                    out += m.captured(number);
                    i += used;
                } else {
                    out += c;
                }
            } else {
                out += c;
            }
        }
        copied = end;
    });
    out += QStringView(text).mid(copied);
    return out;
}

} // namespace platform::scripting
