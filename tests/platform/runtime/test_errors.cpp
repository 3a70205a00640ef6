#include "platform/runtime/Errors.h"

#include <gtest/gtest.h>

using namespace platform::runtime;

TEST(RuntimeErrors, StandardTextsAndErr)
{
    EXPECT_EQ(errorText(errOverflow), "Overflow");
    EXPECT_EQ(errorText(errDuplicateKey), "This key is already associated with an element of this collection");
    EXPECT_EQ(errorText(errUnsupportedAutomationType), "Variable uses an Automation type not supported");
    EXPECT_EQ(errorText(12345), "Application-defined or object-defined error");

    Err().Clear();
    EXPECT_FALSE(skipOnError([] { raiseError(errTypeMismatch); }));
    EXPECT_EQ(Err().Number, 13);
    EXPECT_EQ(Err().Description, "Type mismatch");

    EXPECT_FALSE(skipOnError([] { throw std::runtime_error("boom"); }));
    EXPECT_EQ(Err().Number, errInternal);
    EXPECT_EQ(Err().Description, "boom");

    EXPECT_TRUE(skipOnError([] {}));
    try {
        Err().Raise(380, "Src", "Custom");
        FAIL();
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number(), 380);
        EXPECT_EQ(e.source(), "Src");
        EXPECT_EQ(e.description(), "Custom");
    }
}
