#include "platform/com/Dispatch.h"
#include "platform/com/Object.h"

#include <gtest/gtest.h>

using namespace platform::com;

namespace {

struct IAlpha : IUnknown {
    static constexpr GUID IID = {0x11111111, 0x2222, 0x3333, {1, 2, 3, 4, 5, 6, 7, 8}};
    using Base = IUnknown;
    virtual int alpha() = 0;
};
struct IBeta : IAlpha {
    static constexpr GUID IID = {0x11111111, 0x2222, 0x3333, {1, 2, 3, 4, 5, 6, 7, 9}};
    using Base = IAlpha;
    virtual int beta() = 0;
};
struct IGamma : IUnknown {
    static constexpr GUID IID = {0x11111111, 0x2222, 0x3333, {1, 2, 3, 4, 5, 6, 7, 10}};
    using Base = IUnknown;
    virtual int gamma() = 0;
};

int g_alive = 0;

class Thing final : public ComObject<IBeta, IGamma> {
public:
    Thing() { ++g_alive; }
    ~Thing() override { --g_alive; }
    int alpha() override { return 1; }
    int beta() override { return 2; }
    int gamma() override { return 3; }
};

} // namespace

TEST(ComGuid, ParsesAndFormatsTheBracedForm)
{
    const auto g = GUID::fromString(u"{1CC6D203-061F-11D3-847E-0080C7951E9F}");
    ASSERT_TRUE(g);
    EXPECT_EQ(g->Data1, 0x1CC6D203u);
    EXPECT_EQ(g->Data2, 0x061F);
    EXPECT_EQ(g->Data3, 0x11D3);
    EXPECT_EQ(g->Data4[0], 0x84);
    EXPECT_EQ(g->Data4[7], 0x9F);
    EXPECT_EQ(g->toString(), QStringLiteral("{1CC6D203-061F-11D3-847E-0080C7951E9F}"));
    EXPECT_EQ(GUID::fromString(u"{1cc6d203-061f-11d3-847e-0080c7951e9f}"), g);

    for (const char16_t* bad : {u"{1CC6D203-061F-11D3-847E-0080C7951E9}", u"1CC6D203061F11D3847E0080C7951E9F",
                                u"{1CC6D203-061F-11D3-847E-0080C7951E9G}", u"{1CC6D203-061F-11D3-847E-0080C7951E9F"})
        EXPECT_FALSE(GUID::fromString(bad)) << QString::fromUtf16(bad).toStdString();
}

TEST(ComObject, QueryInterfaceAnswersEveryInterfaceAndItsBasesAndCountsReferences)
{
    {
        ComPtr<Thing> thing = makeObject<Thing>();
        EXPECT_EQ(thing->referenceCount(), 1u);
        ComPtr<IAlpha> a = queryInterface<IAlpha>(thing);
        ComPtr<IBeta> b = queryInterface<IBeta>(thing);
        ComPtr<IGamma> c = queryInterface<IGamma>(thing);
        ASSERT_TRUE(a && b && c);
        EXPECT_EQ(a->alpha() + b->beta() + c->gamma(), 6);
        EXPECT_EQ(thing->referenceCount(), 4u);
        // One identity whichever interface it is reached through.
        EXPECT_EQ(identityOf(a.get()), identityOf(c.get()));

        void* none = reinterpret_cast<void*>(1);
        EXPECT_EQ(thing->QueryInterface(IDispatch::IID, &none), E_NOINTERFACE);
        EXPECT_EQ(none, nullptr);
        EXPECT_FALSE(queryInterface<IDispatch>(thing));
        EXPECT_EQ(thing->referenceCount(), 4u);
    }
    EXPECT_EQ(g_alive, 0);
}
