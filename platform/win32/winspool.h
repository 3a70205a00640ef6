#pragma once
// The spooler functions the system calls, over the Printers collection (platform/printing).
//
// A printer is opened by its device name, exactly as the collection spells it. Level 5 is the only
// information level: the printer's name and port, its attributes (PRINTER_ATTRIBUTE_LOCAL, and
// PRINTER_ATTRIBUTE_DEFAULT for this user's default printer) and the two time-outs of its WIN.INI
// entry in milliseconds (15000 and 45000). Setting level 5 with PRINTER_ATTRIBUTE_DEFAULT makes the
// printer this user's default printer (WIN.INI's [windows] Device); the other attributes and the
// time-outs are the platform's and stay as they are. Texts in the records are ANSI (Windows-1252).
#include <QString>
#include <cstdint>

namespace platform::win32 {

using HANDLE = intptr_t;

struct PRINTER_DEFAULTSA {
    const char* pDatatype = nullptr;
    void* pDevMode = nullptr;
    uint32_t DesiredAccess = 0;
};

struct PRINTER_INFO_5A {
    char* pPrinterName;
    char* pPortName;
    uint32_t Attributes;
    uint32_t DeviceNotSelectedTimeout;
    uint32_t TransmissionRetryTimeout;
};

inline constexpr uint32_t PRINTER_ACCESS_ADMINISTER = 0x4;
inline constexpr uint32_t PRINTER_ACCESS_USE = 0x8;
inline constexpr uint32_t PRINTER_ALL_ACCESS = 0xF000C;
inline constexpr uint32_t PRINTER_ATTRIBUTE_DEFAULT = 0x4;
inline constexpr uint32_t PRINTER_ATTRIBUTE_LOCAL = 0x40;

// Opens the printer of that device name; no defaults (nullptr) asks for PRINTER_ACCESS_USE. Nonzero
// on success, with the handle in phPrinter; 0 for a name that is not in the collection.
int32_t OpenPrinterA(const QString& pPrinterName, HANDLE* phPrinter, const PRINTER_DEFAULTSA* pDefault);
// Level 5 into the buffer: the record at its start, the texts after it. A buffer that is missing or
// too small fails (0) with the size needed in pcbNeeded; so does a printer that has left the
// collection. Another level fails.
int32_t GetPrinterA(HANDLE hPrinter, uint32_t Level, void* pPrinter, uint32_t cbBuf, uint32_t* pcbNeeded);
// Level 5 with command 0 (see above); needs PRINTER_ACCESS_ADMINISTER. 0 on failure.
int32_t SetPrinterA(HANDLE hPrinter, uint32_t Level, const void* pPrinter, uint32_t Command);
// Nonzero when the handle was open.
int32_t ClosePrinter(HANDLE hPrinter);

} // namespace platform::win32
