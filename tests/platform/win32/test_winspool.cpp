// The spooler functions over the Printers collection: the level-5 record and its buffer protocol,
// and the default-printer attribute.
#include "platform/printing/Printer.h"
#include "platform/printing/WinIni.h"
#include "platform/win32/winspool.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <vector>

using namespace platform::win32;
namespace printing = platform::printing;

// The order matters here: the first handle, opened without defaults, is refused the
// default-printer change and then closed. A second handle opened with PRINTER_ALL_ACCESS then
// makes the same change succeed.
TEST(Winspool, LevelFiveRecordAndDefaultAttribute)
{
    printing::usePdfPrinters(testenv::makeTempSubdir("jobs"), {"Alpha", "Beta"});
    HANDLE h = 0;
    EXPECT_EQ(OpenPrinterA("Nowhere", &h, nullptr), 0);
    // Names match only with the same case: "beta" fails although "Beta" is in the collection.
    EXPECT_EQ(OpenPrinterA("beta", &h, nullptr), 0);
    ASSERT_NE(OpenPrinterA("Beta", &h, nullptr), 0);

    uint32_t needed = 0;
    // With no buffer the call fails, but it still reports the size it needs in `needed`.
    EXPECT_EQ(GetPrinterA(h, 5, nullptr, 0, &needed), 0);
    // The size is the record plus both strings with their terminators: "Beta" takes 5 bytes and
    // "FILE:" takes 6.
    EXPECT_EQ(needed, sizeof(PRINTER_INFO_5A) + 5 + 6);
    // Rounding up to whole 32-bit words gives room for at least `needed` bytes and keeps the
    // record aligned.
    std::vector<uint32_t> buffer((needed + 3) / 4);
    // A buffer one byte short is refused.
    EXPECT_EQ(GetPrinterA(h, 5, buffer.data(), needed - 1, &needed), 0);
    // Level 2 is refused on this handle.
    EXPECT_EQ(GetPrinterA(h, 2, buffer.data(), needed, &needed), 0);
    ASSERT_NE(GetPrinterA(h, 5, buffer.data(), uint32_t(buffer.size() * 4), &needed), 0);
    // `info` points into `buffer`, so the refill at the second GetPrinterA call shows through it.
    const auto* info = reinterpret_cast<const PRINTER_INFO_5A*>(buffer.data());
    EXPECT_STREQ(info->pPrinterName, "Beta");
    EXPECT_STREQ(info->pPortName, "FILE:");
    EXPECT_EQ(info->Attributes, PRINTER_ATTRIBUTE_LOCAL);
    EXPECT_EQ(info->DeviceNotSelectedTimeout, 15000u);
    EXPECT_EQ(info->TransmissionRetryTimeout, 45000u);

    // Setting the default attribute needs the right to administer the printer.
    PRINTER_INFO_5A record = *info;
    // The copy keeps the string pointers into `buffer`, so `buffer` has to outlive `record`.
    record.Attributes |= PRINTER_ATTRIBUTE_DEFAULT;
    EXPECT_EQ(SetPrinterA(h, 5, &record, 0), 0);
    EXPECT_NE(ClosePrinter(h), 0);
    // Closing the same handle a second time fails.
    EXPECT_EQ(ClosePrinter(h), 0);
    EXPECT_EQ(printing::storedProfileValue("windows", "Device"), std::nullopt);

    PRINTER_DEFAULTSA all;
    all.DesiredAccess = PRINTER_ALL_ACCESS;
    ASSERT_NE(OpenPrinterA("Beta", &h, &all), 0);
    EXPECT_NE(SetPrinterA(h, 5, &record, 0), 0);
    // The stored profile value is the printer name, "pdf" and the port, joined by commas.
    EXPECT_EQ(printing::storedProfileValue("windows", "Device"), QString("Beta,pdf,FILE:"));
    ASSERT_NE(GetPrinterA(h, 5, buffer.data(), uint32_t(buffer.size() * 4), &needed), 0);
    EXPECT_EQ(info->Attributes, PRINTER_ATTRIBUTE_LOCAL | PRINTER_ATTRIBUTE_DEFAULT);
    ClosePrinter(h);
}
