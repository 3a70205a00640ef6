#include "preview/engine/clsPreviewLine.h"

#include <QArrayData>
#include <algorithm>
#include <iterator>
#include <new>
#include <vector>

namespace {

// The last `width` characters of `width` zeros followed by the decimal text of `value`.
template <class Unit>
void appendFilled(Unit*& out, int32_t value, int width)
{
    char digits[16];
    int n = 0;
    const bool negative = value < 0;
    uint32_t v = negative ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    do {
        digits[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v);
    if (negative)
        digits[n++] = '-';
    // digits[] holds the text reversed; keep its last `width` characters, fill the rest with "0".
    for (int i = width - 1; i >= 0; --i)
        out[width - 1 - i] = i < n ? Unit(char16_t(digits[i])) : Unit(u'0');
    out += width;
}

// "00" to "99", each pair of digits as two units.
struct DigitPairs {
    char16_t units[100][2];
    constexpr DigitPairs() : units()
    {
        for (int i = 0; i < 100; ++i) {
            units[i][0] = char16_t(u'0' + i / 10);
            units[i][1] = char16_t(u'0' + i % 10);
        }
    }
};
constexpr DigitPairs kDigitPairs;

template <class Unit>
inline void putPair(Unit* out, uint32_t v)
{
    out[0] = Unit(kDigitPairs.units[v][0]);
    out[1] = Unit(kDigitPairs.units[v][1]);
}

// The sort key's ten characters: the page in 4 and the y in 6. A value that is not negative is its
// last digits, which is the value modulo a power of ten; a negative one takes the general way.
template <class Unit>
void writeSortKey(Unit* out, int32_t page, int32_t y)
{
    if (page < 0 || y < 0) {
        appendFilled(out, page, 4);
        appendFilled(out, y, 6);
        return;
    }
    const uint32_t p = uint32_t(page) % 10000;
    const uint32_t v = uint32_t(y) % 1000000;
    putPair(out, p / 100);
    putPair(out + 2, p % 100);
    putPair(out + 4, v / 10000);
    putPair(out + 6, v / 100 % 100);
    putPair(out + 8, v % 100);
}

} // namespace

namespace {

// The decimal digits of `value`, a minus sign first when negative.
void appendDecimal(char16_t*& out, int32_t value)
{
    char16_t digits[12];
    int n = 0;
    uint32_t v = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    do {
        digits[n++] = static_cast<char16_t>(u'0' + v % 10);
        v /= 10;
    } while (v);
    if (value < 0)
        *out++ = u'-';
    while (n)
        *out++ = digits[--n];
}

} // namespace

PreviewLineKeyText::PreviewLineKeyText(int32_t page, int32_t count)
{
    char16_t* out = m_units;
    appendDecimal(out, page);
    *out++ = u'/';
    appendDecimal(out, count);
    m_size = out - m_units;
}

namespace {

// Every field but the four texts.
void copyNumbers(clsPreviewLine& to, const clsPreviewLine& from)
{
    to.dFontSize = from.dFontSize;
    to.nForeColor = from.nForeColor;
    to.nBackColor = from.nBackColor;
    to.sOptionLine = from.sOptionLine;
    to.sRadius = from.sRadius;
    to.nCurrentX = from.nCurrentX;
    to.nCurrentY = from.nCurrentY;
    to.nDrawWidth = from.nDrawWidth;
    to.nDrawStyle = from.nDrawStyle;
    to.nPaperBin = from.nPaperBin;
    to.nPaperSize = from.nPaperSize;
    to.nOrientation = from.nOrientation;
    to.nPage = from.nPage;
    to.nCount = from.nCount;
    to.nX1 = from.nX1;
    to.nY1 = from.nY1;
    to.nX2 = from.nX2;
    to.nY2 = from.nY2;
    to.nTextRotation = from.nTextRotation;
    to.bFontBold = from.bFontBold;
    to.bFontUnderline = from.bFontUnderline;
    to.bFontItalic = from.bFontItalic;
    to.bFontStrikeThru = from.bFontStrikeThru;
}

} // namespace

clsPreviewLine& clsPreviewLine::operator=(const clsPreviewLine& other)
{
    if (this == &other)
        return *this;
    copyNumbers(*this, other);
    sFontName = other.sFontName;
    sText = other.sText;
    sSystem = other.sSystem;
    copyKeyFrom(other);
    return *this;
}

clsPreviewLine& clsPreviewLine::operator=(clsPreviewLine&& other) noexcept
{
    if (this == &other)
        return *this;
    copyNumbers(*this, other);
    sFontName = std::move(other.sFontName);
    sText = std::move(other.sText);
    sSystem = std::move(other.sSystem);
    if (other.keyInRoom())
        copyKeyFrom(other);
    else
        sKey = std::move(other.sKey);
    return *this;
}

// A key held in the other record's room is copied into this one's.
void clsPreviewLine::copyKeyFrom(const clsPreviewLine& other)
{
    if (other.keyInRoom()) {
        std::copy(std::begin(other.m_keyRoom), std::end(other.m_keyRoom), m_keyRoom);
        sKey = QString::fromRawData(reinterpret_cast<const QChar*>(m_keyRoom), 10);
    } else {
        sKey = other.sKey;
    }
}

void clsPreviewLine::setSortKey(int32_t page, int32_t y)
{
    writeSortKey(m_keyRoom, page, y);
    sKey = QString::fromRawData(reinterpret_cast<const QChar*>(m_keyRoom), 10);
}

namespace {

// The room of record blocks that have gone, kept for the next blocks: a document that replaces
// another takes the same memory again instead of asking the heap (and the system) for new pages.
// At most kKeptBlocks blocks are kept; any more go back to the heap.
class BlockRoom {
public:
    void* take(size_t bytes)
    {
        if (bytes == m_bytes && !m_kept.empty()) {
            void* room = m_kept.back();
            m_kept.pop_back();
            return room;
        }
        return ::operator new(bytes);
    }
    void give(void* room, size_t bytes) noexcept
    {
        if (m_bytes == 0)
            m_bytes = bytes;
        if (bytes == m_bytes && m_kept.size() < m_kept.capacity()) {
            m_kept.push_back(room);
            return;
        }
        ::operator delete(room);
    }
    BlockRoom() { m_kept.reserve(kKeptBlocks); }

private:
    static constexpr size_t kKeptBlocks = 1024;
    size_t m_bytes = 0; // the size of a block; blocks of other sizes are not kept
    std::vector<void*> m_kept;
};

// Lives as long as the process: records may go while statics are destroyed.
BlockRoom& blockRoom()
{
    static BlockRoom* room = new BlockRoom;
    return *room;
}

template <class T>
struct BlockAllocator {
    using value_type = T;
    BlockAllocator() = default;
    template <class U>
    BlockAllocator(const BlockAllocator<U>&) noexcept {}
    T* allocate(size_t n) { return static_cast<T*>(blockRoom().take(n * sizeof(T))); }
    void deallocate(T* p, size_t n) noexcept { blockRoom().give(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const BlockAllocator<U>&) const noexcept { return true; }
};

// Releases the references of many texts at once: the texts of a document's records mostly share a
// few string headers (those of the loader's chunks, or one text given to many records), so the
// references given up in a row on one header are taken off it in one step instead of one by one.
class TextReleases {
public:
    TextReleases() = default;
    TextReleases(const TextReleases&) = delete;
    TextReleases& operator=(const TextReleases&) = delete;
    ~TextReleases() { flush(); }

    // Leaves `text` empty; its reference is given up now or with the next ones on the same header.
    void release(QString& text) noexcept
    {
        QArrayData* d = text.data_ptr().d_ptr();
        if (!d)
            return; // no header: nothing to give up (an empty text, or one that owns nothing)
        if (d != m_header) {
            flush();
            m_header = d;
        }
        ++m_count;
        // The text forgets its header without giving up the reference, which is counted above.
        ::new (&text) QString();
    }

    void flush() noexcept
    {
        if (m_count && m_header->ref_.fetchAndAddOrdered(-m_count) == m_count)
            QTypedArrayData<char16_t>::deallocate(m_header);
        m_header = nullptr;
        m_count = 0;
    }

private:
    QArrayData* m_header = nullptr;
    int m_count = 0;
};

// A block of records, each built when it is handed out. The block goes with its last record; its
// records' texts are released together before the records themselves are destroyed.
struct RecordBlock {
    static constexpr size_t kRecords = 256;

    RecordBlock() {} // not defaulted: the room is not cleared first, each record is built in it
    RecordBlock(const RecordBlock&) = delete;
    RecordBlock& operator=(const RecordBlock&) = delete;
    ~RecordBlock()
    {
        clsPreviewLine* lines = line(0);
        TextReleases releases;
        for (size_t i = 0; i < made; ++i) {
            releases.release(lines[i].sFontName);
            releases.release(lines[i].sText);
            releases.release(lines[i].sSystem);
            releases.release(lines[i].sKey);
            lines[i].~clsPreviewLine();
        }
    }

    clsPreviewLine* line(size_t i) { return std::launder(reinterpret_cast<clsPreviewLine*>(room)) + i; }
    clsPreviewLine* make()
    {
        unsigned char* at = room + made++ * sizeof(clsPreviewLine);
        // The room a few records on is asked for ahead of time: a document's records fill memory that
        // is mostly not in the cache, and waiting for each line as it is first written costs more
        // than building the record.
        constexpr size_t kAhead = 4 * sizeof(clsPreviewLine);
        if (at + kAhead + sizeof(clsPreviewLine) <= room + sizeof room)
            for (size_t line = 0; line < sizeof(clsPreviewLine); line += 64)
                __builtin_prefetch(at + kAhead + line, 1);
        return ::new (static_cast<void*>(at)) clsPreviewLine;
    }

    size_t made = 0;
    alignas(clsPreviewLine) unsigned char room[kRecords * sizeof(clsPreviewLine)];
};

} // namespace

clsPreviewLinePtr NewPreviewLine()
{
    static std::shared_ptr<RecordBlock> block;
    if (!block || block->made == RecordBlock::kRecords)
        block = std::allocate_shared<RecordBlock>(BlockAllocator<RecordBlock>());
    return clsPreviewLinePtr(block, block->make());
}

QString PreviewLineKey(int32_t page, int32_t count)
{
    return PreviewLineKeyText(page, count).view().toString();
}

QString PreviewSortKey(int32_t page, int32_t y)
{
    QString key(10, Qt::Uninitialized);
    writeSortKey(key.data(), page, y);
    return key;
}
