#include "platform/com/Control.h"
#include "platform/com/CreateObject.h"
#include "tests/platform/com/ComTestSupport.h"
#include "tests/platform/com/testserver/Gadget.h"

#include <gtest/gtest.h>

using namespace platform::com;
using platform::runtime::RuntimeError;
using platform::runtime::Variant;

namespace {

class ComContainer : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (comtest::serverPath().isEmpty())
            GTEST_SKIP() << "the test server library is not built";
        ASSERT_EQ(comtest::callServerEntry("DllRegisterServer"), S_OK);
        arial.name = QStringLiteral("Arial");
        arial.size = platform::runtime::Currency(12);
    }
    FontDesc arial;
};

QString fontNameOf(const ControlHost& host)
{
    return CallByName(CallByName(host.object(), QStringLiteral("Font"), vbGet), QStringLiteral("Name"), vbGet).toString();
}

} // namespace

TEST_F(ComContainer, ANewControlTakesTheAmbientFontAndReportsPropertyChanges)
{
    ControlHost host(gadget::kProgId);
    host.setAmbientFont(arial);
    host.initNew();
    EXPECT_EQ(fontNameOf(host), QStringLiteral("Arial"));
    // The control holds a font of its own, not the container's.
    FontDesc other = arial;
    other.name = QStringLiteral("Courier New");
    host.setAmbientFont(other);
    EXPECT_EQ(fontNameOf(host), QStringLiteral("Arial"));

    EXPECT_FALSE(host.dirty());
    QStringList seen;
    host.onPropertyChanged = [&](const QString& name) { seen << name; };
    CallByName(host.object(), QStringLiteral("Caption"), vbLet, QStringLiteral("Mine"));
    CallByName(host.object(), QStringLiteral("Value"), vbLet, 3);
    EXPECT_TRUE(host.dirty());
    EXPECT_EQ(host.changedProperties(), (QStringList{QStringLiteral("Caption"), QStringLiteral("Value")}));
    EXPECT_EQ(seen, host.changedProperties());
}

TEST_F(ComContainer, TheControlKeepsTheSizeItsResizeSets)
{
    ControlHost host(gadget::kProgId);
    host.initNew();
    host.setExtent(4000, 1200);
    EXPECT_EQ(host.width(), 540);
    EXPECT_EQ(host.height(), 540);
}

TEST_F(ComContainer, ASavedBagRestoresTheControlAndOnlyChangedKeysAreKept)
{
    PropertyBag saved;
    {
        ControlHost host(gadget::kProgId);
        host.setAmbientFont(arial);
        host.setUserMode(false);
        host.initNew();
        CallByName(host.object(), QStringLiteral("Caption"), vbLet, QStringLiteral("Mine"));
        saved = host.save();
    }
    // Value stayed at its default and the font is the ambient one: neither is kept. In design mode
    // the control saves one key more.
    EXPECT_EQ(saved.keys(), (QStringList{QStringLiteral("Caption"), QStringLiteral("Designed")}));

    ControlHost again(gadget::kProgId);
    again.setAmbientFont(arial);
    again.load(PropertyBag::fromText(saved.toText()));
    EXPECT_EQ(CallByName(again.object(), QStringLiteral("Caption"), vbGet).toString(), QStringLiteral("Mine"));
    EXPECT_EQ(CallByName(again.object(), QStringLiteral("Value"), vbGet).toLong(), 0);
    EXPECT_EQ(fontNameOf(again), QStringLiteral("Arial"));
    EXPECT_FALSE(again.dirty());

    // A value that does not convert ends ReadProperties with its error; keys read before it stay.
    ControlHost broken(gadget::kProgId);
    try {
        broken.load(PropertyBag::fromText(QStringLiteral("Value = \"abc\"\n")));
        FAIL() << "no error";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number(), 13);
    }
    EXPECT_EQ(fontNameOf(broken), QStringLiteral("MS Sans Serif"));
}

TEST_F(ComContainer, AHostedControlKeepsItsLibraryLoadedUntilTheHostGoesAway)
{
    {
        ControlHost host(gadget::kProgId);
        host.initNew();
        CoFreeUnusedLibraries();
        EXPECT_TRUE(isServerLibraryLoaded(comtest::serverPath()));
    }
    CoFreeUnusedLibraries();
    EXPECT_FALSE(isServerLibraryLoaded(comtest::serverPath()));
}

TEST(ComContainerErrors, AnObjectThatIsNoControlCannotBeHosted)
{
    try {
        ControlHost host(ComPtr<IUnknown>(newStdFont().get()));
        FAIL() << "no error";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number(), 430);
    }
}
