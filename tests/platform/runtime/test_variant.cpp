#include "platform/runtime/Variant.h"

#include "platform/runtime/Conversions.h"
#include "test_variant_support.h"

#include <atomic>

using namespace platform::runtime;
using namespace platform::com;
using runtimetest::errorOf;

namespace {

// A counted object for the Object type.
struct Counted : IUnknown {
    std::atomic<uint32_t> refs{1};
    static inline int destroyed = 0;
    HRESULT QueryInterface(const GUID& iid, void** out) override
    {
        if (!out)
            return E_POINTER;
        if (iid == IID_IUnknown) {
            *out = static_cast<IUnknown*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    uint32_t AddRef() override { return ++refs; }
    uint32_t Release() override
    {
        const uint32_t r = --refs;
        if (r == 0) {
            ++destroyed;
            delete this;
        }
        return r;
    }
};

} // namespace

class VariantTest : public runtimetest::LocaleTest {};

TEST_F(VariantTest, TypesFromTheCppTypes)
{
    struct Case { Variant v; VbVarType type; const char* name; };
    const Case cases[] = {
        {Variant(), vbEmpty, "Empty"},
        {Variant::null(), vbNull, "Null"},
        {Variant(int16_t(1)), vbInteger, "Integer"},
        {Variant(1), vbLong, "Long"},
        {Variant(1.5f), vbSingle, "Single"},
        {Variant(1.5), vbDouble, "Double"},
        {Variant(Currency(1)), vbCurrency, "Currency"},
        {Variant(OleDate(1)), vbDate, "Date"},
        {Variant("x"), vbString, "String"},
        {Variant(QString("x")), vbString, "String"},
        {Variant(true), vbBoolean, "Boolean"},
        {Variant(uint8_t(1)), vbByte, "Byte"},
        {Variant::error(5), vbError, "Error"},
        {Variant::nothing(), vbObject, "Nothing"},
        {Variant(int64_t(7)), vbLong, "Long"},
        {Variant(size_t(7)), vbLong, "Long"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.v.type(), c.type) << c.name;
        EXPECT_EQ(VarType(c.v), int(c.type)) << c.name;
        EXPECT_EQ(TypeName(c.v), c.name);
    }
    EXPECT_EQ(errorOf([] { Variant(int64_t(1) << 40); }), errOverflow);
}

TEST_F(VariantTest, MissingIsAnErrorValueOfItsOwn)
{
    const Variant m = Variant::missing();
    EXPECT_TRUE(IsMissing(m));
    EXPECT_TRUE(m.isError());
    EXPECT_EQ(m.type(), vbError);
    EXPECT_EQ(m.toError(), DISP_E_PARAMNOTFOUND);
    EXPECT_FALSE(IsMissing(Variant::error(5)));
    EXPECT_FALSE(IsMissing(Variant()));
    EXPECT_EQ(CStr(m), "Error 448");
    EXPECT_EQ(CStr(Variant::cvErr(5)), "Error 5");
    EXPECT_EQ(errorOf([&] { CInt(m); }), errNamedArgumentNotFound);
}

TEST_F(VariantTest, BooleanIsMinusOneOrZero)
{
    EXPECT_EQ(Variant(true).toInteger(), -1);
    EXPECT_EQ(Variant(true).toLong(), -1);
    EXPECT_EQ(Variant(true).toDouble(), -1.0);
    EXPECT_EQ(Variant(true).toCurrency(), Currency(-1));
    EXPECT_EQ(Variant(false).toInteger(), 0);
    EXPECT_EQ(Variant(true).toString(), "True");
    EXPECT_TRUE(Variant(-1).toBoolean());
    EXPECT_TRUE(Variant(7).toBoolean());
    EXPECT_FALSE(Variant(0.0).toBoolean());
    EXPECT_TRUE(Variant("True").toBoolean());
    EXPECT_EQ(Variant(true).toDate().value(), -1.0);
}

TEST_F(VariantTest, CoercionsBetweenTypes)
{
    use("en_US");
    EXPECT_EQ(Variant().toString(), "");
    EXPECT_EQ(Variant().toDouble(), 0.0);
    EXPECT_EQ(Variant("12.5").toCurrency(), Currency(12.5));
    EXPECT_EQ(Variant(Currency(2.5)).toInteger(), 2);
    EXPECT_EQ(Variant(Currency(-2.5)).toLong(), -2);
    EXPECT_EQ(Variant(Currency(1.25)).toDouble(), 1.25);
    EXPECT_EQ(Variant(OleDate(45306.75)).toDouble(), 45306.75);
    EXPECT_EQ(Variant(45306.75).toDate().toDateTime(), QDateTime(QDate(2024, 1, 15), QTime(18, 0)));
    EXPECT_EQ(Variant(uint8_t(200)).toInteger(), 200);
    EXPECT_EQ(Variant(int16_t(-3)).toString(), "-3");
    EXPECT_EQ(Variant(40000).toLong(), 40000);
    EXPECT_EQ(errorOf([] { Variant(40000).toInteger(); }), errOverflow);
    EXPECT_EQ(errorOf([] { Variant(300).toByte(); }), errOverflow);
    EXPECT_EQ(errorOf([] { Variant("x").toLong(); }), errTypeMismatch);
    EXPECT_EQ(errorOf([] { Variant::null().toDouble(); }), errInvalidUseOfNull);
    EXPECT_EQ(errorOf([] { Variant::null().toBoolean(); }), errInvalidUseOfNull);
    EXPECT_EQ(errorOf([] { Variant(1).toObject(); }), errTypeMismatch);
    EXPECT_EQ(errorOf([] { Variant::nothing().toLong(); }), errObjectNotSet);
    EXPECT_FLOAT_EQ(Variant(Currency(0.1)).toSingle(), 0.1f);
}

TEST_F(VariantTest, ObjectsHoldOneReference)
{
    Counted::destroyed = 0;
    auto* raw = new Counted;          // one reference, ours
    {
        ComPtr<IUnknown> p = ComPtr<IUnknown>::fromAttached(raw);
        EXPECT_EQ(raw->refs, 1u);
        Variant v(p);
        EXPECT_EQ(raw->refs, 2u);
        Variant copy = v;
        EXPECT_EQ(raw->refs, 3u);
        EXPECT_TRUE(IsObject(copy));
        EXPECT_FALSE(copy.isNothing());
        EXPECT_EQ(copy.toObject().get(), raw);
        EXPECT_EQ(TypeName(copy), "Object");
        // Without a default member an object is no plain value.
        EXPECT_EQ(errorOf([&] { copy.toLong(); }), errObjectDoesntSupportMember);
        Variant::setDefaultValueGetter([](IUnknown*) { return Variant(42); });
        EXPECT_EQ(copy.toLong(), 42);
        EXPECT_EQ(CStr(copy), "42");
        Variant::setDefaultValueGetter({});
        setObjectTypeNamer([](IUnknown*) { return QStringLiteral("Collection"); });
        EXPECT_EQ(TypeName(copy), "Collection");
        setObjectTypeNamer({});
    }
    EXPECT_EQ(Counted::destroyed, 1);
}

TEST(ComPtr, CountsAndQueries)
{
    Counted::destroyed = 0;
    auto* raw = new Counted;
    ComPtr<Counted> a = ComPtr<Counted>::fromAttached(raw);
    ComPtr<Counted> b = a;
    EXPECT_EQ(raw->refs, 2u);
    ComPtr<IUnknown> u = b;            // converts to the base
    EXPECT_EQ(raw->refs, 3u);
    ComPtr<IUnknown> q = a.as<IUnknown>(IID_IUnknown);
    EXPECT_EQ(q.get(), static_cast<IUnknown*>(raw));
    EXPECT_FALSE(a.as<IUnknown>(GUID{1, 2, 3, {}}));
    q.reset();
    u = nullptr;
    b.reset();
    EXPECT_EQ(raw->refs, 1u);
    Counted* detached = a.detach();
    EXPECT_FALSE(a);
    EXPECT_EQ(detached->refs, 1u);
    ComPtr<Counted> c;
    c.attach(detached);
    c = nullptr;
    EXPECT_EQ(Counted::destroyed, 1);
}

TEST(Guid, TextRoundTrip)
{
    const auto g = GUID::fromString(u"{1cc6d207-061f-11d3-847e-0080c7951e9f}");
    ASSERT_TRUE(g);
    EXPECT_EQ(g->Data1, 0x1CC6D207u);
    EXPECT_EQ(g->Data2, 0x061F);
    EXPECT_EQ(g->Data4[7], 0x9F);
    EXPECT_EQ(g->toString(), "{1CC6D207-061F-11D3-847E-0080C7951E9F}");
    EXPECT_EQ(GUID::fromString(g->toString()), g);
    EXPECT_EQ(IID_IUnknown.toString(), "{00000000-0000-0000-C000-000000000046}");
    EXPECT_FALSE(GUID::fromString(u"{1CC6D207-061F-11D3-847E-0080C7951E9}"));
    EXPECT_FALSE(GUID::fromString(u"{1CC6D207-061F-11D3-847E-0080C7951E9G}"));
}
