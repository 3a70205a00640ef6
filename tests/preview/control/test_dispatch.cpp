// Late binding of the control: every dispatch identifier of the table reaches its member and names map
// back to their identifiers.
#include "platform/com/StdFont.h"
#include "platform/forms/Testing.h"
#include "platform/printing/Printer.h"
#include "platform/runtime/OleDate.h"
#include "preview/engine/PreviewGlobals.h"
#include "preview/engine/clsvPreview.h"
#include "preview/window/frmAbout.h"
#include "tests/preview/control/ControlTestSupport.h"
#include "tests/support/TestEnvironment.h"

#include <QFile>
#include <QHash>
#include <QSet>
#include <gtest/gtest.h>

using namespace platform::com;
using platform::runtime::Variant;
using controltest::errorNumberOf;

namespace {

// Members that the sample arguments make fail: a sort column that no column has, and Nothing for a
// database or a grid.
const QHash<QString, int> kSampleErrors = {
    {QStringLiteral("Report_AddSort"), 5},     {QStringLiteral("Report_Query"), 91},
    {QStringLiteral("GridPreview"), 91},       {QStringLiteral("DBGridPreview"), 91},
    {QStringLiteral("MSFlexGridPreview"), 91},
    // The preview window's toolbar was built while the custom buttons were off, so it holds none to show.
    {QStringLiteral("ShowCustomButton.let"), 35601},
};

// Lets whose get does not simply give back the value just set (the value is held, refused or
// cannot be set at all).
const QSet<QString> kNoRoundTrip = {QStringLiteral("Zoom"), QStringLiteral("PaperSize"), QStringLiteral("TotalPages"),
                                    QStringLiteral("FontName")};

class ControlDispatch : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::printing::useNoPrinter();
        emptyFile = testenv::makeTempSubdir(QStringLiteral("dispatch")) + QStringLiteral("/empty.str");
        QFile f(emptyFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        hosted.host->initNew();
    }

    // An argument of the declared type.
    Variant sample(const TypeRef& t)
    {
        switch (t.type) {
        case AutoType::I2: return Variant(int16_t(3));
        case AutoType::I4:
        case AutoType::Color: return Variant(int32_t(1));
        // 2 for Output is the structured file: ending the document writes it and shows no window.
        case AutoType::Enum: return Variant(int32_t(2));
        case AutoType::R4: return Variant(2.5f);
        case AutoType::R8: return Variant(2.5);
        case AutoType::Bool: return Variant(true);
        case AutoType::Bstr: return Variant(emptyFile);
        case AutoType::Date: return Variant(platform::runtime::OleDate(45000.0));
        case AutoType::Font: return Variant(newStdFont());
        case AutoType::Variant: return Variant::missing();
        default: return Variant::nothing();
        }
    }
    std::vector<Variant> argumentsOf(const MemberDesc& m)
    {
        std::vector<Variant> args;
        for (const ParamDesc& p : m.params)
            if (!p.paramArray)
                args.push_back(sample(p.type));
        return args;
    }

    // The outcome of one call: 0, a runtime error number, or -1 when the identifier was not found.
    int call(DISPID id, uint16_t flags, std::vector<Variant> args, Variant* result = nullptr)
    {
        DispParams params;
        params.args = std::move(args);
        ExcepInfo excep;
        uint32_t argErr = 0;
        Variant r;
        const HRESULT hr = hosted.dispatch()->Invoke(id, flags, params, &r, &excep, &argErr);
        if (result)
            *result = r;
        if (hr == DISP_E_MEMBERNOTFOUND)
            return -1;
        if (hr == DISP_E_EXCEPTION)
            return excep.number;
        return FAILED(hr) ? errorFromResult(hr).number() : 0;
    }

    controltest::HostedControl hosted;
    QString emptyFile;
};

} // namespace

TEST_F(ControlDispatch, EveryIdentifierReachesItsMemberAndEveryNameMapsBack)
{
    const InterfaceDesc& iface = Vellumark::printPreviewInterface();
    for (const MemberDesc& m : iface.members) {
        const QString name = m.name;
        DISPID id = 0;
        ASSERT_EQ(hosted.dispatch()->GetIDsOfNames(name.toUpper(), 0, &id), S_OK) << qPrintable(name);
        EXPECT_EQ(id, m.id) << qPrintable(name);

        auto expected = [&](const QString& accessor) {
            return kSampleErrors.value(name + accessor, kSampleErrors.value(name, 0));
        };
        if (m.isMethod()) {
            if (m.id == Vellumark::idAbout)  // the modal about box: close it again
                platform::forms::testing::onNextModal([] { frmAbout::instance().Unload(); });
            // The report ends the document: into the structured file rather than a modal preview (the
            // loaders before it put the output back to the screen).
            if (m.id == Vellumark::idReport_PreviewReport) {
                ASSERT_EQ(call(Vellumark::idOutput, DISPATCH_PROPERTYPUT, {Variant(int32_t(2))}), 0);
            }
            EXPECT_EQ(call(m.id, DISPATCH_METHOD, argumentsOf(m)), expected(QString())) << qPrintable(name);
            continue;
        }
        if (m.has(AccessLet) || m.has(AccessSet)) {
            std::vector<Variant> args = argumentsOf(m);
            const Variant value = sample(m.type);
            args.push_back(value);
            const bool set = m.has(AccessSet);
            const int want = name == QStringLiteral("TotalPages") ? 393 : expected(set ? QStringLiteral(".set") : QStringLiteral(".let"));
            EXPECT_EQ(call(m.id, set ? DISPATCH_PROPERTYPUTREF : DISPATCH_PROPERTYPUT, args), want) << qPrintable(name);
            if (want == 0 && !set && !kNoRoundTrip.contains(name)) {
                Variant back;
                ASSERT_EQ(call(m.id, DISPATCH_PROPERTYGET, argumentsOf(m), &back), 0) << qPrintable(name);
                EXPECT_EQ(back.toString(), coerceTo(value, m.type).toString()) << qPrintable(name);
            }
        }
        if (m.has(AccessGet)) {
            EXPECT_EQ(call(m.id, DISPATCH_PROPERTYGET, argumentsOf(m)), expected(QStringLiteral(".get"))) << qPrintable(name);
        }
    }
    DISPID none = 0;
    EXPECT_EQ(hosted.dispatch()->GetIDsOfNames(QStringLiteral("NoSuchMember"), 0, &none), DISP_E_UNKNOWNNAME);
}

TEST_F(ControlDispatch, BindingByIdentifierAndByNameReachTheSameMembers)
{
    IDispatch* d = hosted.dispatch();
    callByDispId(d, 0x68030036, vbLet, 14.5f);
    EXPECT_EQ(CallByName(hosted.host->object(), QStringLiteral("fontsize"), vbGet).toSingle(), 14.5f);
    EXPECT_EQ(PreviewGlobals::vPreview().FontSize(), 14.5f);

    const int32_t before = callByDispId(d, Vellumark::idCount, vbMethod).toLong();
    callByDispId(d, 0x60030048, vbMethod, QStringLiteral("by identifier"));
    CallByName(hosted.host->object(), QStringLiteral("PREVIEW"), vbMethod, QStringLiteral("by name"));
    EXPECT_EQ(CallByName(hosted.host->object(), QStringLiteral("Count"), vbMethod).toLong(), before + 2);
    EXPECT_EQ(PreviewGlobals::colPreviewLines().Item(int32_t(before + 1))->sText, QStringLiteral("by identifier"));

    // A typed optional argument left out arrives as its zero: left alignment puts the pen at x 0.
    callByDispId(d, Vellumark::idCurrentX, vbLet, int16_t(700));
    callByDispId(d, Vellumark::idPreviewAlign, vbMethod, QStringLiteral("left"));
    EXPECT_EQ(PreviewGlobals::colPreviewLines().Item(int32_t(before + 3))->nCurrentX, 0);

    EXPECT_EQ(CallByName(hosted.host->object(), QStringLiteral("Version"), vbMethod).toString(), QStringLiteral("v3.5.16"));
    EXPECT_EQ(typeNameOf(d), QStringLiteral("PrintPreview"));
}

TEST_F(ControlDispatch, LoadStructuredAppendWritesThePageBack)
{
    // Two pages saved, then appended from page 5: the page of the last record read comes back.
    IDispatch* d = hosted.dispatch();
    const QString file = testenv::makeTempSubdir(QStringLiteral("append")) + QStringLiteral("/two.str");
    callByDispId(d, Vellumark::idPreview, vbMethod, QStringLiteral("one"));
    callByDispId(d, Vellumark::idNewPages, vbMethod);
    callByDispId(d, Vellumark::idPreview, vbMethod, QStringLiteral("two"));
    callByDispId(d, Vellumark::idOutputFile, vbLet, file);
    callByDispId(d, Vellumark::idEndDocument, vbMethod, int32_t(2));
    ASSERT_EQ(QFile(file).size(), 2 * 218);

    int16_t page = 5;
    callByDispId(d, Vellumark::idLoadStructuredAppend, vbMethod, file, ByRef(page));
    EXPECT_EQ(page, 6);
}

TEST_F(ControlDispatch, FailuresReturnToTheHostAsTheErrorOfTheCall)
{
    IDispatch* d = hosted.dispatch();
    // A 16-bit property given a value past its range.
    EXPECT_EQ(errorNumberOf([&] { callByDispId(d, Vellumark::idCurrentX, vbLet, int32_t(40000)); }), 6);
    // A font set to Nothing is stored, then cannot be applied; reading it fails the same way.
    EXPECT_EQ(errorNumberOf([&] { callByDispId(d, Vellumark::idFont, vbSet, Variant::nothing()); }), 91);
    EXPECT_EQ(errorNumberOf([&] { callByDispId(d, Vellumark::idFont, vbGet); }), 91);
    // A failure without a source of its own carries the control's.
    try {
        callByDispId(d, Vellumark::idReport_AddSort, vbMethod, int16_t(1));
        FAIL() << "there is no report column 1";
    } catch (const platform::runtime::RuntimeError& e) {
        EXPECT_EQ(e.number(), 5);
        EXPECT_EQ(e.source(), QStringLiteral("Vellumark.PrintPreview"));
    }
}
