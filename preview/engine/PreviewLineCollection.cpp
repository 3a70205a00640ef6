#include "preview/engine/PreviewLineCollection.h"

#include <algorithm>

using platform::runtime::Position;

namespace {

// An unpadded decimal of at most `maxDigits` digits, optionally with a minus sign; "0" but not "-0"
// or "007".
bool parseDecimal(QStringView text, bool allowMinus, int64_t& value)
{
    qsizetype i = 0;
    const bool negative = allowMinus && !text.isEmpty() && text[0] == u'-';
    if (negative)
        ++i;
    const qsizetype digits = text.size() - i;
    if (digits < 1 || digits > 10)
        return false;
    if (text[i] == u'0' && (digits > 1 || negative))
        return false;
    int64_t v = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return false;
        v = v * 10 + (c - u'0');
    }
    value = negative ? -v : v;
    return true;
}

} // namespace

bool PreviewLineCollection::parseKey(QStringView key, int16_t& page, int32_t& index)
{
    const qsizetype slash = key.indexOf(u'/');
    if (slash < 0)
        return false;
    int64_t p = 0;
    int64_t n = 0;
    if (!parseDecimal(key.left(slash), true, p) || !parseDecimal(key.mid(slash + 1), false, n))
        return false;
    if (!std::in_range<int16_t>(p) || !std::in_range<int32_t>(n))
        return false;
    page = static_cast<int16_t>(p);
    index = static_cast<int32_t>(n);
    return true;
}

void PreviewLineCollection::indexAdd(QStringView key, const clsPreviewLinePtr& item)
{
    int16_t page = 0;
    int32_t index = 0;
    if (!parseKey(key, page, index))
        return;
    if (!m_lastPage || m_lastPageNumber != page) {
        m_lastPage = &m_pages[page];
        m_lastPageNumber = page;
    }
    PageIndex& p = *m_lastPage;
    if (!p.records.empty() && p.records.back().index > index)
        p.sorted = false;
    p.records.push_back(Indexed{index, &item});
}

void PreviewLineCollection::indexRemove(QStringView key, const clsPreviewLinePtr* item)
{
    int16_t page = 0;
    int32_t index = 0;
    if (!parseKey(key, page, index))
        return;
    const auto found = m_pages.find(page);
    if (found == m_pages.end())
        return;
    std::vector<Indexed>& records = found->second.records;
    const auto at = std::find_if(records.begin(), records.end(), [&](const Indexed& r) { return r.item == item; });
    if (at != records.end())
        records.erase(at);
}

clsPreviewLinePtr& PreviewLineCollection::Add(clsPreviewLinePtr item, const QString& key, const Position& before,
                                              const Position& after)
{
    clsPreviewLinePtr& stored = Base::Add(std::move(item), key, before, after);
    if (!key.isEmpty())
        indexAdd(key, stored);
    return stored;
}

clsPreviewLinePtr& PreviewLineCollection::Add(clsPreviewLinePtr item, QStringView key, const Position& before,
                                              const Position& after)
{
    clsPreviewLinePtr& stored = Base::Add(std::move(item), key, before, after);
    if (!key.isEmpty())
        indexAdd(key, stored);
    return stored;
}

void PreviewLineCollection::Remove(const Position& which)
{
    const clsPreviewLinePtr* item = &Base::Item(which);
    const QString key = which.isKey() ? which.key() : Base::keyAt(which.index());
    Base::Remove(which);
    if (!key.isEmpty())
        indexRemove(key, item);
}

void PreviewLineCollection::swapItems(int64_t a, int64_t b)
{
    // Both items lose their keys.
    const clsPreviewLinePtr* itemA = &Base::Item(Position(a));
    const clsPreviewLinePtr* itemB = &Base::Item(Position(b));
    const QString keyA = Base::keyAt(a);
    const QString keyB = Base::keyAt(b);
    Base::swapItems(a, b);
    indexRemove(keyA, itemA);
    indexRemove(keyB, itemB);
}

void PreviewLineCollection::Clear()
{
    m_pages.clear();
    m_lastPage = nullptr;
    Base::Clear();
}

void PreviewLineCollection::reserve(qsizetype n)
{
    Base::reserve(n);
}

std::vector<clsPreviewLinePtr> PreviewLineCollection::pageRecords(int16_t page, int32_t last) const
{
    std::vector<clsPreviewLinePtr> records;
    const auto found = m_pages.find(page);
    if (found == m_pages.end() || last < 0)
        return records;
    PageIndex& p = found->second;
    if (!p.sorted) {
        std::stable_sort(p.records.begin(), p.records.end(),
                         [](const Indexed& a, const Indexed& b) { return a.index < b.index; });
        p.sorted = true;
    }
    records.reserve(p.records.size());
    for (const Indexed& r : p.records) {
        if (r.index > last)
            break;
        records.push_back(*r.item);
    }
    return records;
}
