#include "platform/runtime/CodePage.h"

#include "platform/runtime/Errors.h"

#include <array>

namespace platform::runtime {

namespace {

// Windows-1252 0x80-0x9F; the rest of the upper half is Latin-1.
constexpr char16_t kAnsiHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Code page 437, 0x80-0xFF.
constexpr char16_t kOemHigh[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// A code page as a byte -> unit table and a unit -> byte table (0 = no form, except for U+0000).
struct CodePage {
    std::array<char16_t, 256> toUnicode{};
    std::array<uint8_t, 65536> fromUnicode{};

    template <class High>
    CodePage(const High& high, int highStart)
    {
        for (int b = 0; b < 256; ++b)
            toUnicode[b] = b < highStart ? char16_t(b) : high[b - highStart];
        // Fill from the top so that the lower byte wins should a unit appear twice (it does not).
        for (int b = 255; b >= 0; --b)
            fromUnicode[toUnicode[b]] = uint8_t(b);
    }

    char encode(char16_t u) const
    {
        const uint8_t b = fromUnicode[u];
        if (b == 0 && u != 0)
            return '?';
        return char(b);
    }
};

const CodePage& ansi()
{
    // 0x00-0x7F ASCII, 0x80-0x9F the table, 0xA0-0xFF Latin-1.
    static const CodePage cp = [] {
        std::array<char16_t, 128> high{};
        for (int i = 0; i < 128; ++i)
            high[i] = i < 32 ? kAnsiHigh[i] : char16_t(0x80 + i);
        return CodePage(high, 128);
    }();
    return cp;
}

const CodePage& oem()
{
    static const CodePage cp(kOemHigh, 128);
    return cp;
}

QByteArray encode(const CodePage& cp, const QString& text)
{
    QByteArray out(text.size(), Qt::Uninitialized);
    const QChar* src = text.constData();
    char* dst = out.data();
    for (qsizetype i = 0, n = text.size(); i < n; ++i)
        dst[i] = cp.encode(src[i].unicode());
    return out;
}

QString decode(const CodePage& cp, const QByteArray& bytes)
{
    QString out(bytes.size(), Qt::Uninitialized);
    QChar* dst = out.data();
    const auto* src = reinterpret_cast<const uint8_t*>(bytes.constData());
    for (qsizetype i = 0, n = bytes.size(); i < n; ++i)
        dst[i] = QChar(cp.toUnicode[src[i]]);
    return out;
}

} // namespace

QByteArray toAnsi(const QString& text) { return encode(ansi(), text); }
QString fromAnsi(const QByteArray& bytes) { return decode(ansi(), bytes); }
QByteArray toOem(const QString& text) { return encode(oem(), text); }
QString fromOem(const QByteArray& bytes) { return decode(oem(), bytes); }

char ansiByte(QChar ch) { return ansi().encode(ch.unicode()); }
QChar ansiChar(uint8_t byte) { return QChar(ansi().toUnicode[byte]); }
char oemByte(QChar ch) { return oem().encode(ch.unicode()); }
QChar oemChar(uint8_t byte) { return QChar(oem().toUnicode[byte]); }

int16_t Asc(const QString& text)
{
    if (text.isEmpty())
        raiseError(errInvalidCall);
    return int16_t(uint8_t(ansiByte(text.at(0))));
}

int16_t AscW(const QString& text)
{
    if (text.isEmpty())
        raiseError(errInvalidCall);
    return int16_t(text.at(0).unicode());
}

QString Chr(int32_t code)
{
    if (code < 0 || code > 255)
        raiseError(errInvalidCall);
    return QString(ansiChar(uint8_t(code)));
}

QString ChrW(int32_t code)
{
    if (code < -32768 || code > 65535)
        raiseError(errInvalidCall);
    return QString(QChar(char16_t(code < 0 ? code + 65536 : code)));
}

} // namespace platform::runtime
