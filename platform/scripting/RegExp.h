#pragma once
// The regular-expression object: Pattern, IgnoreCase, Global, Multiline; Execute, Test, Replace.
//
// Patterns use the script engine's syntax (ECMAScript-like) and are translated for the matcher:
// "." matches any character but a line terminator (LF, CR, U+2028, U+2029); "^" and "$" match only at
// the start and end of the text, or at line terminators with Multiline; "[^]" matches any character
// and "[]" none; "\uXXXX" is a UTF-16 unit; "\v" is the vertical tab; an escaped letter without a
// meaning of its own ("\A", "\z", "\Q", ...) is that letter. \w, \d and \b are ASCII-based.
// Positions and lengths count UTF-16 units, FirstIndex from 0. A pattern that does not compile is
// error 5017 (syntax error in regular expression).
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <cstdint>

namespace platform::scripting {

inline constexpr int errRegExpSyntax = 5017;

// The groups of one match, numbered from 0. A group that took no part in the match is a null QString
// (the runtime's Empty), which reads as "".
class SubMatches {
public:
    SubMatches() = default;
    explicit SubMatches(QList<QString> groups) : m_groups(std::move(groups)) {}
    int32_t Count() const { return int32_t(m_groups.size()); }
    // Index outside 0..Count-1 is error 5.
    QString Item(int32_t index) const;
    QString operator()(int32_t index) const { return Item(index); }
    QString operator[](int32_t index) const { return Item(index); }
    auto begin() const { return m_groups.begin(); }
    auto end() const { return m_groups.end(); }

private:
    QList<QString> m_groups;
};

struct Match {
    QString Value;
    int32_t FirstIndex = 0;
    int32_t Length = 0;
    platform::scripting::SubMatches SubMatches;
};

// The matches of Execute, numbered from 0.
class MatchCollection {
public:
    MatchCollection() = default;
    explicit MatchCollection(QList<Match> matches) : m_matches(std::move(matches)) {}
    int32_t Count() const { return int32_t(m_matches.size()); }
    // Index outside 0..Count-1 is error 5.
    const Match& Item(int32_t index) const;
    const Match& operator()(int32_t index) const { return Item(index); }
    const Match& operator[](int32_t index) const { return Item(index); }
    auto begin() const { return m_matches.begin(); }
    auto end() const { return m_matches.end(); }

private:
    QList<Match> m_matches;
};

class RegExp {
public:
    QString Pattern;
    bool IgnoreCase = false;
    bool Global = false;      // all matches instead of the first
    bool Multiline = false;   // "^" and "$" also at line terminators

    // The first match, or every match with Global.
    MatchCollection Execute(const QString& text) const;
    // Whether the pattern matches anywhere in the text.
    bool Test(const QString& text) const;
    // The text with the first match (every match with Global) replaced. In `replaceWith`, "$1".."$99"
    // stand for a group, "$&" for the match, "$`" and "$'" for the text before and after it, "$$"
    // for "$"; a group that took no part gives "".
    QString Replace(const QString& text, const QString& replaceWith) const;

    // The pattern as the matcher reads it (exposed for tests and diagnostics).
    static QString translatePattern(const QString& pattern, bool multiline);

private:
    const QRegularExpression& compiled() const;

    mutable QRegularExpression m_re;
    mutable QString m_rePattern;
    mutable bool m_reIgnoreCase = false;
    mutable bool m_reMultiline = false;
    mutable bool m_reValid = false;
};

} // namespace platform::scripting
