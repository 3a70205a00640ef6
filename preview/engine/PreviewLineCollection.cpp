#include "preview/engine/PreviewLineCollection.h"

#include "platform/runtime/Errors.h"

#include <algorithm>
#include <utility>

using platform::runtime::Position;
using platform::runtime::raiseError;

namespace {

// An unpadded decimal of at most 10 digits, optionally with a minus sign; "0" but not "-0" or "007".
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

constexpr size_t kMinBlock = 16;
constexpr size_t kMaxBlock = 4096; // entries per block when growing one item at a time

} // namespace

const QString& PreviewLineCollection::Entry::givenKey() const
{
    static const QString none;
    if (kind == PageKey && !text)
        text = std::make_unique<QString>(PreviewLineKey(page, index));
    return kind == NoKey ? none : *text;
}

PreviewLineCollection::~PreviewLineCollection()
{
    // Items go before the room they live in; nothing is kept.
    std::vector<Entry*> items;
    items.swap(m_items);
    for (Entry* e : items)
        e->value.reset();
}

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

// Digits, "/" and "-" have no other case, so a page key is its own compared form; any other key is
// compared case-folded, as the runtime collection compares keys.
PreviewLineCollection::KeyForm PreviewLineCollection::formOf(QStringView key)
{
    KeyForm form;
    if (key.isEmpty())
        return form;
    if (parseKey(key, form.page, form.index)) {
        form.kind = Entry::PageKey;
        return form;
    }
    form.kind = Entry::TextKey;
    const QString text = key.toString();
    form.folded = platform::runtime::collectionKeyFold(text);
    return form;
}

// ---- keys ----

PreviewLineCollection::Page* PreviewLineCollection::pageOf(int16_t page, bool create)
{
    std::vector<Page>& pages = page >= 0 ? m_pages : m_negativePages;
    const size_t at = page >= 0 ? size_t(page) : size_t(-(page + 1));
    if (at >= pages.size()) {
        if (!create)
            return nullptr;
        pages.resize(at + 1);
    }
    return &pages[at];
}

// The place of a page key in its page, or null when it has none and `create` is false.
PreviewLineCollection::Entry** PreviewLineCollection::pageSlot(int16_t page, int32_t index, bool create)
{
    Page* p = pageOf(page, create);
    if (!p)
        return nullptr;
    if (index < kDenseIndexes) {
        std::vector<Entry*>& byIndex = p->byIndex;
        if (size_t(index) >= byIndex.size()) {
            if (!create)
                return nullptr;
            if (size_t(index) == byIndex.size())
                byIndex.push_back(nullptr); // the usual case: the page's next record
            else
                byIndex.resize(size_t(index) + 1, nullptr);
        }
        return &byIndex[size_t(index)];
    }
    if (!p->far) {
        if (!create)
            return nullptr;
        p->far = std::make_unique<std::map<int32_t, Entry*>>();
    }
    if (!create) {
        const auto found = p->far->find(index);
        return found == p->far->end() ? nullptr : &found->second;
    }
    return &(*p->far)[index];
}

PreviewLineCollection::Entry* PreviewLineCollection::lookupForm(const KeyForm& form) const
{
    auto* self = const_cast<PreviewLineCollection*>(this);
    switch (form.kind) {
    case Entry::PageKey: {
        Entry** slot = self->pageSlot(form.page, form.index, false);
        return slot ? *slot : nullptr;
    }
    case Entry::TextKey:
        return m_textKeys.value(form.folded, nullptr);
    default:
        return nullptr;
    }
}

PreviewLineCollection::Entry* PreviewLineCollection::lookup(QStringView key) const
{
    if (key.isEmpty())
        return nullptr;
    int16_t page = 0;
    int32_t index = 0;
    if (parseKey(key, page, index)) {
        Entry** slot = const_cast<PreviewLineCollection*>(this)->pageSlot(page, index, false);
        return slot ? *slot : nullptr;
    }
    if (m_textKeys.isEmpty())
        return nullptr;
    return lookupForm(formOf(key));
}

void PreviewLineCollection::unlinkKey(Entry* e)
{
    if (e->kind == Entry::PageKey) {
        Page* p = pageOf(e->page, false);
        if (e->index < kDenseIndexes)
            p->byIndex[size_t(e->index)] = nullptr;
        else
            p->far->erase(e->index);
        --p->stored;
    } else if (e->kind == Entry::TextKey) {
        m_textKeys.remove(platform::runtime::collectionKeyFold(*e->text));
    }
    e->kind = Entry::NoKey;
    e->text.reset();
}

clsPreviewLinePtr* PreviewLineCollection::find(const QString& key)
{
    Entry* e = lookup(key);
    return e ? &e->value : nullptr;
}

const clsPreviewLinePtr* PreviewLineCollection::find(const QString& key) const
{
    const Entry* e = lookup(key);
    return e ? &e->value : nullptr;
}

// ---- adding and removing ----

qsizetype PreviewLineCollection::insertionPoint(const Position& before, const Position& after) const
{
    if (!before.isNone() && !after.isNone())
        raiseError(platform::runtime::errInvalidCall);
    if (!before.isNone())
        return anchorOf(before);
    if (!after.isNone())
        return anchorOf(after) + 1;
    return static_cast<qsizetype>(m_items.size());
}

clsPreviewLinePtr& PreviewLineCollection::Add(clsPreviewLinePtr item, const QString& key, const Position& before,
                                              const Position& after)
{
    return addKeyed(std::move(item), key, before, after);
}

clsPreviewLinePtr& PreviewLineCollection::Add(clsPreviewLinePtr item, QStringView key, const Position& before,
                                              const Position& after)
{
    return addKeyed(std::move(item), key, before, after);
}

clsPreviewLinePtr& PreviewLineCollection::addKeyed(clsPreviewLinePtr&& item, QStringView key,
                                                   const Position& before, const Position& after)
{
    const qsizetype at = insertionPoint(before, after);
    KeyForm form = formOf(key);
    switch (form.kind) {
    case Entry::PageKey: {
        Entry** slot = pageSlot(form.page, form.index, true);
        if (*slot)
            raiseError(platform::runtime::errDuplicateKey);
        Entry* e = place(at, std::move(item));
        e->kind = Entry::PageKey;
        e->page = form.page;
        e->index = form.index;
        *slot = e;
        ++pageOf(form.page, false)->stored;
        return e->value;
    }
    case Entry::TextKey: {
        if (m_textKeys.contains(form.folded))
            raiseError(platform::runtime::errDuplicateKey);
        m_textKeys.reserve(m_textKeys.size() + 1); // so that storing the key below cannot fail
        Entry* e = place(at, std::move(item));
        e->kind = Entry::TextKey;
        e->text = std::make_unique<QString>(key.toString());
        m_textKeys.insert(form.folded, e);
        return e->value;
    }
    default:
        return place(at, std::move(item))->value;
    }
}

clsPreviewLinePtr& PreviewLineCollection::AddRecord(clsPreviewLinePtr&& item, int16_t page, int32_t index)
{
    if (index < 0) // not a page key: a text one, which a copy takes so that a refusal leaves the item
        return Add(clsPreviewLinePtr(item), PreviewLineKey(page, index));
    Entry** slot = pageSlot(page, index, true);
    if (*slot)
        raiseError(platform::runtime::errDuplicateKey);
    Entry* e = place(static_cast<qsizetype>(m_items.size()), std::move(item));
    e->kind = Entry::PageKey;
    e->page = page;
    e->index = index;
    *slot = e;
    ++pageOf(page, false)->stored;
    return e->value;
}

// Puts a new item at 0-based place `at`; when that fails nothing is stored.
PreviewLineCollection::Entry* PreviewLineCollection::place(qsizetype at, clsPreviewLinePtr&& item)
{
    Entry* e = newEntry();
    try {
        if (at == static_cast<qsizetype>(m_items.size()))
            m_items.push_back(e);
        else
            m_items.insert(m_items.begin() + at, e);
    } catch (...) {
        freeEntry(e);
        throw;
    }
    e->value = std::move(item);
    return e;
}

void PreviewLineCollection::Remove(const Position& which)
{
    const qsizetype at = placeOf(which);
    Entry* e = m_items[static_cast<size_t>(at)];
    unlinkKey(e);
    m_items.erase(m_items.begin() + at);
    freeEntry(e);
}

void PreviewLineCollection::swapItems(int64_t a, int64_t b)
{
    const qsizetype i = placeOf(Position(a));
    const qsizetype j = placeOf(Position(b));
    unlinkKey(m_items[static_cast<size_t>(i)]);
    unlinkKey(m_items[static_cast<size_t>(j)]);
    std::swap(m_items[static_cast<size_t>(i)], m_items[static_cast<size_t>(j)]);
}

void PreviewLineCollection::resetPages()
{
    for (std::vector<Page>* pages : {&m_pages, &m_negativePages})
        for (Page& p : *pages) {
            p.byIndex.clear(); // keeps its room for the next document
            p.far.reset();
            p.stored = 0;
        }
    m_textKeys.clear();
}

void PreviewLineCollection::Clear()
{
    // The collection is made empty first, its room set aside; the items are destroyed after that.
    std::vector<Entry*> items;
    items.swap(m_items);
    std::vector<Block> blocks;
    blocks.swap(m_blocks);
    resetPages();
    m_capacity = 0;
    m_nextBlock = 0;
    m_blockNext = m_blockEnd = nullptr;
    m_free.clear();
    for (Entry* e : items) {
        e->value.reset();
        e->text.reset();
        e->kind = Entry::NoKey;
    }
    // The room is taken back only when destroying the items added nothing to the collection.
    if (!m_items.empty() || !m_blocks.empty())
        return;
    items.clear();
    m_items.swap(items);
    m_blocks.swap(blocks);
    for (const Block& b : m_blocks)
        m_capacity += b.size;
}

void PreviewLineCollection::reserve(qsizetype n)
{
    if (n <= 0)
        return;
    const size_t want = static_cast<size_t>(n);
    m_items.reserve(want);
    if (want > m_capacity)
        addBlock(want - m_capacity);
}

// ---- entries ----

void PreviewLineCollection::addBlock(size_t n)
{
    m_blocks.push_back(Block{std::make_unique<Entry[]>(n), n});
    m_capacity += n;
}

PreviewLineCollection::Entry* PreviewLineCollection::newEntry()
{
    if (!m_free.empty()) {
        Entry* e = m_free.back();
        m_free.pop_back();
        return e;
    }
    if (m_blockNext == m_blockEnd) {
        if (m_nextBlock == m_blocks.size())
            addBlock(std::clamp<size_t>(m_items.size(), kMinBlock, kMaxBlock));
        Block& b = m_blocks[m_nextBlock++];
        m_blockNext = b.entries.get();
        m_blockEnd = m_blockNext + b.size;
    }
    return m_blockNext++;
}

void PreviewLineCollection::freeEntry(Entry* e)
{
    e->value.reset();
    e->text.reset();
    e->kind = Entry::NoKey;
    m_free.push_back(e);
}

// ---- positions ----

PreviewLineCollection::Entry* PreviewLineCollection::entryOf(const Position& which) const
{
    if (which.isIndex()) {
        if (which.index() < 1 || which.index() > static_cast<int64_t>(m_items.size()))
            raiseError(platform::runtime::errSubscript);
        return m_items[static_cast<size_t>(which.index() - 1)];
    }
    if (!which.isKey())
        raiseError(platform::runtime::errInvalidCall);
    Entry* e = lookup(which.key());
    if (!e)
        raiseError(platform::runtime::errCollectionKeyNotFound);
    return e;
}

qsizetype PreviewLineCollection::anchorOf(const Position& which) const
{
    if (which.isIndex() && (which.index() < 1 || which.index() > static_cast<int64_t>(m_items.size())))
        raiseError(platform::runtime::errInvalidCall);
    return placeOf(which);
}

qsizetype PreviewLineCollection::placeOf(const Position& which) const
{
    const Entry* e = entryOf(which);
    if (which.isIndex())
        return static_cast<qsizetype>(which.index() - 1);
    const auto at = std::find(m_items.begin(), m_items.end(), e);
    if (at == m_items.end())
        raiseError(platform::runtime::errInternal); // the keys and the list disagree: cannot happen
    return at - m_items.begin();
}

// ---- pages ----

std::vector<clsPreviewLinePtr> PreviewLineCollection::pageRecords(int16_t page, int32_t last) const
{
    std::vector<clsPreviewLinePtr> records;
    const Page* p = const_cast<PreviewLineCollection*>(this)->pageOf(page, false);
    if (!p || last < 0 || p->stored == 0)
        return records;
    records.reserve(size_t(p->stored));
    const size_t dense = std::min<size_t>(p->byIndex.size(), size_t(last) + 1);
    for (size_t i = 0; i < dense; ++i)
        if (const Entry* e = p->byIndex[i])
            records.push_back(e->value);
    if (p->far)
        for (const auto& [index, e] : *p->far) {
            if (index > last)
                break;
            if (e)
                records.push_back(e->value);
        }
    return records;
}
