/*
 * Serves the winspool printer calls over the printing layer's printer list. OpenPrinterA hands out
 * a new handle for a named printer and keeps its name and requested access in a static map.
 * GetPrinterA and SetPrinterA look the device up again by that name on each call, and ClosePrinter
 * drops the entry. Only level 5 of the printer record is handled.
 */
#include "platform/win32/winspool.h"

#include "platform/printing/Printer.h"
#include "platform/printing/WinIni.h"
#include "platform/runtime/CodePage.h"

#include <cstring>
#include <map>

namespace platform::win32 {

namespace {

constexpr uint32_t kDeviceNotSelectedTimeout = 15000;
constexpr uint32_t kTransmissionRetryTimeout = 45000;

struct OpenPrinter {
    QString deviceName;
    uint32_t access = 0;
};

std::map<HANDLE, OpenPrinter>& handles()
{
    static std::map<HANDLE, OpenPrinter> open;
    return open;
}

const printing::PrinterDevice* deviceNamed(const QString& name)
{
    printing::PrintersCollection& printers = printing::Printers();
    for (int32_t i = 0; i < printers.Count(); ++i)
        if (printers.Item(i).DeviceName() == name)
            return &printers.Item(i);
    return nullptr;
}

const OpenPrinter* openPrinter(HANDLE h)
{
    auto it = handles().find(h);
    return it == handles().end() ? nullptr : &it->second;
}

bool isDefault(const printing::PrinterDevice& device)
{
    const printing::PrinterDevice* d = printing::defaultPrinterDevice();
    return d && d->DeviceName() == device.DeviceName();
}

} // namespace

int32_t OpenPrinterA(const QString& pPrinterName, HANDLE* phPrinter, const PRINTER_DEFAULTSA* pDefault)
{
    if (!phPrinter || pPrinterName.isEmpty() || !deviceNamed(pPrinterName))
        return 0;
    // Each call takes the next number, starting at 0x5001.
    static HANDLE serial = 0x5000;
    const HANDLE h = ++serial;
    // Without defaults the handle gets only PRINTER_ACCESS_USE, which SetPrinterA refuses.
    handles()[h] = OpenPrinter{pPrinterName, pDefault ? pDefault->DesiredAccess : PRINTER_ACCESS_USE};
    *phPrinter = h;
    return 1;
}

int32_t GetPrinterA(HANDLE hPrinter, uint32_t Level, void* pPrinter, uint32_t cbBuf, uint32_t* pcbNeeded)
{
    const OpenPrinter* open = openPrinter(hPrinter);
    if (!open || Level != 5)
        return 0;
    const printing::PrinterDevice* device = deviceNamed(open->deviceName);
    if (!device)
        return 0;
    const QByteArray name = runtime::toAnsi(device->DeviceName());
    const QByteArray port = runtime::toAnsi(device->Port());
    const size_t needed = sizeof(PRINTER_INFO_5A) + size_t(name.size()) + 1 + size_t(port.size()) + 1;
    // The size is reported even when the buffer is missing or too small, so a caller can ask for
    // it first. Example: name "Office" and port "LPT1:" need the record plus 7 and 6 bytes.
    if (pcbNeeded)
        *pcbNeeded = uint32_t(needed);
    if (!pPrinter || cbBuf < needed)
        return 0;
    auto* bytes = static_cast<char*>(pPrinter);
    char* namePos = bytes + sizeof(PRINTER_INFO_5A);
    char* portPos = namePos + name.size() + 1;
    std::memcpy(namePos, name.constData(), size_t(name.size()) + 1);
    std::memcpy(portPos, port.constData(), size_t(port.size()) + 1);
    // The name and port pointers point into the caller's own buffer, just after the record.
    PRINTER_INFO_5A info{namePos, portPos, PRINTER_ATTRIBUTE_LOCAL | (isDefault(*device) ? PRINTER_ATTRIBUTE_DEFAULT : 0u),
                         kDeviceNotSelectedTimeout, kTransmissionRetryTimeout};
    std::memcpy(bytes, &info, sizeof info);
    return 1;
}

int32_t SetPrinterA(HANDLE hPrinter, uint32_t Level, const void* pPrinter, uint32_t Command)
{
    const OpenPrinter* open = openPrinter(hPrinter);
    if (!open || Level != 5 || !pPrinter || Command != 0 || !(open->access & PRINTER_ACCESS_ADMINISTER))
        return 0;
    const printing::PrinterDevice* device = deviceNamed(open->deviceName);
    if (!device)
        return 0;
    PRINTER_INFO_5A info;
    std::memcpy(&info, pPrinter, sizeof info);
    // Only setting the default attribute has an effect; clearing it, or setting it on the current
    // default, succeeds without writing anything.
    if (!(info.Attributes & PRINTER_ATTRIBUTE_DEFAULT) || isDefault(*device))
        return 1;
    const QString entry = device->DeviceName() + QLatin1Char(',') + device->DriverName() + QLatin1Char(',') + device->Port();
    // Makes this printer the default by writing name, driver and port, joined by commas, to the
    // Device key of [windows].
    return printing::writeProfileValue(QStringLiteral("windows"), QStringLiteral("Device"), entry) ? 1 : 0;
}

int32_t ClosePrinter(HANDLE hPrinter)
{
    // An unknown or already closed handle gives 0.
    return handles().erase(hPrinter) ? 1 : 0;
}

} // namespace platform::win32
