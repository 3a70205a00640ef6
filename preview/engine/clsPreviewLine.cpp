#include "preview/engine/clsPreviewLine.h"

namespace {

// The last `width` characters of `width` zeros followed by the decimal text of `value`.
void appendFilled(QChar*& out, int32_t value, int width)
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
        out[width - 1 - i] = i < n ? QChar(digits[i]) : QChar(u'0');
    out += width;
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

clsPreviewLinePtr NewPreviewLine()
{
    static constexpr size_t kBlock = 256;
    static std::shared_ptr<clsPreviewLine[]> block;
    static size_t used = kBlock;
    if (used == kBlock) {
        block = std::make_shared<clsPreviewLine[]>(kBlock);
        used = 0;
    }
    return clsPreviewLinePtr(block, &block[used++]);
}

QString PreviewLineKey(int32_t page, int32_t count)
{
    return PreviewLineKeyText(page, count).view().toString();
}

QString PreviewSortKey(int32_t page, int32_t y)
{
    QString key(10, Qt::Uninitialized);
    QChar* out = key.data();
    appendFilled(out, page, 4);
    appendFilled(out, y, 6);
    return key;
}
