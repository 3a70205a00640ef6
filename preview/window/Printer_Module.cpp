#include "preview/window/Printer_Module.h"

#include "platform/forms/Controls.h"
#include "platform/runtime/CodePage.h"
#include "platform/runtime/Errors.h"
#include "platform/win32/kernel32.h"
#include "platform/win32/user32.h"
#include "platform/win32/winspool.h"

#include <cstring>
#include <vector>

using platform::runtime::skipOnError;
namespace win32 = platform::win32;

namespace Printer_Module {

namespace {

const QString kPrinterPorts = QStringLiteral("PrinterPorts");
constexpr uint32_t kEntryBufferSize = 1024;
constexpr size_t kTextBufferSize = 512;

bool isBlank(const QString& s)
{
    for (QChar ch : s)
        if (ch != QLatin1Char(' '))
            return false;
    return true;
}

} // namespace

void SetDefaultPrinterProfile(const QString& sPrinterName)
{
    skipOnError([&] {
        QString sBuffer(kEntryBufferSize, QLatin1Char(' '));
        const uint32_t n = win32::GetProfileStringA(kPrinterPorts, sPrinterName, QStringLiteral(""), sBuffer,
                                                    kEntryBufferSize);
        QString sDriverName;
        QString sPortName;
        SplitDriverPort(sBuffer.left(qsizetype(n)), sDriverName, sPortName);
        if (!sDriverName.isEmpty() && !sPortName.isEmpty())
            WriteDefaultDevice(sPrinterName, sDriverName, sPortName);
    });
}

void WriteDefaultDevice(const QString& sPrinterName, const QString& sDriverName, const QString& sPortName)
{
    skipOnError([&] {
        win32::WriteProfileStringA(QStringLiteral("windows"), QStringLiteral("Device"),
                                   sPrinterName + QLatin1Char(',') + sDriverName + QLatin1Char(',') + sPortName);
    });
    skipOnError([] { win32::SendMessageA(win32::HWND_BROADCAST, win32::WM_WININICHANGE, 0, QStringLiteral("windows")); });
}

void SetDefaultPrinterSpooler(const QString& sPrinterName)
{
    if (sPrinterName.isEmpty())
        return;
    skipOnError([&] {
        win32::PRINTER_DEFAULTSA defaults;
        defaults.DesiredAccess = win32::PRINTER_ALL_ACCESS;
        win32::HANDLE hPrinter = 0;
        if (!win32::OpenPrinterA(sPrinterName, &hPrinter, &defaults))
            return;

        uint32_t nNeeded = 0;
        win32::GetPrinterA(hPrinter, 5, nullptr, 0, &nNeeded);
        std::vector<uint32_t> buffer((nNeeded + 3) / 4 + 1);
        if (nNeeded < sizeof(win32::PRINTER_INFO_5A)
            || !win32::GetPrinterA(hPrinter, 5, buffer.data(), uint32_t(buffer.size() * 4), &nNeeded)) {
            win32::ClosePrinter(hPrinter);
            return;
        }
        win32::PRINTER_INFO_5A returned;
        std::memcpy(&returned, buffer.data(), sizeof returned);

        // The new record carries its own copies of the two texts.
        QByteArray name = platform::runtime::toAnsi(PtrToString(reinterpret_cast<uintptr_t>(returned.pPrinterName)));
        QByteArray port = platform::runtime::toAnsi(PtrToString(reinterpret_cast<uintptr_t>(returned.pPortName)));
        win32::PRINTER_INFO_5A record{name.data(), port.data(), returned.Attributes | win32::PRINTER_ATTRIBUTE_DEFAULT,
                                      returned.DeviceNotSelectedTimeout, returned.TransmissionRetryTimeout};
        win32::SetPrinterA(hPrinter, 5, &record, 0);
        win32::ClosePrinter(hPrinter);
    });
}

void SplitDriverPort(const QString& sDriverPort, QString& sDriverName, QString& sPortName)
{
    sDriverName.clear();
    sPortName.clear();
    const qsizetype first = sDriverPort.indexOf(QLatin1Char(','));
    if (first < 0)
        return;
    sDriverName = sDriverPort.left(first);
    const qsizetype second = sDriverPort.indexOf(QLatin1Char(','), first + 1);
    if (second >= 0)
        sPortName = sDriverPort.mid(first + 1, second - first - 1);
}

void FillListFromNulList(platform::forms::ListControl& lst, const QString& sNulList)
{
    skipOnError([&] { lst.Clear(); });
    for (const QString& piece : sNulList.split(QChar(0))) {
        if (!isBlank(piece))
            skipOnError([&] { lst.AddItem(piece); });
    }
}

QString PtrToString(uintptr_t nAddress)
{
    if (nAddress == 0)
        return QStringLiteral("");
    // The text goes through a buffer of 512 characters: one that fills it without a NUL gives "".
    const char* text = reinterpret_cast<const char*>(nAddress);
    const size_t length = strnlen(text, kTextBufferSize);
    if (length == kTextBufferSize)
        return QStringLiteral("");
    return platform::runtime::fromAnsi(QByteArray(text, qsizetype(length)));
}

} // namespace Printer_Module
