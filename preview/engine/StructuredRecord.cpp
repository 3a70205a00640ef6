#include "preview/engine/StructuredRecord.h"

#include "platform/runtime/CodePage.h"
#include "platform/runtime/Conversions.h"
#include "platform/runtime/Errors.h"

#include <QtEndian>
#include <QtGlobal>
#include <cstring>
#include <deque>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <new>
#include <utility>

using namespace platform::runtime;

namespace {

constexpr int offFontName = 4;
constexpr int offText = 58;
constexpr int offSystem = 190;

constexpr uint64_t kEightHighBits = 0x8080808080808080ull;

// Writes `n` characters (cut to `width`) and fills the rest of the field with spaces. ASCII, by far
// the most common, is copied in one pass without branches; other characters are then encoded one by
// one.
void putChars(char* out, const QChar* s, qsizetype size, int width)
{
    const int n = static_cast<int>(std::min<qsizetype>(size, width));
    const auto* units = reinterpret_cast<const char16_t*>(s);
    uint64_t seen = 0;
    int i = 0;
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    // Four units at a time: the low byte of each, packed.
    for (; i + 4 <= n; i += 4) {
        uint64_t w;
        std::memcpy(&w, units + i, 8);
        seen |= w;
        const auto packed = static_cast<uint32_t>((w & 0xFFu) | ((w >> 8) & 0xFF00u) | ((w >> 16) & 0xFF0000u)
                                                  | ((w >> 24) & 0xFF000000u));
        std::memcpy(out + i, &packed, 4);
    }
#endif
    for (; i < n; ++i) {
        seen |= units[i];
        out[i] = static_cast<char>(units[i]);
    }
    if (seen & 0xFF80FF80FF80FF80ull) {
        for (int i = 0; i < n; ++i)
            if (units[i] >= 0x80)
                out[i] = ansiByte(s[i]);
    }
    if (n < width)
        std::memset(out + n, ' ', static_cast<size_t>(width - n));
}

// True when none of the `n` bytes has its high bit set, eight bytes at a time.
bool allAscii(const char* in, int n)
{
    uint64_t seen = 0;
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t word;
        std::memcpy(&word, in + i, 8);
        seen |= word;
    }
    for (; i < n; ++i)
        seen |= static_cast<uint8_t>(in[i]);
    return (seen & kEightHighBits) == 0;
}

void putText(char* out, const QString& text, int width)
{
    putChars(out, text.constData(), text.size(), width);
}

inline QChar charOf(uint8_t b)
{
    return b < 0x80 ? QChar(static_cast<char16_t>(b)) : ansiChar(b);
}

// Bytes as the same UTF-16 units, sixteen at a time where the processor allows; true when all of
// them are below 0x80, the only ones that are the same characters in the code page.
bool widenAscii(const char* bytes, int n, char16_t* units)
{
    int i = 0;
    unsigned seen = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    auto widen16 = [&](int at) {
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
        seen |= unsigned(_mm_movemask_epi8(b));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(units + at), _mm_unpacklo_epi8(b, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(units + at + 8), _mm_unpackhi_epi8(b, zero));
    };
    for (; i + 16 <= n; i += 16)
        widen16(i);
    // The rest of a long text as its last sixteen bytes, again in part.
    if (i < n && n >= 16) {
        widen16(n - 16);
        i = n;
    }
#endif
    for (; i < n; ++i) {
        const auto b = static_cast<uint8_t>(bytes[i]);
        seen |= b & 0x80u;
        units[i] = b;
    }
    return seen == 0;
}

// Room for the texts of the records read from files. A document holds one text or more per record, so
// they are laid out one after another in large chunks rather than each in a heap block of its own:
// reading takes no heap call per text, and dropping a document frees no text one by one.
//
// A chunk starts with one string header that every text in it shares: a text is a string whose data
// pointer is that header and whose characters (followed by their terminating 0) lie somewhere in the
// chunk. The header's reference count is one for the chunk itself plus one for each string using any
// of its texts, so no string ever frees a chunk, and every string that would change its characters
// copies them first (the header is always shared while a string uses it). A chunk is written again
// only once its count is back to the chunk's own reference, that is once no string anywhere still
// uses any of its texts.
//
// The current chunk's count also holds references set aside in advance: a new text, or a share of a
// text of the current chunk, takes one of them without touching the count, and the ones left over are
// given back when the chunk is retired.
class TextChunks {
public:
    // A new text of `n` characters; the caller fills `units` before the text is read.
    QString make(qsizetype n, char16_t*& units)
    {
        const size_t bytes = size_t(n + 1) * sizeof(char16_t);
        if (!m_current || m_used + bytes > kChunkBytes)
            nextChunk();
        units = reinterpret_cast<char16_t*>(m_current + m_used);
        units[n] = 0;
        m_used += bytes;
        // The next texts' room, mostly not in the cache, is asked for ahead of their writing.
        if (m_used + kAhead <= kChunkBytes)
            __builtin_prefetch(m_current + m_used + kAhead, 1);
        return QString(QString::DataPointer(takeReference(), units, n));
    }

    // A copy of `text`, which shares its characters when they lie in the current chunk. Otherwise
    // they are copied into it once, so that the next records share the new text at no cost.
    QString share(const QString& text)
    {
        QString::DataPointer& d = const_cast<QString&>(text).data_ptr(); // only read
        if (m_current && d.d_ptr() == header(m_current))
            return QString(QString::DataPointer(takeReference(), d.data(), d.size));
        char16_t* units = nullptr;
        QString copy = make(d.size, units);
        std::memcpy(units, d.data(), size_t(d.size) * sizeof(char16_t));
        return copy;
    }

private:
    static constexpr size_t kChunkBytes = 64 * 1024;
    static constexpr size_t kHeaderBytes = 16;         // the header, the characters' alignment kept
    static constexpr int kSetAside = 4096;             // references taken at once
    static constexpr size_t kAhead = 512;              // bytes written ahead of being asked for
    static constexpr size_t kChecked = 8;              // chunks in line looked at for one that is free again
    static constexpr size_t kKeptFree = 256;           // free chunks kept for the next texts, at most

    static_assert(sizeof(QArrayData) <= kHeaderBytes);

    static QTypedArrayData<char16_t>* header(char* chunk)
    {
        return reinterpret_cast<QTypedArrayData<char16_t>*>(chunk);
    }

    QTypedArrayData<char16_t>* takeReference()
    {
        if (m_setAside == 0) {
            header(m_current)->ref_.fetchAndAddRelaxed(kSetAside);
            m_setAside = kSetAside;
        }
        --m_setAside;
        return header(m_current);
    }

    // True when no string uses a text of the chunk any more.
    static bool unused(char* chunk) { return header(chunk)->ref_.loadAcquire() == 1; }

    // Retires the current chunk and takes a free one, or a new one: the oldest chunks in line are
    // looked at first; those still in use go to the back of the line.
    void nextChunk()
    {
        if (m_current) {
            header(m_current)->ref_.fetchAndAddRelease(-m_setAside);
            m_setAside = 0;
            m_line.push_back(m_current);
        }
        m_current = nullptr;
        for (size_t i = 0; i < kChecked && i < m_line.size(); ++i) {
            char* chunk = m_line.front();
            m_line.pop_front();
            if (unused(chunk)) {
                m_current = chunk;
                break;
            }
            m_line.push_back(chunk);
        }
        if (!m_current) {
            m_current = static_cast<char*>(::operator new(kChunkBytes, std::align_val_t(alignof(QArrayData))));
            auto* h = ::new (m_current) QArrayData;
            h->ref_.storeRelaxed(1); // the chunk's own
            h->flags = QArrayData::ArrayOptionDefault;
            h->alloc = qsizetype((kChunkBytes - kHeaderBytes) / sizeof(char16_t));
        }
        m_used = kHeaderBytes;
        // Chunks no string uses beyond what the next texts are likely to need go back to the heap.
        while (m_line.size() > kKeptFree && unused(m_line.front())) {
            ::operator delete(m_line.front(), std::align_val_t(alignof(QArrayData)));
            m_line.pop_front();
        }
    }

    char* m_current = nullptr;
    size_t m_used = 0;
    int m_setAside = 0; // references held in the current chunk's count for texts still to come
    std::deque<char*> m_line;
};

static_assert(sizeof(QArrayData) % alignof(char16_t) == 0);

// Lives as long as the process: strings that use its chunks may outlive every static.
TextChunks& textChunks()
{
    static TextChunks* chunks = new TextChunks;
    return *chunks;
}

// The characters of bytes [begin, end) of a text field; the previous line's text when it is the same.
// Bytes below 0x80 are the same characters in Windows-1252 and Latin-1, so an all-ASCII field is
// widened unit by unit without a table.
QString decodeRange(const char* in, int begin, int end, const QString* same)
{
    const int n = end - begin;
    if (n <= 0)
        return QString();
    const char* bytes = in + begin;
    if (same && same->size() == n) {
        const QChar* d = same->constData();
        int i = 0;
        if (allAscii(bytes, n))
            while (i < n && d[i].unicode() == char16_t(static_cast<uint8_t>(bytes[i])))
                ++i;
        else
            while (i < n && d[i] == charOf(static_cast<uint8_t>(bytes[i])))
                ++i;
        if (i == n)
            return textChunks().share(*same);
    }
    // Widened as ASCII first, and again through the code page only when a byte is not ASCII.
    char16_t* units = nullptr;
    QString text = textChunks().make(n, units);
    if (!widenAscii(bytes, n, units))
        for (int i = 0; i < n; ++i)
            units[i] = charOf(static_cast<uint8_t>(bytes[i])).unicode();
    return text;
}

// Bytes of a field without its blanks: on both sides, or on the right only. Every byte of the field
// is looked at, sixteen at a time where the processor allows, and the last one that is not a blank
// is kept without a branch: the number of steps depends on the field's width only, not on where its
// text ends, which no guess would foresee.
void trimmedRange(const char* in, int width, bool left, int& begin, int& end)
{
    int last = 0; // one past the last byte that is not a blank
    int i = 0;
#if defined(__SSE2__)
    const __m128i blanks = _mm_set1_epi8(' ');
    for (; i + 16 <= width; i += 16) {
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        const unsigned kept = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(b, blanks))) ^ 0xFFFFu;
        last = kept ? i + 32 - __builtin_clz(kept) : last;
    }
#endif
    for (; i < width; ++i)
        last = in[i] != ' ' ? i + 1 : last;
    begin = 0;
    end = last;
    if (left)
        while (begin < end && in[begin] == ' ')
            ++begin;
}

QString getText(const char* in, int width)
{
    QString text(width, Qt::Uninitialized);
    QChar* d = text.data();
    for (int i = 0; i < width; ++i) {
        const auto b = static_cast<uint8_t>(in[i]);
        d[i] = charOf(b);
    }
    return text;
}

template <class T>
inline void put(char* out, int offset, T value)
{
    qToLittleEndian(value, out + offset);
}

template <class T>
inline T get(const char* in, int offset)
{
    return qFromLittleEndian<T>(in + offset);
}

inline int16_t flag(bool b) { return b ? int16_t(-1) : int16_t(0); }

} // namespace

void StructuredRecord::toImage(char* out) const
{
    put<int16_t>(out, 0, nCurrentX);
    put<int16_t>(out, 2, nCurrentY);
    putText(out + offFontName, sFontName, FontNameWidth);
    put<float>(out, 24, dFontSize);
    put<int16_t>(out, 28, bFontBold);
    put<int16_t>(out, 30, bFontUnderline);
    put<int16_t>(out, 32, bFontItalic);
    put<int16_t>(out, 34, bFontStrikeThru);
    put<int16_t>(out, 36, nDrawWidth);
    put<int16_t>(out, 38, nDrawStyle);
    put<int32_t>(out, 40, nForeColor);
    put<int32_t>(out, 44, nBackColor);
    put<int16_t>(out, 48, nPaperBin);
    put<int16_t>(out, 50, nPaperSize);
    put<int16_t>(out, 52, nOrientation);
    put<int16_t>(out, 54, nPage);
    put<int16_t>(out, 56, nCount);
    putText(out + offText, sText, TextWidth);
    putText(out + offSystem, sSystem, SystemWidth);
    put<int16_t>(out, 200, nX1);
    put<int16_t>(out, 202, nY1);
    put<int16_t>(out, 204, nX2);
    put<int16_t>(out, 206, nY2);
    put<float>(out, 208, sOptionLine);
    put<float>(out, 212, sRadius);
    put<int16_t>(out, 216, nTextRotation);
}

void StructuredRecord::fromImage(const char* in)
{
    nCurrentX = get<int16_t>(in, 0);
    nCurrentY = get<int16_t>(in, 2);
    sFontName = getText(in + offFontName, FontNameWidth);
    dFontSize = get<float>(in, 24);
    bFontBold = get<int16_t>(in, 28);
    bFontUnderline = get<int16_t>(in, 30);
    bFontItalic = get<int16_t>(in, 32);
    bFontStrikeThru = get<int16_t>(in, 34);
    nDrawWidth = get<int16_t>(in, 36);
    nDrawStyle = get<int16_t>(in, 38);
    nForeColor = get<int32_t>(in, 40);
    nBackColor = get<int32_t>(in, 44);
    nPaperBin = get<int16_t>(in, 48);
    nPaperSize = get<int16_t>(in, 50);
    nOrientation = get<int16_t>(in, 52);
    nPage = get<int16_t>(in, 54);
    nCount = get<int16_t>(in, 56);
    sText = getText(in + offText, TextWidth);
    sSystem = getText(in + offSystem, SystemWidth);
    nX1 = get<int16_t>(in, 200);
    nY1 = get<int16_t>(in, 202);
    nX2 = get<int16_t>(in, 204);
    nY2 = get<int16_t>(in, 206);
    sOptionLine = get<float>(in, 208);
    sRadius = get<float>(in, 212);
    nTextRotation = get<int16_t>(in, 216);
}

QString FixedWidthText(const QString& text, int width)
{
    if (text.size() == width)
        return text;
    if (text.size() > width)
        return text.left(width);
    QString s = text;
    s.append(QString(width - text.size(), u' '));
    return s;
}

QString TrimBlanks(const QString& text)
{
    qsizetype b = 0, e = text.size();
    while (b < e && text.at(b) == u' ')
        ++b;
    while (e > b && text.at(e - 1) == u' ')
        --e;
    return (b == 0 && e == text.size()) ? text : text.mid(b, e - b);
}

QString RTrimBlanks(const QString& text)
{
    qsizetype e = text.size();
    while (e > 0 && text.at(e - 1) == u' ')
        --e;
    return e == text.size() ? text : text.left(e);
}

void LineToStructure(const clsPreviewLine& line, StructuredRecord& record)
{
    record.nCurrentX = line.nCurrentX;
    record.nCurrentY = line.nCurrentY;
    record.sFontName = FixedWidthText(TrimBlanks(line.sFontName).left(StructuredRecord::FontNameWidth),
                                      StructuredRecord::FontNameWidth);
    record.dFontSize = line.dFontSize;
    record.bFontBold = flag(line.bFontBold);
    record.bFontUnderline = flag(line.bFontUnderline);
    record.bFontItalic = flag(line.bFontItalic);
    record.bFontStrikeThru = flag(line.bFontStrikeThru);
    record.nDrawWidth = line.nDrawWidth;
    record.nDrawStyle = line.nDrawStyle;
    record.nForeColor = line.nForeColor;
    record.nBackColor = line.nBackColor;
    record.nPaperBin = line.nPaperBin;
    record.nPaperSize = line.nPaperSize;
    record.nOrientation = line.nOrientation;
    record.nPage = line.nPage;
    record.nCount = line.nCount;
    // Trailing blanks of the text and the kind become the fill, so cutting is all that is needed.
    record.sText = FixedWidthText(line.sText, StructuredRecord::TextWidth);
    record.sSystem = FixedWidthText(line.sSystem, StructuredRecord::SystemWidth);
    record.nX1 = line.nX1;
    record.nY1 = line.nY1;
    record.nX2 = line.nX2;
    record.nY2 = line.nY2;
    record.sOptionLine = line.sOptionLine;
    record.sRadius = line.sRadius;
    record.nTextRotation = line.nTextRotation;
}

void StructureToLine(const StructuredRecord& record, clsPreviewLine& line, std::optional<int32_t> page)
{
    line.nCurrentX = record.nCurrentX;
    line.nCurrentY = record.nCurrentY;
    line.sFontName = TrimBlanks(record.sFontName).left(StructuredRecord::FontNameWidth);
    line.dFontSize = record.dFontSize;
    line.bFontBold = record.bFontBold != 0;
    line.bFontUnderline = record.bFontUnderline != 0;
    line.bFontItalic = record.bFontItalic != 0;
    line.bFontStrikeThru = record.bFontStrikeThru != 0;
    line.nDrawWidth = record.nDrawWidth;
    line.nDrawStyle = record.nDrawStyle;
    line.nForeColor = record.nForeColor;
    line.nBackColor = record.nBackColor;
    line.nPaperSize = record.nPaperSize;
    if (record.nOrientation != 0)
        line.nOrientation = record.nOrientation;
    if (page)
        skipOnError([&] { line.nPage = CInt(*page); });
    else
        line.nPage = record.nPage;
    line.nCount = record.nCount;
    line.sText = RTrimBlanks(record.sText).left(StructuredRecord::TextWidth);
    line.sSystem = TrimBlanks(record.sSystem).left(StructuredRecord::SystemWidth);
    line.nX1 = record.nX1;
    line.nY1 = record.nY1;
    line.nX2 = record.nX2;
    line.nY2 = record.nY2;
    line.sOptionLine = record.sOptionLine;
    line.sRadius = record.sRadius;
    line.nTextRotation = record.nTextRotation;
}

namespace {

// True when a text already is what cutting it to `width` and trimming its blanks (on the right, or on
// both sides) would make of it, as the pen's texts nearly always are.
bool alreadyCut(const QString& text, int width, bool left)
{
    if (text.size() > width)
        return false;
    if (text.isEmpty())
        return true;
    return text.back() != u' ' && (!left || text.front() != u' ');
}

} // namespace

clsPreviewLine PenSnapshot(const clsPreviewLine& line)
{
    clsPreviewLine pen = line;
    if (!alreadyCut(line.sFontName, StructuredRecord::FontNameWidth, true))
        pen.sFontName = TrimBlanks(TrimBlanks(line.sFontName).left(StructuredRecord::FontNameWidth));
    if (!alreadyCut(line.sText, StructuredRecord::TextWidth, false))
        pen.sText = RTrimBlanks(line.sText.left(StructuredRecord::TextWidth));
    if (!alreadyCut(line.sSystem, StructuredRecord::SystemWidth, true))
        pen.sSystem = TrimBlanks(line.sSystem.left(StructuredRecord::SystemWidth));
    pen.nPaperBin = 0;
    pen.sKey = QString();
    return pen;
}

void LineToImage(const clsPreviewLine& line, char* out)
{
    put<int16_t>(out, 0, line.nCurrentX);
    put<int16_t>(out, 2, line.nCurrentY);
    {
        // The font name without its surrounding blanks, cut and filled.
        const QString& f = line.sFontName;
        qsizetype b = 0, e = f.size();
        while (b < e && f.at(b) == u' ')
            ++b;
        while (e > b && f.at(e - 1) == u' ')
            --e;
        putChars(out + offFontName, f.constData() + b, e - b, StructuredRecord::FontNameWidth);
    }
    put<float>(out, 24, line.dFontSize);
    put<int16_t>(out, 28, flag(line.bFontBold));
    put<int16_t>(out, 30, flag(line.bFontUnderline));
    put<int16_t>(out, 32, flag(line.bFontItalic));
    put<int16_t>(out, 34, flag(line.bFontStrikeThru));
    put<int16_t>(out, 36, line.nDrawWidth);
    put<int16_t>(out, 38, line.nDrawStyle);
    put<int32_t>(out, 40, line.nForeColor);
    put<int32_t>(out, 44, line.nBackColor);
    put<int16_t>(out, 48, line.nPaperBin);
    put<int16_t>(out, 50, line.nPaperSize);
    put<int16_t>(out, 52, line.nOrientation);
    put<int16_t>(out, 54, line.nPage);
    put<int16_t>(out, 56, line.nCount);
    putText(out + offText, line.sText, StructuredRecord::TextWidth);
    putText(out + offSystem, line.sSystem, StructuredRecord::SystemWidth);
    put<int16_t>(out, 200, line.nX1);
    put<int16_t>(out, 202, line.nY1);
    put<int16_t>(out, 204, line.nX2);
    put<int16_t>(out, 206, line.nY2);
    put<float>(out, 208, line.sOptionLine);
    put<float>(out, 212, line.sRadius);
    put<int16_t>(out, 216, line.nTextRotation);
}

void ImageToLine(const char* in, clsPreviewLine& line, std::optional<int32_t> page, const clsPreviewLine* previous)
{
    int b = 0, e = 0;
    line.nCurrentX = get<int16_t>(in, 0);
    line.nCurrentY = get<int16_t>(in, 2);
    trimmedRange(in + offFontName, StructuredRecord::FontNameWidth, true, b, e);
    line.sFontName = decodeRange(in + offFontName, b, e, previous ? &previous->sFontName : nullptr);
    line.dFontSize = get<float>(in, 24);
    line.bFontBold = get<int16_t>(in, 28) != 0;
    line.bFontUnderline = get<int16_t>(in, 30) != 0;
    line.bFontItalic = get<int16_t>(in, 32) != 0;
    line.bFontStrikeThru = get<int16_t>(in, 34) != 0;
    line.nDrawWidth = get<int16_t>(in, 36);
    line.nDrawStyle = get<int16_t>(in, 38);
    line.nForeColor = get<int32_t>(in, 40);
    line.nBackColor = get<int32_t>(in, 44);
    line.nPaperSize = get<int16_t>(in, 50);
    if (const int16_t o = get<int16_t>(in, 52); o != 0)
        line.nOrientation = o;
    if (page) {
        if (std::in_range<int16_t>(*page))
            line.nPage = static_cast<int16_t>(*page);
    } else {
        line.nPage = get<int16_t>(in, 54);
    }
    line.nCount = get<int16_t>(in, 56);
    trimmedRange(in + offText, StructuredRecord::TextWidth, false, b, e);
    line.sText = decodeRange(in + offText, b, e, nullptr);
    trimmedRange(in + offSystem, StructuredRecord::SystemWidth, true, b, e);
    line.sSystem = decodeRange(in + offSystem, b, e, previous ? &previous->sSystem : nullptr);
    line.nX1 = get<int16_t>(in, 200);
    line.nY1 = get<int16_t>(in, 202);
    line.nX2 = get<int16_t>(in, 204);
    line.nY2 = get<int16_t>(in, 206);
    line.sOptionLine = get<float>(in, 208);
    line.sRadius = get<float>(in, 212);
    line.nTextRotation = get<int16_t>(in, 216);
}
