#pragma once
// The kernel32 functions the system calls, over the layer's own services.
//
// Texts: a null QString (QString()) stands for a null pointer (the runtime's null string); an empty
// QString that is not null is an empty text. Functions that fill a character buffer take the buffer
// as a QString& and fill it the way the Windows function fills its characters: the result, a NUL,
// and the rest of the buffer as it was; a buffer shorter than the size given first grows to that
// size (filled with NULs), so no write ever goes past it.
#include <QString>
#include <QStringList>
#include <cstdint>

namespace platform::win32 {

// WIN.INI (platform/printing/WinIni.h).
//  - appName null: the section names; keyName null: the key names of the section; each name is
//    followed by a NUL and the list by one more. A list that does not fit is cut, its last name
//    followed by two NULs, and the function returns nSize - 2.
//  - Otherwise the key's value, or lpDefault (trailing blanks removed) when the key is missing;
//    cut to nSize - 1 characters.
//  - A section that does not exist gives lpDefault for a key list too.
// Returns the number of characters written, the final NUL not counted.
uint32_t GetProfileStringA(const QString& lpAppName, const QString& lpKeyName, const QString& lpDefault,
                           QString& lpReturnedString, uint32_t nSize);
// The same without a buffer: the value, or the names each followed by a NUL and one more NUL.
QString GetProfileStringA(const QString& lpAppName, const QString& lpKeyName, const QString& lpDefault);
// keyName null removes the section, lpString null removes the key. Nonzero on success.
int32_t WriteProfileStringA(const QString& lpAppName, const QString& lpKeyName, const QString& lpString);

// The version record: 148 bytes, as the Windows structure.
struct OSVERSIONINFOA {
    uint32_t dwOSVersionInfoSize;
    uint32_t dwMajorVersion;
    uint32_t dwMinorVersion;
    uint32_t dwBuildNumber;
    uint32_t dwPlatformId;
    char szCSDVersion[128];
};
static_assert(sizeof(OSVERSIONINFOA) == 148);

inline constexpr uint32_t VER_PLATFORM_WIN32s = 0;
inline constexpr uint32_t VER_PLATFORM_WIN32_WINDOWS = 1;
inline constexpr uint32_t VER_PLATFORM_WIN32_NT = 2;

// The platform reports Windows NT 4.0 (4.0, build 1381, platform 2, "Service Pack 6"). The caller
// sets dwOSVersionInfoSize to 148; another size (or a null record) fails with 0.
int32_t GetVersionExA(OSVERSIONINFOA* lpVersionInformation);
namespace testing {
// GetVersionExA reports this version (no service pack) until resetReportedVersion.
void setReportedVersion(uint32_t major, uint32_t minor, uint32_t build, uint32_t platformId);
void resetReportedVersion();
} // namespace testing

// nNumber * nNumerator / nDenominator with a 64-bit intermediate, rounded to the nearest integer
// (halves away from zero); -1 when nDenominator is 0 or the result does not fit 32 bits.
int32_t MulDiv(int32_t nNumber, int32_t nNumerator, int32_t nDenominator);

// Copies src and its NUL into dst; returns dst (nullptr when either pointer is null).
char* lstrcpyA(char* lpString1, const char* lpString2);
// The same into a text buffer (see above); the buffer grows when src does not fit.
QString& lstrcpyA(QString& lpString1, const QString& lpString2);

// A temporary file name: path, "/" when the path does not end in a separator, the first three
// characters of the prefix, the unique number in upper-case hexadecimal (up to four digits, no
// leading zeros) and ".tmp".
//  - uUnique 0: a number is chosen so that the file does not exist yet, and the file is created
//    empty; fails (0) when the folder does not exist or no file can be created.
//  - uUnique not 0: its low 16 bits are used, nothing is created or checked.
// Returns the number used, 0 on failure. The name is written into lpTempFileName as into a buffer:
// name and NUL over its start when it is longer than the name, else the buffer becomes the name.
uint32_t GetTempFileNameA(const QString& lpPathName, const QString& lpPrefixString, uint32_t uUnique,
                          QString& lpTempFileName);

} // namespace platform::win32
