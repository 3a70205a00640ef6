#pragma once
// Shared by the runtime's value tests: the error number a call raises, and a fixture that switches
// the user's locale for one test.
#include "platform/runtime/Errors.h"
#include "platform/runtime/Locale.h"

#include <gtest/gtest.h>

#include <functional>

namespace runtimetest {

// The runtime error number `f` raises, 0 when it returns normally.
inline int errorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const platform::runtime::RuntimeError& e) {
        return e.number();
    }
    return 0;
}

class LocaleTest : public ::testing::Test {
protected:
    void TearDown() override { platform::runtime::resetUserLocale(); }
    static void use(const char* name) { platform::runtime::setUserLocale(QLocale(QString::fromLatin1(name))); }
};

} // namespace runtimetest
