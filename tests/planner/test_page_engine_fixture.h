#pragma once
// The page engine's tests: a program folder holding the real templates, a window that plays the browser
// pane (every navigation goes through the router as the browser's would), and the forms of a rendered
// page posted the way a browser encodes them.
#include "planner/core/PageEngine.h"
#include "planner/core/PlanDocument.h"
#include "planner/core/PlanFile.h"
#include "planner/core/modMain.h"
#include "platform/runtime/App.h"
#include "platform/runtime/CodePage.h"
#include "platform/runtime/Locale.h"
#include "tests/planner/PlanFixture.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>
#include <gtest/gtest.h>

namespace pagetest {

using planner::MessageIcon;

// The rendered pages in the page folder, as full paths.
inline QStringList pageFiles()
{
    const QDir dir(modMain::pageFolder());
    QStringList out;
    for (const QString& f : dir.entryList({QStringLiteral("fw*.tmp")}, QDir::Files))
        out << dir.filePath(f);
    return out;
}

// The template's text as the page engine renders it when it has no tags: with the base address of the
// program folder after its head tag.
inline QString withProgramBase(const QString& templateText, const QString& folder)
{
    const QString base = QStringLiteral("<base href=\"") + QUrl::fromLocalFile(folder + QLatin1Char('/')).toString()
                         + QStringLiteral("\">");
    QString out = templateText;
    const qsizetype head = out.indexOf(QStringLiteral("<head>"));
    out.insert(head < 0 ? 0 : head + 6, base);
    return out;
}

// A fresh program folder with the shipped templates; App().Path() points at it.
inline QString makeProgramFolder(const QString& name = QStringLiteral("program"))
{
    const QString folder = testenv::makeTempSubdir(name);
    const QDir templates(testenv::sourceDir() + QStringLiteral("/planner/templates"));
    for (const QString& f : templates.entryList(QDir::Files))
        QFile::copy(templates.filePath(f), folder + QLatin1Char('/') + f);
    platform::runtime::App().setPath(folder);
    // The pages' numbers and month names are those of the test locale, whatever a test before set.
    platform::runtime::setUserLocale(QLocale(QStringLiteral("en_US")));
    return folder;
}

inline QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// The text of an attribute value or element as the browser reads it.
inline QString decodeEntities(const QString& s)
{
    static const QRegularExpression entity(QStringLiteral("&(#[0-9]+|[a-z]+);"));
    QString out;
    qsizetype at = 0;
    for (auto it = entity.globalMatch(s); it.hasNext();) {
        const auto m = it.next();
        out += s.mid(at, m.capturedStart() - at);
        const QString e = m.captured(1);
        if (e.startsWith(QLatin1Char('#')))
            out += QString::fromUcs4(std::u32string(1, char32_t(e.mid(1).toUInt())).data(), 1);
        else if (e == QLatin1String("amp"))
            out += QLatin1Char('&');
        else if (e == QLatin1String("lt"))
            out += QLatin1Char('<');
        else if (e == QLatin1String("gt"))
            out += QLatin1Char('>');
        else if (e == QLatin1String("quot"))
            out += QLatin1Char('"');
        else if (e == QLatin1String("nbsp"))
            out += QChar(0xA0);
        else
            out += m.captured(0);
        at = m.capturedEnd();
    }
    return out + s.mid(at);
}

// The attributes of one start tag ("name" -> value, in lower-case names; a bare attribute has "").
inline QMap<QString, QString> attributesOf(const QString& tagInside)
{
    static const QRegularExpression attr(
        QStringLiteral(R"re(([A-Za-z_:][-A-Za-z0-9_:.]*)(?:\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s"'>]+)))?)re"));
    QMap<QString, QString> out;
    for (auto it = attr.globalMatch(tagInside); it.hasNext();) {
        const auto m = it.next();
        QString v = m.captured(2);
        if (m.capturedStart(3) >= 0)
            v = m.captured(3);
        if (m.capturedStart(4) >= 0)
            v = m.captured(4);
        out.insert(m.captured(1).toLower(), decodeEntities(v));
    }
    return out;
}

// The first form of a page, as a browser would submit it: the successful controls in document order.
struct Form {
    QString action;
    QList<QPair<QString, QString>> fields;     // what is posted
    QStringList radioNames;                     // radio groups seen, for set()

    QString value(const QString& name) const
    {
        for (const auto& f : fields)
            if (f.first == name)
                return f.second;
        return QStringLiteral("<not posted>");
    }
    // Types into a text field or picks an option or a radio button.
    void set(const QString& name, const QString& value)
    {
        for (auto& f : fields)
            if (f.first == name) {
                f.second = value;
                return;
            }
        ADD_FAILURE() << "the form has no field " << name.toStdString();
    }

    // The request body of an application/x-www-form-urlencoded post from a windows-1252 page:
    // characters the code page lacks as decimal character references, bytes outside A-Z a-z 0-9 * - . _
    // as %XX, spaces as "+", pairs joined with "&".
    QByteArray body() const
    {
        const auto encode = [](const QString& text) {
            QString inCodePage;
            for (const char32_t c : text.toUcs4()) {
                const QString ch = QString::fromUcs4(&c, 1);
                if (ch.size() == 1 && (ch[0] == QLatin1Char('?') || platform::runtime::ansiByte(ch[0]) != '?'))
                    inCodePage += ch;
                else
                    inCodePage += QStringLiteral("&#%1;").arg(uint32_t(c));
            }
            QByteArray out;
            for (const char b : platform::runtime::toAnsi(inCodePage)) {
                const auto u = static_cast<unsigned char>(b);
                if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '*' || u == '-'
                    || u == '.' || u == '_')
                    out += char(u);
                else if (u == ' ')
                    out += '+';
                else
                    out += '%' + QByteArray::number(u, 16).toUpper().rightJustified(2, '0');
            }
            return out;
        };
        QByteArrayList pairs;
        for (const auto& [name, value] : fields)
            pairs << encode(name) + '=' + encode(value);
        return pairs.join('&');
    }
};

inline Form formOf(const QString& html)
{
    Form form;
    static const QRegularExpression formTag(QStringLiteral(R"re(<form\b([^>]*)>(.*?)</form>)re"),
                                            QRegularExpression::CaseInsensitiveOption
                                                | QRegularExpression::DotMatchesEverythingOption);
    const auto fm = formTag.match(html);
    if (!fm.hasMatch()) {
        ADD_FAILURE() << "the page has no form";
        return form;
    }
    form.action = attributesOf(fm.captured(1)).value(QStringLiteral("action"));
    static const QRegularExpression control(QStringLiteral(R"re(<select\b([^>]*)>(.*?)</select>|<input\b([^>]*)>)re"),
                                            QRegularExpression::CaseInsensitiveOption
                                                | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression option(QStringLiteral(R"re(<option\b([^>]*)>)re"), QRegularExpression::CaseInsensitiveOption);
    for (auto it = control.globalMatch(fm.captured(2)); it.hasNext();) {
        const auto m = it.next();
        const bool select = m.capturedStart(1) >= 0;
        const auto a = attributesOf(select ? m.captured(1) : m.captured(3));
        const QString name = a.value(QStringLiteral("name"));
        if (name.isEmpty())
            continue;
        if (select) {
            const QString options = m.captured(2);
            QString chosen;
            bool first = true;
            for (auto o = option.globalMatch(options); o.hasNext();) {
                const auto oa = attributesOf(o.next().captured(1));
                if (first || oa.contains(QStringLiteral("selected")))
                    chosen = oa.value(QStringLiteral("value"));
                if (oa.contains(QStringLiteral("selected")))
                    break;
                first = false;
            }
            form.fields.append({name, chosen});
            continue;
        }
        const QString type = a.value(QStringLiteral("type"), QStringLiteral("text")).toLower();
        if (type == QLatin1String("submit") || type == QLatin1String("button"))
            continue;
        if (type == QLatin1String("radio")) {
            // One entry per group: the checked button's value, or not posted at all.
            if (!form.radioNames.contains(name))
                form.radioNames << name;
            if (a.contains(QStringLiteral("checked")))
                form.fields.append({name, a.value(QStringLiteral("value"), QStringLiteral("on"))});
            continue;
        }
        form.fields.append({name, a.value(QStringLiteral("value"))});
    }
    return form;
}

// The main window as far as the pages go: the plan file, the page engine and a browser pane that
// raises BeforeNavigate2 for every navigation, in order, as the real one does once the event returned.
struct Window : planner::PlanFileHost, planner::PageHost {
    explicit Window(platform::xml::DOMDocument doc = platform::xml::DOMDocument::create())
        : plan(*this, std::move(doc)), engine(*this, plan)
    {
    }

    planner::PlanFile plan;
    planner::PageEngine engine;

    QString shown;            // the address the pane shows
    QStringList addresses;    // every address the router saw
    QStringList messages;
    QList<int> plansShown;
    bool paneVisible = false;
    QStringList pending;

    // PlanFileHost
    void gopage(const QString& page) override { engine.gopage(page); }
    void setCaption(const QString&) override {}
    void setSaveEnabled(bool) override {}
    void showMessage(const QString& text, MessageIcon icon) override
    {
        messages << text + (icon == MessageIcon::Information ? QStringLiteral(" (information)") : QString());
    }
    planner::SaveAnswer askSaveChanges(const QString&) override { return planner::SaveAnswer::No; }
    std::optional<QString> chooseSaveFile() override { return std::nullopt; }
    void setUsed(const QString&) override {}
    void removeRecent(const QString&) override {}

    // PageHost
    void navigatePane(const QString& path) override { pending << path; }
    void showPane() override { paneVisible = true; }
    void GoShowPlan(int16_t profileNumber) override { plansShown << profileNumber; }

    // The browser: a navigation reaches the router first; one it does not cancel is shown. Navigations
    // started meanwhile follow in order.
    bool navigate(const QString& address, const QByteArray& post = {})
    {
        addresses << address;
        bool cancel = false;
        engine.BeforeNavigate2(address, post, cancel, true, !post.isNull());
        if (!cancel)
            shown = address;
        pump();
        return cancel;
    }
    void pump()
    {
        while (!pending.isEmpty())
            navigate(QUrl::fromLocalFile(pending.takeFirst()).toString());
    }

    // A link or form target of the page shown, resolved as the browser does: against the page's base
    // address when it names one, else against its own address.
    QString resolve(const QString& href) const
    {
        static const QRegularExpression base(QStringLiteral(R"re(<base\b([^>]*)>)re"), QRegularExpression::CaseInsensitiveOption);
        QUrl from(shown);
        if (const auto m = base.match(shownText()); m.hasMatch())
            from = from.resolved(QUrl(attributesOf(m.captured(1)).value(QStringLiteral("href"))));
        return from.resolved(QUrl(href)).toString();
    }
    QString shownPath() const { return QUrl(shown).toLocalFile(); }
    QString shownText() const { return platform::runtime::fromAnsi(readBytes(shownPath())); }
    // The file name of the template behind the page shown (the plan's last page).
    QString lastPage()
    {
        return planner::configurationOf(plan.document()).getAttribute(planner::plan::lastPage).value_or(QString());
    }

    void submit(const Form& form) { navigate(resolve(form.action), form.body()); }
};

} // namespace pagetest
