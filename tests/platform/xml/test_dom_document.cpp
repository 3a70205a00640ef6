/*
 * Tests the DOM wrapper: building elements, keeping attribute order, serialising, selecting by
 * path expressions, loading and saving files, formatting typed values in the user's locale, and
 * appending parsed markup. Structural mistakes raise runtime errors, and errorOf turns them into
 * error numbers the tests can compare. sample() builds a profile with a configuration element and
 * three creditors. Most tests start from a fresh sample, so no test depends on another. The file
 * tests also create files in per-test temporary folders, including a named pipe.
 */
#include "platform/xml/DOMDocument.h"

#include "platform/runtime/Conversions.h"
#include "platform/runtime/Errors.h"
#include "platform/runtime/Locale.h"
#include "tests/support/NodeFiles.h"
#include "tests/support/TestEnvironment.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace platform::xml;
using platform::runtime::RuntimeError;

namespace {

// Returns the number of the RuntimeError thrown by `f`, or 0 when `f` returns normally. Exceptions
// of any other type pass through.
int errorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const RuntimeError& e) {
        return e.number();
    }
    return 0;
}

QByteArray readBytes(const QString& path)
{
    QFile f(path);
    // EXPECT rather than ASSERT, so a file that will not open still returns, giving empty bytes.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

// <profile><configuration a="0" b="1"/><creditors><creditor creditorID="0"><name>A</name></creditor>...</profile>
DOMDocument sample()
{
    DOMDocument doc = DOMDocument::create();
    Node root = doc.createElement("profile");
    Node conf = doc.createElement("configuration");
    // Both attributes start at "0". Later tests rely on liquidationPlan being the second
    // attribute.
    conf.setAttribute("payoffStrategy", "0");
    conf.setAttribute("liquidationPlan", "0");
    root.appendChild(conf);
    Node creditors = doc.createElement("creditors");
    for (int i = 0; i < 3; ++i) {
        Node c = doc.createElement("creditor");
        // This is the int32_t overload, so the IDs are written as "0", "1" and "2".
        c.setAttribute("creditorID", int32_t(i));
        Node name = doc.createElement("name");
        name.setText(QStringLiteral("C%1").arg(i));
        c.appendChild(name);
        creditors.appendChild(c);
    }
    root.appendChild(creditors);
    // The root becomes the document element only after its whole subtree is built.
    doc.setDocumentElement(root);
    return doc;
}

} // namespace

TEST(DOMDocument, BuildsAndSerialisesWithAttributesInOrder)
{
    DOMDocument doc = sample();
    Node conf = doc.documentElement().selectSingleNode("configuration");
    // A new attribute goes after the existing two, giving the order payoffStrategy,
    // liquidationPlan, pledgeAmount.
    conf.setAttribute("pledgeAmount", "0");
    conf.setAttribute("liquidationPlan", "1");   // in place, not moved to the end
    EXPECT_EQ(doc.documentElement().selectSingleNode("creditors").xml(),
              "<creditors><creditor creditorID=\"0\"><name>C0</name></creditor>"
              "<creditor creditorID=\"1\"><name>C1</name></creditor>"
              "<creditor creditorID=\"2\"><name>C2</name></creditor></creditors>");
    EXPECT_EQ(conf.xml(), "<configuration payoffStrategy=\"0\" liquidationPlan=\"1\" pledgeAmount=\"0\"/>");
    // Only the whole document's xml() ends with CR LF. A node's xml() has no line end.
    EXPECT_TRUE(doc.xml().endsWith("</creditors></profile>\r\n"));
    EXPECT_TRUE(doc.xml().startsWith("<profile><configuration"));

    // A missing attribute gives an empty optional, and getNamedItem gives a null Node; neither
    // throws.
    EXPECT_FALSE(conf.getAttribute("lastPage").has_value());
    EXPECT_TRUE(conf.attributes().getNamedItem("lastPage").isNull());
    EXPECT_EQ(conf.getAttribute("pledgeAmount"), QString("0"));
    NamedNodeMap map = conf.attributes();
    ASSERT_EQ(map.length(), 3);
    EXPECT_EQ(map.item(1).nodeName(), "liquidationPlan");
    EXPECT_EQ(map.item(1).text(), "1");
    EXPECT_EQ(map.item(1).nodeType(), NodeType::Attribute);
    // With three attributes the indices run 0 to 2, so index 3 gives a null Node rather than an
    // error.
    EXPECT_TRUE(map.item(3).isNull());
    conf.removeAttribute("liquidationPlan");
    // Removing an attribute that does not exist is a no-op.
    conf.removeAttribute("absent");
    EXPECT_EQ(conf.xml(), "<configuration payoffStrategy=\"0\" pledgeAmount=\"0\"/>");

    EXPECT_EQ(conf.ownerDocument(), doc);
    EXPECT_EQ(conf.parentNode(), doc.documentElement());
    // text() joins all descendant text in document order, here the three names.
    EXPECT_EQ(doc.documentElement().text(), "C0C1C2");
}

TEST(DOMDocument, ChildListSurvivesRemovalWhileWalking)
{
    DOMDocument doc = sample();
    Node creditors = doc.documentElement().selectSingleNode("creditors");
    QStringList visited;
    // The loop walks all three creditors even though creditors 0 and 2 are removed during the
    // walk.
    for (const Node& c : creditors.childNodes()) {
        visited << *c.getAttribute("creditorID");
        if (c.getAttribute("creditorID") != QString("1"))
            creditors.removeChild(c);
    }
    EXPECT_EQ(visited, QStringList({"0", "1", "2"}));
    ASSERT_EQ(creditors.childNodes().length(), 1);
    EXPECT_EQ(creditors.childNodes().item(0).selectSingleNode("name").text(), "C1");
    EXPECT_TRUE(creditors.childNodes().item(1).isNull());

    // A removed node stays usable, detached, and can go back in.
    Node removed = doc.selectSingleNode("//creditor[@creditorID='0']");
    EXPECT_TRUE(removed.isNull()) << "a detached node is not part of the document";
    Node again = doc.createElement("creditor");
    again.setAttribute("creditorID", "9");
    EXPECT_TRUE(again.parentNode().isNull());
    creditors.appendChild(again);
    EXPECT_EQ(again.parentNode(), creditors);
    // Two creditors remain: creditor 1 and the new creditor 9.
    EXPECT_EQ(doc.selectNodes("//creditor").length(), 2);
}

TEST(DOMDocument, SelectsByTheExpressionsThePlannerUses)
{
    DOMDocument doc = DOMDocument::create();
    Node scenario = doc.createElement("scenario");
    doc.setDocumentElement(scenario);
    for (int m = 1; m <= 3; ++m) {
        Node month = doc.createElement("month");
        month.setAttribute("month_id", int32_t(m));
        // Each month gets payments for creditors 0 and 3, with amount m*10+c. For month 2 and
        // creditor 3 that is "23.00".
        for (int c : {0, 3}) {
            Node p = doc.createElement("payment");
            p.setAttribute("amount", QStringLiteral("%1.00").arg(m * 10 + c));
            p.setAttribute("creditorID", int32_t(c));
            month.appendChild(p);
        }
        scenario.appendChild(month);
    }
    Node m2 = scenario.selectSingleNode("month[@month_id='2']");
    ASSERT_FALSE(m2.isNull());
    EXPECT_EQ(m2.selectSingleNode("payment[@creditorID='3']").getAttribute("amount"), QString("23.00"));
    EXPECT_TRUE(m2.selectSingleNode("payment[@creditorID='1']").isNull());
    EXPECT_TRUE(scenario.selectSingleNode("month[@month_id='4']").isNull());
    EXPECT_TRUE(scenario.selectSingleNode("nothing").isNull());
    // Three months with two payments each give 6 nodes.
    EXPECT_EQ(scenario.selectNodes("month/payment").length(), 6);
    EXPECT_EQ(doc.selectSingleNode("scenario/month").getAttribute("month_id"), QString("1"));
    // An attribute step selects the attribute node, and its text is the value.
    EXPECT_EQ(scenario.selectSingleNode("month/@month_id").text(), "1");
    // A malformed expression raises error 5 instead of returning a null Node.
    EXPECT_EQ(errorOf([&] { scenario.selectSingleNode("month[@"); }), 5);
}

TEST(DOMDocument, RefusesInvalidStructure)
{
    DOMDocument doc = sample();
    Node root = doc.documentElement();
    Node creditors = root.selectSingleNode("creditors");
    // The document node already holds an element, so a second one is refused.
    EXPECT_EQ(errorOf([&] { doc.asNode().appendChild(doc.createElement("second")); }), 5);
    EXPECT_EQ(errorOf([&] { creditors.appendChild(root); }), 5);               // its own ancestor
    // A node created by another document cannot be appended.
    EXPECT_EQ(errorOf([&] { DOMDocument other = DOMDocument::create(); creditors.appendChild(other.createElement("x")); }), 5);
    // The first creditor is a grandchild of root, not a child, so removeChild refuses it.
    EXPECT_EQ(errorOf([&] { root.removeChild(creditors.childNodes().item(0)); }), 5);   // not a child
    EXPECT_EQ(errorOf([&] { doc.createElement("two words"); }), 5);
    // Using a null Node, or a DOMDocument that was never created, raises error 91.
    EXPECT_EQ(errorOf([&] { Node().text(); }), 91);
    EXPECT_EQ(errorOf([&] { DOMDocument().documentElement(); }), 91);
    EXPECT_EQ(doc.xml(), sample().xml()) << "failed calls change nothing";
}

TEST(DOMDocument, ElementTextReplacesChildren)
{
    DOMDocument doc = sample();
    Node creditor = doc.selectSingleNode("profile/creditors/creditor");
    // setText replaces the element's children, here the name element, with a single text.
    creditor.setText("plain");
    EXPECT_EQ(creditor.xml(), "<creditor creditorID=\"0\">plain</creditor>");
    creditor.setText("");
    // Empty text leaves no children, so the element is written self-closing.
    EXPECT_EQ(creditor.xml(), "<creditor creditorID=\"0\"/>");
    creditor.setText("a & b");
    EXPECT_EQ(creditor.text(), "a & b");
    // text() gives the value as set, while xml() escapes the ampersand.
    EXPECT_EQ(creditor.xml(), "<creditor creditorID=\"0\">a &amp; b</creditor>");
}

TEST(DOMDocument, SavedFileOpensAgainUnchangedByteForByte)
{
    const QString dir = testenv::makeTempSubdir("xml-roundtrip");
    DOMDocument doc = sample();
    Node name = doc.selectSingleNode("profile/creditors/creditor/name");
    // Markup characters, quotes, apostrophes, non-Latin text, line ends and a tab in texts and attributes.
    const QString awkward = QString::fromUtf8("O'Brien & <Sons> \"Ltd\" é€ line1\r\nline2\ttab");
    name.setText(awkward);
    name.parentNode().setAttribute("note", awkward);
    doc.save(dir + "/plan.fwp");
    const QByteArray first = readBytes(dir + "/plan.fwp");
    // The saved file holds exactly xml(): no declaration and no byte-order mark.
    EXPECT_FALSE(first.startsWith("<?xml")) << "no declaration is added";
    EXPECT_FALSE(first.startsWith("\xEF\xBB\xBF")) << "no byte-order mark";
    EXPECT_TRUE(first.endsWith("</profile>\r\n"));

    DOMDocument back = DOMDocument::create();
    ASSERT_TRUE(back.load(dir + "/plan.fwp")) << back.parseError().toStdString();
    EXPECT_EQ(back.selectSingleNode("profile/creditors/creditor/name").text(), awkward);
    EXPECT_EQ(back.selectSingleNode("profile/creditors/creditor").getAttribute("note"), awkward);
    back.save(dir + "/again.fwp");
    // A file saved after a load must match the first save byte for byte.
    EXPECT_EQ(readBytes(dir + "/again.fwp"), first);

    // An indented file by another writer loads without its layout whitespace.
    DOMDocument parsed = DOMDocument::create();
    ASSERT_TRUE(parsed.loadXML("<?xml version=\"1.0\"?>\n<profile>\n  <!-- c -->\n  <creditors/>\n</profile>\n"));
    // The declaration, the comment and the indentation are all dropped, and CR LF is added at the
    // end.
    EXPECT_EQ(parsed.xml(), "<profile><creditors/></profile>\r\n");
}

TEST(DOMDocument, FailedLoadLeavesAnEmptyDocumentAndOldNodesUsable)
{
    const QString dir = testenv::makeTempSubdir("xml-bad");
    DOMDocument doc = sample();
    Node oldRoot = doc.documentElement();

    // The creditors element is never closed, so the load fails and empties the document. Nodes
    // taken earlier keep their tree.
    EXPECT_FALSE(doc.loadXML("<profile><creditors></profile>"));
    EXPECT_FALSE(doc.parseError().isEmpty());
    EXPECT_TRUE(doc.documentElement().isNull());
    EXPECT_EQ(oldRoot.selectSingleNode("creditors").childNodes().length(), 3);

    EXPECT_FALSE(doc.load(dir + "/missing.fwp"));
    QFile f(dir + "/latin1.fwp");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The lone byte 0xE9 is not valid UTF-8.
    f.write("<profile><creditors><creditor><name>Caf\xE9</name></creditor></creditors></profile>");
    f.close();
    EXPECT_FALSE(doc.load(dir + "/latin1.fwp")) << "bytes that are no UTF-8 without a declaration";
    EXPECT_FALSE(doc.loadXML(""));
    // After failed loads the same document still loads new markup.
    EXPECT_TRUE(doc.loadXML("<a/>"));
    EXPECT_EQ(doc.xml(), "<a/>\r\n");
}

// Only a regular file of at most kMaxDocumentFileBytes is loaded: a named pipe would block the load,
// the zero device would be read until the memory is gone. Each fails the load, saying why.
TEST(DOMDocument, LoadsOnlyARegularFileOfBoundedSize)
{
    const QString dir = testenv::makeTempSubdir("xml-nodes");
    const QString pipe = dir + "/pipe.fwp";
    ASSERT_TRUE(testenv::makeFifo(pipe));
    const QString huge = dir + "/huge.fwp";
    {
        QFile f(huge);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<profile>");
        // Resizing pads the file with zero bytes up to one byte over the limit.
        ASSERT_TRUE(f.resize(kMaxDocumentFileBytes + 1));
    }
    for (const QString& path : {pipe, QStringLiteral("/dev/zero"), huge}) {
        // Each path starts from a filled sample, which shows that a failed load empties the
        // document.
        DOMDocument doc = sample();
        EXPECT_FALSE(doc.load(path)) << qPrintable(path);
        EXPECT_FALSE(doc.parseError().isEmpty()) << qPrintable(path);
        EXPECT_TRUE(doc.documentElement().isNull()) << qPrintable(path);
    }
    // The failed load must leave the pipe in place as a pipe.
    EXPECT_TRUE(testenv::isStill(pipe, S_IFIFO));
}

TEST(DOMDocument, FailedSaveKeepsThePreviousFile)
{
    const QString dir = testenv::makeTempSubdir("xml-save");
    DOMDocument doc = sample();
    // A path into a missing folder raises 76.
    EXPECT_EQ(errorOf([&] { doc.save(dir + "/no/such/folder/plan.fwp"); }), 76);

    const QString path = dir + "/plan.fwp";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("previous");
    f.close();
    f.setPermissions(QFileDevice::ReadOwner);
    // A read-only target raises 70 and keeps its old contents.
    EXPECT_EQ(errorOf([&] { doc.save(path); }), 70);
    EXPECT_EQ(readBytes(path), "previous");

    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    doc.save(path);
    EXPECT_EQ(readBytes(path), doc.xml().toUtf8());
    // Qt reports the User flags alongside the Owner flags because the test's own user owns the
    // file.
    EXPECT_EQ(QFile::permissions(path), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser) << "the file keeps its permissions";
}

TEST(DOMDocument, TypedValuesReadBackTheSameInTheirLocale)
{
    using namespace platform::runtime;
    struct Expect {
        const char* locale;
        const char* money;
        const char* single;
        const char* dbl;
    };
    for (const Expect& e : {Expect{"en_US", "1234.5678", "200.55", "1.33333333333333"},
                            Expect{"de_DE", "1234,5678", "200,55", "1,33333333333333"}}) {
        // The user locale sets the decimal separator for both writing and reading: a point for
        // en_US, a comma for de_DE.
        setUserLocale(QLocale(e.locale));
        DOMDocument doc = DOMDocument::create();
        Node n = doc.createElement("n");
        // The raw value 12345678 reads as 1234.5678, with four fractional digits.
        n.setAttribute("money", Currency::fromRaw(12345678));
        n.setAttribute("single", 200.55f);
        // 4/3 is written with 15 significant digits.
        n.setAttribute("double", 4.0 / 3.0);
        n.setAttribute("short", int16_t(-12));
        n.setAttribute("long", int32_t(1200));
        EXPECT_EQ(n.getAttribute("money"), QString(e.money));
        EXPECT_EQ(n.getAttribute("single"), QString(e.single));
        EXPECT_EQ(n.getAttribute("double"), QString(e.dbl));
        EXPECT_EQ(n.getAttribute("short"), QString("-12"));
        EXPECT_EQ(n.getAttribute("long"), QString("1200"));
        // The C* conversions parse in the same locale, so each value reads back equal.
        EXPECT_EQ(CCur(*n.getAttribute("money")), Currency::fromRaw(12345678));
        EXPECT_EQ(CSng(*n.getAttribute("single")), 200.55f);
        n.setAttribute("double", 1234.5678901);   // the runtime's text holds 15 significant digits
        EXPECT_EQ(CDbl(*n.getAttribute("double")), 1234.5678901);
        EXPECT_EQ(CInt(*n.getAttribute("short")), -12);
    }
}

// Markup appended in one go gives the same nodes as building them one by one: the same text, values
// with markup characters and non-ASCII letters included; a text that is not well formed appends
// nothing.
TEST(DOMDocument, AppendsParsedMarkupAsChildren)
{
    DOMDocument built = DOMDocument::create();
    Node a = built.createElement("scenario");
    built.setDocumentElement(a);
    Node m = built.createElement("month");
    m.setAttribute("name", QString::fromUtf8("f\u00e9vr. & <x> \"q\""));
    Node p = built.createElement("payment");
    p.setAttribute("amount", "1,234.56");
    m.appendChild(p);
    // total is set after the payment is appended, yet it still follows name, matching the order in
    // the parsed markup.
    m.setAttribute("total", "12.5");
    a.appendChild(m);
    a.appendChild(built.createElement("month"));

    DOMDocument parsed = DOMDocument::create();
    Node b = parsed.createElement("scenario");
    parsed.setDocumentElement(b);
    // The name holds the UTF-8 bytes for é and entity escapes. `<month></month>` must give the
    // same node as an empty element.
    EXPECT_TRUE(b.appendXML("<month name=\"f\xc3\xa9vr. &amp; &lt;x> &quot;q&quot;\" total=\"12.5\">"
                            "<payment amount=\"1,234.56\"/></month><month></month>"));
    EXPECT_EQ(parsed.xml(), built.xml());
    EXPECT_EQ(*b.selectSingleNode("month").getAttribute("name"), QString::fromUtf8("f\u00e9vr. & <x> \"q\""));

    // The payment element is never closed, so the call returns false. The next check shows that
    // nothing was appended.
    EXPECT_FALSE(b.appendXML("<month><payment></month>"));
    EXPECT_EQ(parsed.xml(), built.xml());
}

TEST(DOMDocument, NulCharactersAreDroppedAndTheRestIsKept)
{
    DOMDocument doc = sample();
    Node creditor = doc.selectSingleNode("profile/creditors/creditor");
    // Nine UTF-16 units, one of them NUL.
    creditor.setText(QString::fromUtf16(u"Visa\0Card", 9));
    EXPECT_EQ(creditor.text(), "VisaCard");
    // Text made only of a NUL leaves no text, so the element is written self-closing.
    creditor.setText(QString(1, QChar(0)));
    EXPECT_EQ(creditor.xml(), "<creditor creditorID=\"0\"/>");
    creditor.setAttribute("note", QString::fromUtf16(u"\0a\0b\0", 5));
    EXPECT_EQ(*creditor.getAttribute("note"), "ab");
    // Setting text through the attribute node also drops NULs.
    creditor.attributes().getNamedItem("note").setText(QString::fromUtf16(u"x\0y", 3));
    EXPECT_EQ(*creditor.getAttribute("note"), "xy");
}
