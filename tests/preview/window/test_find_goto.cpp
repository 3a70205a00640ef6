// The find dialog (search, history, highlight, not-found message) and the go-to-page dialog.
#include "platform/com/Object.h"
#include "platform/forms/MsgBox.h"
#include "preview/engine/Traduct_Module.h"
#include "preview/window/frmAbout.h"
#include "preview/window/frmFind.h"
#include "preview/window/frmGotoPage.h"
#include "tests/preview/window/PreviewWindowFixture.h"

#include <QApplication>
#include <QStringList>
#include <QTest>

#include <vector>

using namespace PreviewGlobals;
namespace forms = platform::forms;
namespace ftesting = platform::forms::testing;
using platform::runtime::Variant;

namespace {

constexpr QRgb kDarkRed = 0xFFC00000;  // the found record's colour on the canvas
constexpr QRgb kBlack = 0xFF000000;

class FindGoto : public previewtest::PreviewWindowTest {
protected:
    void TearDown() override
    {
        if (f.isLoaded())
            f.Unload();
        if (g.isLoaded())
            g.Unload();
        PreviewWindowTest::TearDown();
    }

    // A document whose page k holds its mark and then the texts of pages[k], one under the other,
    // shown modelessly on page 1.
    void recordPages(const std::vector<QStringList>& pages)
    {
        doc.KillDoc();
        doc.setOrientation(1);
        doc.setFontName(QStringLiteral("Arial"));
        doc.setFontSize(14);
        for (size_t k = 0; k < pages.size(); ++k) {
            if (k > 0)
                doc.NewPages();
            const auto x = int16_t(previewtest::kMarkLeft + double(k) * previewtest::kMarkStep);
            doc.TraceLine(x, 1440, int16_t(x + 720), 2160, Variant(previewtest::kMarkColour), Variant(int16_t(2)));
            doc.setCurrentY(2880);
            for (const QString& text : pages[k]) {
                doc.setCurrentX(720);
                doc.Preview(Variant(text));
            }
        }
        show();
    }

    struct Search {
        QString text;
        bool allPages = false;
        bool matchCase = false;
        bool wholeWord = false;
    };

    // Types the text and runs Find Next as F3 does (the dialog stays hidden). Returns whether the
    // not-found message came up; one answer for it is always kept waiting.
    bool find(const Search& s)
    {
        if (ftesting::pendingMsgBoxAnswers() == 0)
            ftesting::answerNextMsgBox(forms::vbOK);
        const size_t before = ftesting::msgBoxes().size();
        f.cbFind.setText(s.text);
        (s.allPages ? f.optAllPage : f.optCurrentPage).setValue(true);
        f.chkMatchCase.setValue(s.matchCase ? forms::vbChecked : forms::vbUnchecked);
        f.chkFindWhole.setValue(s.wholeWord ? forms::vbChecked : forms::vbUnchecked);
        f.cmdFindNext_Click();
        return ftesting::msgBoxes().size() > before;
    }
    bool find(const QString& text) { return find(Search{text}); }

    // The text of the record that the last search highlights on the current page ("" for none).
    QString highlighted()
    {
        if (nFoundLine < 0)
            return {};
        return colPreviewLines().Item(PreviewLineKey(w.nCurrentPage, nFoundLine))->sText;
    }

    QStringList history()
    {
        QStringList items;
        for (int16_t i = 0; i < f.cbFind.ListCount(); ++i)
            items << f.cbFind.List(i);
        return items;
    }

    // The go-to-page dialog as the preview window opens it: the current page and the page count
    // filled in, then shown modally while `action` runs inside it.
    void gotoPage(const std::function<void()>& action)
    {
        g.tbPage.setText(QString::number(w.nCurrentPage + 1));
        g.lbMax.setCaption(QStringLiteral("/ ") + QString::number(w.MaxPages() + 1));
        ftesting::onNextModal(action);
        g.Show(forms::vbModal);
    }

    frmFind& f = frmFind::instance();
    frmGotoPage& g = frmGotoPage::instance();
};

// Without Match Case both sides are upper-cased, so INVOICE and Invoice are found as well; with it
// only the text as typed. Each Find Next moves on to the next matching record; after the last one the
// search reports "Not found" again and again, changing nothing.
TEST_F(FindGoto, CaseRulesAndWalkingForward)
{
    recordPages({{QStringLiteral("INVOICE 1"), QStringLiteral("Total")}, {QStringLiteral("Invoice 2")},
                 {QStringLiteral("invoice 3"), QStringLiteral("Invoices total")}});

    struct Case {
        bool matchCase;
        QStringList hits;
    };
    for (const Case& c : {Case{false, {"INVOICE 1", "Invoice 2", "invoice 3", "Invoices total"}},
                          Case{true, {"invoice 3"}}}) {
        frmFind::nCurrentFindRow = 1;
        w.nCurrentPage = 0;
        QStringList hits;
        for (int i = 0; i < 10 && !find(Search{QStringLiteral("invoice"), false, c.matchCase}); ++i)
            hits << highlighted();
        EXPECT_EQ(hits, c.hits) << c.matchCase;

        const int32_t row = frmFind::nCurrentFindRow;
        const int32_t line = nFoundLine;
        const int16_t page = w.nCurrentPage;
        EXPECT_TRUE(find(Search{QStringLiteral("invoice"), false, c.matchCase}));
        EXPECT_EQ(frmFind::nCurrentFindRow, row);
        EXPECT_EQ(nFoundLine, line);
        EXPECT_EQ(w.nCurrentPage, page);
    }
}

// With "Current page" on page 3 a match on page 2 is not found, a later one on page 3 or 4 is; with
// "All pages" every search shows the first match of the document.
TEST_F(FindGoto, StartPageCurrentOrAll)
{
    recordPages({{QStringLiteral("cover")}, {QStringLiteral("total a")}, {QStringLiteral("x"), QStringLiteral("total b")},
                 {QStringLiteral("total c")}});
    w.nCurrentPage = 2;
    w.GoPage();
    EXPECT_FALSE(find(QStringLiteral("total")));
    EXPECT_EQ(highlighted(), QStringLiteral("total b"));
    EXPECT_FALSE(find(QStringLiteral("total")));
    EXPECT_EQ(w.nCurrentPage, 3);
    EXPECT_EQ(highlighted(), QStringLiteral("total c"));
    EXPECT_EQ(canvasPage(), 3);
    EXPECT_EQ(label(), QStringLiteral("Page 4/4"));
    EXPECT_TRUE(find(QStringLiteral("total")));

    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(find(Search{QStringLiteral("total"), true}));
        EXPECT_EQ(w.nCurrentPage, 1);
        EXPECT_EQ(highlighted(), QStringLiteral("total a"));
        EXPECT_EQ(canvasPage(), 1);
    }
    // The row after the all-pages match: "Current page" now goes on from there.
    EXPECT_FALSE(find(QStringLiteral("total")));
    EXPECT_EQ(highlighted(), QStringLiteral("total b"));
}

// The found record is drawn in dark red on the canvas; the other texts of the page keep their colour.
TEST_F(FindGoto, FoundRecordIsDrawnHighlighted)
{
    recordPages({{QStringLiteral("first")}, {QStringLiteral("MMMM plain"), QStringLiteral("MMMM target")}});
    ASSERT_FALSE(find(QStringLiteral("target")));
    ASSERT_EQ(w.nCurrentPage, 1);

    const QImage& img = forms::internal::surface(w.pictPreview(0));
    auto band = [&](const QString& text) {
        for (int32_t i = 1; i <= colPreviewLines().Count(); ++i) {
            const clsPreviewLinePtr line = colPreviewLines().Item(i);
            if (line->sText == text)
                return QRect(0, int((nMarginHeight / 2.0 + line->nCurrentY) / 15), img.width(), 18);
        }
        return QRect();
    };
    auto count = [&](const QRect& r, QRgb colour) {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                n += img.pixel(x, y) == colour;
        return n;
    };
    const QRect found = band(QStringLiteral("MMMM target")), plain = band(QStringLiteral("MMMM plain"));
    EXPECT_GT(count(found, kDarkRed), 50);
    EXPECT_EQ(count(found, kBlack), 0);
    EXPECT_GT(count(plain, kBlack), 50);
    EXPECT_EQ(count(plain, kDarkRed), 0);
}

// The not-found warning: the text as typed between angle brackets, a line feed and the translated
// "Not found", titled "Attention" with the exclamation icon; the page shown and the highlight stay.
TEST_F(FindGoto, NotFoundMessage)
{
    recordPages({{QStringLiteral("alpha")}, {QStringLiteral("beta")}});
    ASSERT_FALSE(find(QStringLiteral("beta")));
    const int32_t row = frmFind::nCurrentFindRow;
    EXPECT_TRUE(find(QStringLiteral("abc")));
    const auto box = ftesting::lastMsgBox();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->Prompt, QStringLiteral("<abc>\nNot found"));
    EXPECT_EQ(box->Title, QStringLiteral("Attention"));
    EXPECT_EQ(box->Buttons, forms::vbExclamation);
    EXPECT_EQ(w.nCurrentPage, 1);
    EXPECT_EQ(highlighted(), QStringLiteral("beta"));
    EXPECT_EQ(frmFind::nCurrentFindRow, row);

    Traduct_Module::nLanguageBase = 3000;  // German
    EXPECT_TRUE(find(QStringLiteral("Abc")));
    EXPECT_EQ(ftesting::lastMsgBox()->Prompt,
              QStringLiteral("<Abc>\n") + Traduct_Module::TranslateText(QStringLiteral("Not found@67")));
    EXPECT_NE(ftesting::lastMsgBox()->Prompt, QStringLiteral("<Abc>\nNot found"));
    Traduct_Module::nLanguageBase = 0;
}

// A text that begins an entry, or equals one, is not added again; any other goes to the top. The
// history lives while the dialog stays loaded (Cancel only hides it) and goes when it unloads.
TEST_F(FindGoto, HistoryWhileTheDialogIsLoaded)
{
    recordPages({{QStringLiteral("totals")}});
    for (const char* text : {"total", "totals", "tot", "totals", "Total"})
        find(QString::fromLatin1(text));
    EXPECT_EQ(history(), QStringList({"Total", "totals", "total"}));

    ftesting::onNextModal([&] { ftesting::click(f.cmdCancel); });
    f.Show(forms::vbModal);
    EXPECT_TRUE(f.isLoaded());
    EXPECT_FALSE(f.Visible());
    EXPECT_EQ(history(), QStringList({"Total", "totals", "total"}));

    f.Unload();
    EXPECT_EQ(f.cbFind.ListCount(), 0);
    EXPECT_EQ(f.cbFind.Text(), QString());  // the load empties the search box
}

// An empty search text (F3 before anything was typed) goes into the history as an empty entry and
// matches the first record, from the start row on, whose text is not empty: figures are passed over.
TEST_F(FindGoto, EmptyTextMatchesTheFirstRecordWithText)
{
    recordPages({{QStringLiteral("one"), QStringLiteral("two")}});
    EXPECT_FALSE(find(QString()));
    EXPECT_EQ(history(), QStringList({QString()}));
    EXPECT_EQ(highlighted(), QStringLiteral("one"));  // record 0 is the page's mark, a figure
    EXPECT_FALSE(find(QString()));
    EXPECT_EQ(highlighted(), QStringLiteral("two"));
    EXPECT_TRUE(find(QString()));
}

// Whole words: letters and digits make words; the start and end of the text and every other
// character separate them; a later occurrence counts when the first is part of a longer word.
TEST_F(FindGoto, WholeWordOnly)
{
    recordPages({{QStringLiteral("subtotal"), QStringLiteral("totals"), QStringLiteral("totals, total: 5"),
                  QStringLiteral("total"), QStringLiteral("(TOTAL)")}});
    QStringList hits;
    for (int i = 0; i < 10 && !find(Search{QStringLiteral("total"), false, false, true}); ++i)
        hits << highlighted();
    EXPECT_EQ(hits, QStringList({"totals, total: 5", "total", "(TOTAL)"}));
}

// The dialog as the user sees it: translated captions, Find Next disabled until the search box is
// used, the focus in the search box, and Find Next hides the dialog after showing the match.
TEST_F(FindGoto, DialogFindsAndHides)
{
    recordPages({{QStringLiteral("alpha")}, {QStringLiteral("needle")}});
    bool disabledAtFirst = false;
    bool focusInSearchBox = false;
    ftesting::onNextModal([&] {
        disabledAtFirst = !f.cmdFindNext.Enabled();
        QWidget* combo = forms::internal::widget(f.cbFind);
        QWidget* focus = combo ? combo->window()->focusWidget() : nullptr;
        focusInSearchBox = combo && focus && (focus == combo || combo->isAncestorOf(focus));
        ASSERT_TRUE(combo);
        QTest::keyClicks(combo, QStringLiteral("needle"));
        EXPECT_EQ(f.cbFind.Text(), QStringLiteral("needle"));
        EXPECT_TRUE(f.cmdFindNext.Enabled());
        ftesting::click(f.cmdFindNext);
        if (f.Visible())
            f.Hide();  // never leave the test blocked
    });
    f.Show(forms::vbModal, &w);
    EXPECT_TRUE(disabledAtFirst);
    EXPECT_TRUE(focusInSearchBox);
    EXPECT_FALSE(f.Visible());
    EXPECT_TRUE(f.isLoaded());
    EXPECT_EQ(w.nCurrentPage, 1);
    EXPECT_EQ(highlighted(), QStringLiteral("needle"));
    EXPECT_EQ(f.Caption(), QStringLiteral("Find"));
    EXPECT_EQ(f.Label1.Caption(), QStringLiteral("&Find What :"));
    EXPECT_EQ(f.cmdFindNext.Caption(), QStringLiteral("Find &Next"));
    EXPECT_EQ(f.Frame1.Caption(), QStringLiteral("Search"));
    EXPECT_TRUE(f.optCurrentPage.Value());
    EXPECT_FALSE(f.optAllPage.Value());

    // Choosing an entry of the history enables Find Next as well.
    f.Unload();
    f.cbFind.AddItem(QStringLiteral("needle"));
    EXPECT_FALSE(f.cmdFindNext.Enabled());
    f.cbFind.setListIndex(0);
    EXPECT_TRUE(f.cmdFindNext.Enabled());
}

// Alt+F, the key of the "Find What" label, puts the focus in the search box from wherever it is, so
// that what is typed next is the text to find.
TEST_F(FindGoto, LabelKeyLeadsToTheSearchBox)
{
    recordPages({{QStringLiteral("alpha")}, {QStringLiteral("needle")}});
    ftesting::onNextModal([&] {
        QWidget* window = forms::internal::window(f);
        ASSERT_TRUE(window && QTest::qWaitForWindowActive(window));
        f.chkMatchCase.SetFocus();
        QApplication::processEvents();
        previewtest::pressAlt(Qt::Key_F);
        EXPECT_TRUE(previewtest::hasFocus(f.cbFind));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("needle"));
        EXPECT_EQ(f.cbFind.Text(), QStringLiteral("needle"));
        EXPECT_TRUE(f.cmdFindNext.Enabled());
        // Find Next's own key runs the search.
        previewtest::pressAlt(Qt::Key_N);
        QTest::qWait(300);
        if (f.Visible())
            f.Hide();
    });
    f.Show(forms::vbModal, &w);
    EXPECT_EQ(w.nCurrentPage, 1);
    EXPECT_EQ(highlighted(), QStringLiteral("needle"));
}

// From the preview window: its find command opens the dialog, F3 at the canvas repeats the search on
// the current page without showing it, a page button restarts the search at the first record (and
// drops the highlight), and closing the preview unloads the dialog with its history.
TEST_F(FindGoto, PreviewWindowKeysAndPageButtons)
{
    recordPages({{QStringLiteral("due")}, {QStringLiteral("due")}, {QStringLiteral("due")}});
    QWidget* canvas = forms::internal::widget(w.pictPreview(0));
    ASSERT_TRUE(canvas);
    ftesting::onNextModal([&] {
        f.cbFind.setText(QStringLiteral("due"));
        ftesting::click(f.cmdCancel);
    });
    ftesting::click(w.cmdFind);
    ASSERT_TRUE(f.isLoaded());
    EXPECT_FALSE(f.Visible());
    // The focus comes back to the canvas once the window is active again.
    settle();
    w.pictPreview(0).SetFocus();
    settle();
    ASSERT_EQ(QApplication::focusWidget(), canvas);

    f.optAllPage.setValue(true);  // F3 always searches from the current page
    for (int16_t page : {int16_t(0), int16_t(1), int16_t(2)}) {
        QTest::keyClick(canvas, Qt::Key_F3);
        EXPECT_EQ(w.nCurrentPage, page);
        EXPECT_EQ(nFoundLine, 1);
        EXPECT_FALSE(f.Visible());
    }
    EXPECT_TRUE(f.optCurrentPage.Value());
    EXPECT_EQ(history(), QStringList({"due"}));

    ftesting::click(w.cmdFirst);
    EXPECT_EQ(nFoundLine, -1);
    EXPECT_EQ(frmFind::nCurrentFindRow, 1);
    ftesting::click(w.cmdNext);
    QTest::keyClick(canvas, Qt::Key_F3);
    EXPECT_EQ(w.nCurrentPage, 1);  // from the first record, but not before the page shown

    w.Unload();
    EXPECT_FALSE(f.isLoaded());
    EXPECT_EQ(f.cbFind.ListCount(), 0);
}

// An empty document is not searched: no message, no change.
TEST_F(FindGoto, EmptyDocumentIsNotSearched)
{
    doc.KillDoc();
    frmFind::nCurrentFindRow = 3;
    EXPECT_FALSE(find(QStringLiteral("x")));
    EXPECT_EQ(frmFind::nCurrentFindRow, 3);
    EXPECT_EQ(nFoundLine, -1);
    // The document's reset starts the next search at the first record.
    doc.Constructor();
    EXPECT_EQ(frmFind::nCurrentFindRow, 1);
}

// Ok with 12 pages, on page 5: a valid, different page becomes the current page; anything else
// leaves it. Ok always reports True, Cancel False, and the dialog unloads either way.
TEST_F(FindGoto, GotoPageNumbers)
{
    recordPages(std::vector<QStringList>(12, QStringList{QStringLiteral("x")}));
    struct Case {
        const char* text;
        int16_t page;
    };
    for (const Case& c : {Case{"12", 11}, Case{"1", 0}, Case{"13", 4}, Case{"0", 4}, Case{"5", 4}, Case{"", 4},
                          Case{"x", 4}, Case{".4", 4}, Case{"2.5", 2}}) {
        w.nCurrentPage = 4;
        bGotoPageOk = false;
        gotoPage([&] {
            g.tbPage.setText(QString::fromLatin1(c.text));
            ftesting::click(g.cmdOk);
        });
        EXPECT_TRUE(bGotoPageOk) << c.text;
        EXPECT_EQ(w.nCurrentPage, c.page) << c.text;
        EXPECT_FALSE(g.isLoaded()) << c.text;
    }

    w.nCurrentPage = 4;
    gotoPage([&] {
        g.tbPage.setText(QStringLiteral("7"));
        ftesting::click(g.cmdCancel);
    });
    EXPECT_FALSE(bGotoPageOk);
    EXPECT_EQ(w.nCurrentPage, 4);
    EXPECT_FALSE(g.isLoaded());
}

// The page box takes digits and Backspace only, at most three of them; it selects its whole text when
// it gets the focus; Enter in it acts as Ok.
TEST_F(FindGoto, PageBoxKeys)
{
    recordPages(std::vector<QStringList>(3, QStringList{QStringLiteral("x")}));
    QString typed;
    int32_t selStart = -1, selLength = -1;
    gotoPage([&] {
        g.tbPage.SetFocus();
        QApplication::processEvents();
        selStart = g.tbPage.SelStart();
        selLength = g.tbPage.SelLength();
        QWidget* box = forms::internal::widget(g.tbPage);
        QTest::keyClicks(box, QStringLiteral("a2 -b"));
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClicks(box, QStringLiteral("3x124"));
        typed = g.tbPage.Text();
        g.tbPage.setText(QStringLiteral("3"));
        int16_t key = 13;
        g.tbPage.KeyPress(key);
        EXPECT_EQ(key, 0);  // swallowed
    });
    EXPECT_EQ(selStart, 0);
    EXPECT_EQ(selLength, 1);  // "1": the whole text
    EXPECT_EQ(typed, QStringLiteral("312"));
    EXPECT_TRUE(bGotoPageOk);
    EXPECT_EQ(w.nCurrentPage, 2);
    EXPECT_FALSE(g.isLoaded());
}

// Both dialogs paint their title bars from black into their own colour: cyan for find, yellow for go
// to page; they detach when they unload.
TEST_F(FindGoto, GradientTitleBars)
{
    // The dialogs keep their painters after the test, so the log lives as long as they do.
    static QStringList calls;
    class Painter : public platform::com::ComObject<IGradientCaption> {
    public:
        explicit Painter(QStringList& log) : m_log(log) {}
        platform::com::HRESULT SetColor(int32_t index, forms::OLE_COLOR* colour) override
        {
            m_log << QStringLiteral("SetColor %1 %2").arg(index).arg(*colour, 6, 16, QLatin1Char('0'));
            return platform::com::S_OK;
        }
        platform::com::HRESULT SetPicture(forms::Picture*) override { return platform::com::S_OK; }
        platform::com::HRESULT Repaint() override { return platform::com::S_OK; }
        platform::com::HRESULT Attach(forms::Form* window) override
        {
            m_log << QStringLiteral("Attach ") + window->Name();
            return platform::com::S_OK;
        }
        platform::com::HRESULT Detach() override
        {
            m_log << QStringLiteral("Detach");
            return platform::com::S_OK;
        }

    private:
        QStringList& m_log;
    };
    setGradientCaptionCreator(
        [&] { return platform::com::ComPtr<IGradientCaption>::fromAttached(new Painter(calls)); });
    PreviewOptions::bUseGradientTitleBar = true;
    f.Load();
    f.Unload();
    g.Load();
    g.Unload();
    setGradientCaptionCreator({});
    EXPECT_EQ(calls, QStringList({"SetColor 1 000000", "SetColor 2 ffff00", "Attach frmFind", "Detach",
                                  "SetColor 1 000000", "SetColor 2 00ffff", "Attach frmGotoPage", "Detach"}));
}

// The about box opens modally from the go-to-page dialog.
TEST_F(FindGoto, GotoPageAbout)
{
    recordPages({{QStringLiteral("x")}});
    bool aboutShown = false;
    gotoPage([&] {
        ftesting::onNextModal([&] {
            aboutShown = frmAbout::instance().Visible();
            frmAbout::instance().Unload();
        });
        ftesting::click(g.cmdAbout);
        ftesting::click(g.cmdCancel);
    });
    EXPECT_TRUE(aboutShown);
}

} // namespace
