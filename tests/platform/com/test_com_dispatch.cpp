#include "platform/com/Dispatch.h"
#include "platform/com/IdlWriter.h"
#include "platform/com/StdFont.h"
#include "tests/platform/com/testserver/Gadget.h"

#include <gtest/gtest.h>

using namespace platform::com;
using platform::runtime::RuntimeError;
using platform::runtime::Variant;

namespace {

ComPtr<IDispatch> newGadget()
{
    ComPtr<gadget::Gadget> g = makeObject<gadget::Gadget>();
    return ComPtr<IDispatch>(g.get());
}

// The runtime error a call raised (number 0 when it completed).
template <class F>
RuntimeError errorOf(F&& call)
{
    try {
        call();
    } catch (const RuntimeError& e) {
        return e;
    }
    return RuntimeError(0, QStringLiteral("none"));
}

} // namespace

TEST(ComDispatch, NamesMapToTheirIdentifiersWithoutRegardToCase)
{
    ComPtr<IDispatch> d = newGadget();
    const struct { const char* name; DISPID id; } cases[] = {
        {"Value", gadget::idValue}, {"VALUE", gadget::idValue}, {"caption", gadget::idCaption},
        {"fOnT", DISPID_FONT},      {"add", gadget::idAdd},     {"PING", gadget::idPing},
    };
    for (const auto& c : cases) {
        DISPID id = 0;
        EXPECT_EQ(d->GetIDsOfNames(QString::fromLatin1(c.name), 0, &id), S_OK) << c.name;
        EXPECT_EQ(id, c.id) << c.name;
    }
    DISPID id = 0;
    EXPECT_EQ(d->GetIDsOfNames(QStringLiteral("Nope"), 0, &id), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(errorOf([&] { dispIdOfName(d.get(), QStringLiteral("Nope")); }).number(), 438);
}

TEST(ComDispatch, PropertiesGetLetAndSetWithCoercionToTheDeclaredType)
{
    ComPtr<IDispatch> d = newGadget();
    callByDispId(d, gadget::idValue, vbLet, QStringLiteral("17"));
    const Variant v = callByDispId(d, gadget::idValue, vbGet);
    EXPECT_EQ(v.type(), platform::runtime::vbLong);
    EXPECT_EQ(v.toLong(), 17);

    // A value that does not convert is a type mismatch; the property keeps its value.
    EXPECT_EQ(errorOf([&] { callByDispId(d, gadget::idValue, vbLet, QStringLiteral("abc")); }).number(), 13);
    EXPECT_EQ(callByDispId(d, gadget::idValue, vbGet).toLong(), 17);

    // A read-only property that takes an argument.
    EXPECT_EQ(callByDispId(d, gadget::idMeasure, vbGet, 12345).toLong(), 500);
    EXPECT_EQ(errorOf([&] { callByDispId(d, gadget::idMeasure, vbGet); }).number(), 450);

    // The result is coerced to the declared type (the handler answers an Integer).
    EXPECT_EQ(callByDispId(d, gadget::idCount, vbGet).type(), platform::runtime::vbLong);

    FontDesc arial;
    arial.name = QStringLiteral("Arial");
    ComPtr<IFontDisp> font = newStdFont(arial);
    callByDispId(d, DISPID_FONT, vbSet, font);
    const Variant got = callByDispId(d, DISPID_FONT, vbGet);
    ASSERT_TRUE(got.isObject());
    EXPECT_EQ(identityOf(got.objectRef().get()), identityOf(font.get()));
    // Read as a value, a font is its default member, the name.
    EXPECT_EQ(got.toString(), QStringLiteral("Arial"));
    EXPECT_EQ(platform::runtime::TypeName(got), QStringLiteral("StdFont"));

    // Accessors the table does not have, and a set with no object.
    EXPECT_EQ(errorOf([&] { callByDispId(d, DISPID_FONT, vbLet, font); }).number(), 438);
    EXPECT_EQ(errorOf([&] { callByDispId(d, gadget::idCount, vbLet, 3); }).number(), 438);
    EXPECT_EQ(errorOf([&] { callByDispId(d, DISPID_FONT, vbSet, 3); }).number(), 13);
}

TEST(ComDispatch, OmittedOptionalArgumentsTakeTheirTypedDefaults)
{
    ComPtr<IDispatch> d = newGadget();
    EXPECT_EQ(callByDispId(d, gadget::idAdd, vbMethod, int16_t(1)).toLong(), 6);          // nB = 5
    EXPECT_EQ(callByDispId(d, gadget::idAdd, vbMethod, 1, Variant::missing(), true).toLong(), 12);
    EXPECT_EQ(callByDispId(d, gadget::idAdd, vbMethod, 1, 2).toLong(), 3);
    EXPECT_EQ(callByDispId(d, gadget::idAdd, vbMethod, 1, 2, false, 10).toLong(), 13);
    // An optional Variant without a default stays Missing for the member to test.
    EXPECT_EQ(callByDispId(d, gadget::idDescribe, vbMethod).toString(), QStringLiteral("missing"));
    EXPECT_EQ(callByDispId(d, gadget::idDescribe, vbMethod, 1.5).toString(), QStringLiteral("Double"));

    const struct { std::vector<Arg> args; int error; } bad[] = {
        {{}, 450},                                       // required argument left off
        {{Variant::missing()}, 449},                     // required argument passed as missing
        {{1, 2, true, 0, 5}, 450},                       // one too many
        {{QStringLiteral("x")}, 13},
        {{40000}, 6},
    };
    for (const auto& b : bad)
        EXPECT_EQ(errorOf([&] { invokeMember(d.get(), gadget::idAdd, vbMethod, b.args); }).number(), b.error);
}

TEST(ComDispatch, ByReferenceArgumentsAreWrittenBackAndByValueOnesAreNot)
{
    ComPtr<IDispatch> d = newGadget();
    Variant a(1), b(QStringLiteral("two"));
    callByDispId(d, gadget::idSwap, vbMethod, ByRef(a), ByRef(b));
    EXPECT_EQ(a.toString(), QStringLiteral("two"));
    EXPECT_EQ(b.toLong(), 1);

    // Typed variables get the value back in their own type; a by-value parameter never travels back.
    int16_t n = 5, step = 3;
    callByDispId(d, gadget::idBump, vbMethod, ByRef(n), ByRef(step));
    EXPECT_EQ(n, 8);
    EXPECT_EQ(step, 3);

    // Passed as a value, the caller's variable is not touched.
    Variant c(7), e(8);
    callByDispId(d, gadget::idSwap, vbMethod, c, e);
    EXPECT_EQ(c.toLong(), 7);
}

TEST(ComDispatch, AFailingMemberReturnsItsRuntimeErrorToTheCaller)
{
    ComPtr<IDispatch> d = newGadget();
    const RuntimeError e = errorOf([&] { CallByName(d, QStringLiteral("fail"), vbMethod); });
    EXPECT_EQ(e.number(), 380);
    EXPECT_EQ(e.source(), QStringLiteral("Gadget.Fail"));
    EXPECT_EQ(e.description(), QStringLiteral("Bad value"));
    // The step before the failure stays done.
    EXPECT_EQ(CallByName(d, QStringLiteral("Value"), vbGet).toLong(), -1);

    // On the wire: DISP_E_EXCEPTION with the runtime's result code.
    DispParams none;
    ExcepInfo info;
    EXPECT_EQ(d->Invoke(gadget::idFail, DISPATCH_METHOD, none, nullptr, &info, nullptr), DISP_E_EXCEPTION);
    EXPECT_EQ(uint32_t(info.scode), 0x800A017Cu);

    // A member of the table with no handler yet, reported with the class's own source.
    const RuntimeError later = errorOf([&] { callByDispId(d, gadget::idLater, vbMethod); });
    EXPECT_EQ(later.number(), 445);
    EXPECT_EQ(later.source(), gadget::kProgId);
    // An identifier the table does not list.
    EXPECT_EQ(errorOf([&] { callByDispId(d, 0x60030099, vbMethod); }).number(), 438);
}

TEST(ComDispatch, CallByNameAndParameterArrays)
{
    ComPtr<IDispatch> d = newGadget();
    const Variant obj(d);
    CallByName(obj, QStringLiteral("caption"), vbLet, QStringLiteral("Hello"));
    EXPECT_EQ(CallByName(obj, QStringLiteral("CAPTION"), vbGet).toString(), QStringLiteral("Hello"));
    EXPECT_EQ(CallByName(obj, QStringLiteral("Sum"), vbMethod, 1, 2.5, QStringLiteral("3")).toDouble(), 6.5);
    EXPECT_EQ(CallByName(obj, QStringLiteral("Sum"), vbMethod).toDouble(), 0.0);
    EXPECT_EQ(platform::runtime::TypeName(obj), QStringLiteral("Gadget"));
    EXPECT_EQ(errorOf([&] { CallByName(Variant::nothing(), QStringLiteral("Sum"), vbMethod); }).number(), 91);
}

TEST(ComTypeInfo, TypeInformationComesFromTheTable)
{
    ComPtr<IDispatch> d = newGadget();
    ComPtr<ITypeInfo> info;
    ASSERT_EQ(d->GetTypeInfo(0, 0, info.put()), S_OK);
    EXPECT_EQ(info->interfaceDesc().name, QStringLiteral("_Gadget"));
    EXPECT_EQ(info->typeLib()->name, QStringLiteral("TestServer"));
    // One function per accessor: 5 properties with 8 accessors, 8 methods.
    EXPECT_EQ(info->interfaceDesc().functionCount(), 16);
    EXPECT_EQ(d->GetTypeInfo(1, 0, info.put()), DISP_E_BADINDEX);
}

TEST(ComTypeInfo, TheInterfaceDefinitionTextShowsEveryDeclaredDetail)
{
    const QString idl = writeIdl(gadget::typeLib());
    const char* expected[] = {
        "uuid(4CF4D022-2CA5-420D-AB97-8E98420DB4F8),\n  version(1.2),\n  lcid(0x0409),\n  control\n]\nlibrary TestServer",
        "typedef [uuid(82B24FEC-70DE-4EAC-9E8C-58E069681607)]\n    enum {\n        gdLight = 1,\n        gdDark = -2\n    } ShadeType;",
        "hidden,\n      dual,\n      nonextensible\n    ]\n    interface _Gadget : IDispatch {",
        "[id(0x68030002), propget] HRESULT Value([out, retval] long* retval);",
        "[id(0x68030002), propput] HRESULT Value([in] long value);",
        "[id(0x68030001), propput] HRESULT Caption([in] BSTR* value);",
        "[id(0x68030000), propget, nonbrowsable] HRESULT Count([out, retval] long* retval);",
        "[id(-512), propputref] HRESULT Font([in] IFontDisp** value);",
        "[id(0x60030010)] HRESULT Add([in, out] short* nA, [in, out, defaultvalue(5)] short* nB, "
        "[in, out, defaultvalue(0)] VARIANT_BOOL* bTwice, [in, out, optional] ShadeType* nShade, "
        "[out, retval] long* retval);",
        "[id(0x68030003), propget] HRESULT Measure([in, out] BSTR* sText, [out, retval] long* retval);",
        "[id(0x60030012)] HRESULT Bump([in, out] short* nValue, [in] short nStep);",
        "[id(0x60030015), vararg] HRESULT Sum([in, out] SAFEARRAY(VARIANT)* vData, [out, retval] double* retval);",
        "[id(0x60030016), hidden] HRESULT Ping([out, retval] long* retval);",
        "dispinterface __Gadget {\n        properties:\n        methods:\n        [id(0x00000001)] void Pinged();",
        "control\n    ]\n    coclass Gadget {\n        [default] interface _Gadget;\n        [default, source] dispinterface __Gadget;",
    };
    for (const char* e : expected)
        EXPECT_TRUE(idl.contains(QString::fromLatin1(e))) << e << "\n--- in ---\n" << idl.toStdString();
}

TEST(ComStdFont, BoldAndWeightAreOneSetting)
{
    ComPtr<IFontDisp> f = newStdFont();
    EXPECT_EQ(CallByName(f, QStringLiteral("Name"), vbGet).toString(), QStringLiteral("MS Sans Serif"));
    CallByName(f, QStringLiteral("bold"), vbLet, true);
    EXPECT_EQ(CallByName(f, QStringLiteral("Weight"), vbGet).toLong(), 700);
    CallByName(f, QStringLiteral("Weight"), vbLet, 400);
    EXPECT_FALSE(CallByName(f, QStringLiteral("Bold"), vbGet).toBoolean());
    CallByName(f, QStringLiteral("Size"), vbLet, 12.5);
    EXPECT_EQ(fontDescOf(f.get())->size, platform::runtime::Currency(12.5));
    EXPECT_EQ(errorOf([&] { CallByName(f, QStringLiteral("Size"), vbLet, 0); }).number(), 380);
}
