#pragma once
// The runtime's ordered keyed collection.
//
// Items are numbered from 1 in their stored order; each may carry a text key, unique in the collection
// and compared without regard to case. The errors are the runtime's:
//   5   (invalid procedure call or argument): a key that is not in the collection, an empty key for a
//       lookup, a before/after that names no item, before and after both given;
//   9   (subscript out of range): an index below 1 or above Count;
//   457 (duplicate key): Add with a key that is already present.
//
// Storage: the items live in blocks of entries owned by the collection (a removed item's place is used
// again), a vector of pointers to them in item order, and an open-addressing table from the folded key
// (with its hash) to the item. Adding an item under a short key without capitals in plain ASCII (up to
// 15 characters, such as "0/12") allocates nothing of its own: the key is kept in the entry and made
// into a text only when someone asks for it; any other key takes one small block. reserve makes
// room for a known number of items up front; Clear keeps the room for the next items, as a vector
// keeps its capacity, and it goes when the collection does. Costs, with n = Count:
//   Add at the end                      amortised O(1)
//   Add with before/after by index      O(n - position): the pointers behind it move up one place
//   Add with before/after by key        O(n): the key's position is found by a scan of the pointers
//   Item / find / Exists by key         O(1) average, never throws for find/Exists
//   Item by index                       O(1)
//   Remove by index                     O(n - position): the pointers behind it move down one place
//   Remove by key                       O(n): as above plus the scan for the key's position
//   walking the items                   O(n)
// The pointer moves are plain memory moves of 8 bytes per item, so even 100,000 items shift in tens of
// microseconds.
//
// An item lives at a fixed address from Add until it is removed: a reference or pointer obtained from
// Add, Item or find stays valid across any later Add and Remove of other items.
//
// Iteration (begin/end, range-for) walks positions 1..Count and re-reads Count at each step, so a loop
// survives the collection being cleared or appended to underneath it (for example while DoEvents lets
// an event handler run): a Clear ends the loop, an append is visited.
#include "platform/runtime/Errors.h"

#include <QHash>
#include <QString>
#include <QStringView>
#include <algorithm>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <new>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace platform::runtime {

// The error a keyed lookup of a missing key raises (the runtime reports it as an invalid argument,
// not as a subscript out of range).
inline constexpr int32_t errCollectionKeyNotFound = errInvalidCall;

// Names an item: nothing, a 1-based index or a key. Used for Item, Remove and Add's before/after, so
// that `c.Item(3)`, `c.Item("0/12")` and `c.Add(x, "k", 2)` all read as they would in the runtime.
class Position {
public:
    Position() = default;
    template <std::integral I>
        requires(!std::same_as<I, bool>)
    Position(I index) : m_kind(Index), m_index(static_cast<int64_t>(index)) {}
    Position(const QString& key) : m_kind(Key), m_key(key) {}
    Position(QString&& key) : m_kind(Key), m_key(std::move(key)) {}
    Position(const char* key) : m_kind(Key), m_key(QString::fromUtf8(key)) {}

    bool isNone() const { return m_kind == None; }
    bool isIndex() const { return m_kind == Index; }
    bool isKey() const { return m_kind == Key; }
    int64_t index() const { return m_index; }
    const QString& key() const { return m_key; }

private:
    enum Kind : uint8_t { None, Index, Key };
    Kind m_kind = None;
    int64_t m_index = 0;
    QString m_key;
};

// Keys without capitals in plain ASCII (such as "0/12") are compared as they are.
inline bool collectionKeyIsFolded(QStringView key)
{
    for (QChar ch : key) {
        const char16_t u = ch.unicode();
        if (u >= 0x80 || (u >= 'A' && u <= 'Z'))
            return false;
    }
    return true;
}

// The form in which keys are compared: case folded, so "Page", "PAGE" and "page" are one key.
// Keys that are already folded are shared as they are, without a copy.
inline QString collectionKeyFold(const QString& key)
{
    return collectionKeyIsFolded(key) ? key : key.toCaseFolded();
}

// The hash of a folded key: FNV-1a over the UTF-16 units, then mixed so that the low bits that pick
// a table slot depend on every unit.
inline size_t collectionKeyHash(QStringView folded)
{
    uint64_t h = 0xcbf29ce484222325ull;
    for (QChar ch : folded) {
        h ^= ch.unicode();
        h *= 0x100000001b3ull;
    }
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ull;
    h ^= h >> 33;
    return static_cast<size_t>(h);
}

// Iteration over a collection's items in order, by 0-based place in its vector of entry pointers:
// walks positions 1..Count and re-reads Count at each step (see above). `Entry` has the item as
// `value` and its key as `givenKey()`.
template <class Entry, class T, bool Const>
class CollectionIterator {
    using Items = std::conditional_t<Const, const std::vector<Entry*>, std::vector<Entry*>>;

public:
    using value_type = T;
    using reference = std::conditional_t<Const, const T&, T&>;
    using difference_type = std::ptrdiff_t;
    CollectionIterator() = default;
    CollectionIterator(Items* items, qsizetype i) : m_items(items), m_i(i) {}
    reference operator*() const { return (*m_items)[static_cast<size_t>(m_i)]->value; }
    std::conditional_t<Const, const T*, T*> operator->() const
    {
        return &(*m_items)[static_cast<size_t>(m_i)]->value;
    }
    CollectionIterator& operator++()
    {
        ++m_i;
        return *this;
    }
    CollectionIterator operator++(int)
    {
        auto old = *this;
        ++m_i;
        return old;
    }
    // 1-based position of the item the iterator stands on.
    int64_t position() const { return m_i + 1; }
    const QString& key() const { return (*m_items)[static_cast<size_t>(m_i)]->givenKey(); }
    bool operator==(const CollectionIterator& o) const { return atEnd() == o.atEnd() && (atEnd() || m_i == o.m_i); }

private:
    bool atEnd() const { return !m_items || m_i >= static_cast<qsizetype>(m_items->size()); }
    Items* m_items = nullptr;
    qsizetype m_i = 0;
};

template <class T>
class Collection {
    // A short key that is already folded (plain ASCII without capitals, such as "0/12") is kept in the
    // entry itself, one byte a character; the text of it is made only when someone asks for the key.
    // Other keys live in a small block of their own.
    static constexpr int kInlineKey = 15;
    struct KeyTexts {
        QString key;    // as given to Add
        QString folded; // the compared form when it differs from `key`; null otherwise
    };
    struct Entry {
        explicit Entry(T&& item) : value(std::move(item)) {}

        T value;
        size_t hash = 0;                       // of the compared form, when the item has a key
        mutable std::unique_ptr<KeyTexts> texts; // a key not held inline, or an inline key as text
        uint8_t inlineSize = 0;                // characters of an inline key; 0 when none
        char inlineKey[kInlineKey];

        bool hasKey() const { return inlineSize != 0 || (texts && !texts->key.isEmpty()); }
        bool keyEquals(QStringView compared) const
        {
            if (inlineSize) {
                if (compared.size() != inlineSize)
                    return false;
                for (int i = 0; i < inlineSize; ++i)
                    if (compared[i].unicode() != char16_t(static_cast<unsigned char>(inlineKey[i])))
                        return false;
                return true;
            }
            return texts->folded.isNull() ? texts->key == compared : texts->folded == compared;
        }
        const QString& givenKey() const
        {
            static const QString none;
            if (inlineSize && !texts)
                texts.reset(new KeyTexts{QString::fromLatin1(inlineKey, inlineSize), QString()});
            return texts ? texts->key : none;
        }
        void dropKey()
        {
            inlineSize = 0;
            texts.reset();
        }
    };
    // Raw room for one entry; a free one holds the link to the next free one.
    struct alignas(Entry) Storage {
        std::byte bytes[sizeof(Entry)];
    };
    struct FreeLink {
        FreeLink* next;
    };
    struct Block {
        std::unique_ptr<Storage[]> room;
        size_t size;
    };
    static_assert(sizeof(Entry) >= sizeof(FreeLink));
    // A slot of the key table: empty while `entry` is null.
    struct Slot {
        size_t hash;
        Entry* entry;
    };
    static constexpr size_t kMinTable = 16;
    static constexpr size_t kMaxBlock = 4096; // entries per block when growing one item at a time

public:
    Collection() = default;
    Collection(const Collection&) = delete;
    Collection& operator=(const Collection&) = delete;
    Collection(Collection&& other) noexcept { swapWith(other); }
    Collection& operator=(Collection&& other) noexcept
    {
        if (this != &other) {
            Clear();
            swapWith(other);
        }
        return *this;
    }
    ~Collection() { release(false); }

    // Adds an item. An empty key means "no key". `before` and `after` (at most one of them) place the
    // item before or after the item they name; without them the item goes to the end. Returns the
    // stored item.
    T& Add(T item, const QString& key = {}, const Position& before = {}, const Position& after = {})
    {
        if (!before.isNone() && !after.isNone())
            raiseError(errInvalidCall);
        qsizetype at = static_cast<qsizetype>(m_items.size()); // 0-based insertion point
        if (!before.isNone())
            at = anchorOf(before);
        else if (!after.isNone())
            at = anchorOf(after) + 1;

        if (key.isEmpty())
            return place(at, newEntry(std::move(item)))->value;
        if (key.size() <= kInlineKey && collectionKeyIsFolded(key))
            return addInline(at, std::move(item), key);
        QString folded;
        if (!collectionKeyIsFolded(key))
            folded = key.toCaseFolded();
        const QStringView compared = folded.isNull() ? QStringView(key) : QStringView(folded);
        return addKeyed(at, std::move(item), compared, [&](Entry& e) {
            e.texts.reset(new KeyTexts{key, std::move(folded)});
        });
    }

    // The same with the key given as characters, for callers that build keys in a buffer of their own:
    // a short key without capitals is then stored without making a text of it at all.
    template <class View>
        requires std::same_as<View, QStringView>
    T& Add(T item, View key, const Position& before = {}, const Position& after = {})
    {
        if (key.size() > kInlineKey || !collectionKeyIsFolded(key))
            return Add(std::move(item), key.toString(), before, after);
        if (!before.isNone() && !after.isNone())
            raiseError(errInvalidCall);
        qsizetype at = static_cast<qsizetype>(m_items.size());
        if (!before.isNone())
            at = anchorOf(before);
        else if (!after.isNone())
            at = anchorOf(after) + 1;
        if (key.isEmpty())
            return place(at, newEntry(std::move(item)))->value;
        return addInline(at, std::move(item), key);
    }

    // Makes room for `n` items in all, so that adding up to that many (with or without keys) neither
    // moves the item list nor grows the key table. Items, their order and their keys are unchanged;
    // an `n` within the room already there does nothing.
    void reserve(qsizetype n)
    {
        if (n <= 0)
            return;
        const size_t want = static_cast<size_t>(n);
        m_items.reserve(want);
        if (want > m_capacity)
            addBlock(want - m_capacity); // taken into use once the room before it is used up
        growTableFor(want);
    }

    // A hint that `key` is about to be added or looked up: brings its place in the key table into the
    // cache, so that a caller adding many items can overlap that wait with other work. Changes
    // nothing.
    void prefetch(QStringView key) const
    {
        if (m_table.empty() || key.isEmpty() || !collectionKeyIsFolded(key))
            return;
        const Slot* slot = m_table.data() + (collectionKeyHash(key) & mask());
        __builtin_prefetch(slot);
        // The compiler may drop a prefetch, and with it the hash, as work without effect; the empty
        // statement below uses the address and so keeps both.
        asm volatile("" : : "r"(slot));
    }

    // Removes the item named by a 1-based index or a key; the others keep their order and keys.
    void Remove(const Position& which)
    {
        const qsizetype at = placeOf(which);
        Entry* e = m_items[static_cast<size_t>(at)];
        if (e->hasKey())
            unlinkKey(e);
        m_items.erase(m_items.begin() + at);
        freeEntry(e);
    }

    // The item named by a 1-based index or a key.
    T& Item(const Position& which) { return entryOf(which)->value; }
    const T& Item(const Position& which) const { return entryOf(which)->value; }
    T& operator()(const Position& which) { return Item(which); }
    const T& operator()(const Position& which) const { return Item(which); }
    T& operator[](const Position& which) { return Item(which); }
    const T& operator[](const Position& which) const { return Item(which); }

    int32_t Count() const { return static_cast<int32_t>(m_items.size()); }
    bool isEmpty() const { return m_items.empty(); }

    // Non-throwing key probes: null / false for a missing or empty key.
    T* find(const QString& key)
    {
        Entry* e = lookup(key);
        return e ? &e->value : nullptr;
    }
    const T* find(const QString& key) const
    {
        const Entry* e = lookup(key);
        return e ? &e->value : nullptr;
    }
    bool Exists(const QString& key) const { return lookup(key) != nullptr; }

    // The key an item was added with (empty when none); index is 1-based, out of range is error 9.
    const QString& keyAt(int64_t index) const { return entryOf(Position(index))->givenKey(); }

    // Exchanges the items at two 1-based positions. Both lose their keys, as they would when moved by
    // removing and re-adding them without a key.
    void swapItems(int64_t a, int64_t b)
    {
        const qsizetype i = placeOf(Position(a));
        const qsizetype j = placeOf(Position(b));
        for (qsizetype k : {i, j}) {
            Entry* e = m_items[static_cast<size_t>(k)];
            if (e->hasKey()) {
                unlinkKey(e);
                e->dropKey();
            }
        }
        std::swap(m_items[static_cast<size_t>(i)], m_items[static_cast<size_t>(j)]);
    }

    // Drops every item. The room they took is kept for the items that come next, as a vector keeps
    // its capacity, so emptying and refilling a large collection allocates nothing for the
    // collection itself. The collection is empty before the first item is destroyed, so whatever a
    // destroyed item does to the collection meets an empty one.
    void Clear() { release(true); }

    // Iteration in item order; see the header comment for its behaviour under changes.
    template <bool Const>
    using basic_iterator = CollectionIterator<Entry, T, Const>;
    using iterator = basic_iterator<false>;
    using const_iterator = basic_iterator<true>;

    iterator begin() { return iterator(&m_items, 0); }
    iterator end() { return iterator(); }
    const_iterator begin() const { return const_iterator(&m_items, 0); }
    const_iterator end() const { return const_iterator(); }

private:
    // Adds an item under a short folded key, kept in the entry.
    T& addInline(qsizetype at, T&& item, QStringView key)
    {
        return addKeyed(at, std::move(item), key, [&](Entry& e) {
            for (qsizetype i = 0; i < key.size(); ++i)
                e.inlineKey[i] = static_cast<char>(key[i].unicode());
            e.inlineSize = static_cast<uint8_t>(key.size());
        });
    }

    // Adds an item under a key whose compared form is `compared`; `setKey` stores the key in the new
    // entry. One probe both refuses a duplicate and finds the slot for the new key.
    template <class SetKey>
    T& addKeyed(qsizetype at, T&& item, QStringView compared, SetKey setKey)
    {
        const size_t hash = collectionKeyHash(compared);
        growTableFor(m_keyCount + 1);
        const size_t slot = probe(compared, hash);
        if (m_table[slot].entry)
            raiseError(errDuplicateKey);
        Entry* e = newEntry(std::move(item));
        e->hash = hash;
        setKey(*e);
        place(at, e);
        m_table[slot] = Slot{hash, e};
        ++m_keyCount;
        return e->value;
    }

    // Empties the collection; with `keepRoom` its blocks, key table and item list stay for reuse.
    void release(bool keepRoom)
    {
        std::vector<Entry*> items;
        std::vector<Block> blocks;
        std::vector<Slot> table;
        items.swap(m_items);
        blocks.swap(m_blocks);
        table.swap(m_table);
        const bool keyed = m_keyCount != 0;
        m_keyCount = 0;
        m_capacity = 0;
        m_nextBlock = 0;
        m_blockNext = m_blockEnd = nullptr;
        m_free = nullptr;
        for (Entry* e : items)
            e->~Entry();
        // The room goes back only when destroying the items added nothing to the collection.
        if (!keepRoom || !m_items.empty() || !m_blocks.empty() || !m_table.empty())
            return;
        if (keyed)
            std::fill(table.begin(), table.end(), Slot{0, nullptr});
        items.clear();
        m_items.swap(items);
        m_table.swap(table);
        m_blocks.swap(blocks);
        for (const Block& b : m_blocks)
            m_capacity += b.size;
    }

    // ---- entries ----
    //
    // Entries are carved from the blocks in order; removed ones form a free list that is used first.
    // Room that is neither in use nor free lies in the current block after m_blockNext and in the
    // blocks from m_nextBlock on.

    // A new block of room for `n` entries at the end of the list.
    void addBlock(size_t n)
    {
        m_blocks.push_back(Block{std::unique_ptr<Storage[]>(new Storage[n]), n}); // raw room
        m_capacity += n;
    }

    void pushFree(void* room) { m_free = ::new (room) FreeLink{m_free}; }

    // Constructs an entry in a free place, or in the next unused room, growing by a block when there
    // is none.
    Entry* newEntry(T&& item)
    {
        void* room;
        if (m_free) {
            room = m_free;
            m_free = m_free->next;
        } else {
            if (m_blockNext == m_blockEnd) {
                if (m_nextBlock == m_blocks.size())
                    addBlock(std::clamp<size_t>(m_items.size(), 16, kMaxBlock));
                Block& b = m_blocks[m_nextBlock++];
                m_blockNext = b.room.get();
                m_blockEnd = m_blockNext + b.size;
            }
            room = m_blockNext++;
        }
        try {
            return ::new (room) Entry(std::move(item));
        } catch (...) {
            pushFree(room);
            throw;
        }
    }

    void freeEntry(Entry* e)
    {
        e->~Entry();
        pushFree(e);
    }

    // Puts a new entry at 0-based place `at`; when that fails the entry is given back and nothing is
    // stored.
    Entry* place(qsizetype at, Entry* e)
    {
        try {
            if (at == static_cast<qsizetype>(m_items.size()))
                m_items.push_back(e);
            else
                m_items.insert(m_items.begin() + at, e);
        } catch (...) {
            freeEntry(e);
            throw;
        }
        return e;
    }

    // ---- key table (linear probing, at most three quarters full) ----

    size_t mask() const { return m_table.size() - 1; }

    // The slot that holds `compared`, or the empty slot where it would go. The table must not be empty.
    size_t probe(QStringView compared, size_t hash) const
    {
        size_t i = hash & mask();
        for (;;) {
            const Slot& s = m_table[i];
            if (!s.entry || (s.hash == hash && s.entry->keyEquals(compared)))
                return i;
            i = (i + 1) & mask();
        }
    }

    // Makes the table big enough for `keys` keys.
    void growTableFor(size_t keys)
    {
        if (keys * 4 <= m_table.size() * 3)
            return;
        size_t size = std::max(kMinTable, m_table.size());
        while (size * 3 < keys * 4)
            size *= 2;
        std::vector<Slot> table(size, Slot{0, nullptr});
        const size_t m = size - 1;
        for (const Slot& s : m_table) {
            if (!s.entry)
                continue;
            size_t i = s.hash & m;
            while (table[i].entry)
                i = (i + 1) & m;
            table[i] = s;
        }
        m_table.swap(table);
    }

    // Takes a keyed entry out of the table, moving the slots after it back so that no probe sequence
    // is broken.
    void unlinkKey(const Entry* e)
    {
        const size_t m = mask();
        size_t hole = e->hash & m;
        while (m_table[hole].entry != e)
            hole = (hole + 1) & m;
        for (size_t j = (hole + 1) & m; m_table[j].entry; j = (j + 1) & m) {
            const size_t home = m_table[j].hash & m;
            // The slot at j may fill the hole unless its home lies cyclically in (hole, j].
            const bool homeBetween = hole <= j ? (home > hole && home <= j) : (home > hole || home <= j);
            if (!homeBetween) {
                m_table[hole] = m_table[j];
                hole = j;
            }
        }
        m_table[hole] = Slot{0, nullptr};
        --m_keyCount;
    }

    Entry* lookup(const QString& key) const
    {
        if (key.isEmpty() || m_keyCount == 0)
            return nullptr;
        if (collectionKeyIsFolded(key))
            return m_table[probe(key, collectionKeyHash(key))].entry;
        const QString folded = key.toCaseFolded();
        return m_table[probe(folded, collectionKeyHash(folded))].entry;
    }

    // ---- positions ----

    // The item named by `which` in O(1), or the runtime's error.
    Entry* entryOf(const Position& which) const
    {
        if (which.isIndex()) {
            if (which.index() < 1 || which.index() > static_cast<int64_t>(m_items.size()))
                raiseError(errSubscript);
            return m_items[static_cast<size_t>(which.index() - 1)];
        }
        if (!which.isKey())
            raiseError(errInvalidCall);
        Entry* e = lookup(which.key());
        if (!e)
            raiseError(errCollectionKeyNotFound);
        return e;
    }

    // 0-based place of the item that a before/after names; anything that names no item is error 5.
    qsizetype anchorOf(const Position& which) const
    {
        if (which.isIndex() && (which.index() < 1 || which.index() > static_cast<int64_t>(m_items.size())))
            raiseError(errInvalidCall);
        return placeOf(which);
    }

    // 0-based place of the item named by `which`, or the runtime's error.
    qsizetype placeOf(const Position& which) const
    {
        const Entry* e = entryOf(which);
        if (which.isIndex())
            return static_cast<qsizetype>(which.index() - 1);
        for (qsizetype i = 0, n = static_cast<qsizetype>(m_items.size()); i < n; ++i)
            if (m_items[static_cast<size_t>(i)] == e)
                return i;
        raiseError(errInternal); // the table and the list disagree: cannot happen
    }

    void swapWith(Collection& o) noexcept
    {
        m_items.swap(o.m_items);
        m_blocks.swap(o.m_blocks);
        m_table.swap(o.m_table);
        std::swap(m_keyCount, o.m_keyCount);
        std::swap(m_capacity, o.m_capacity);
        std::swap(m_nextBlock, o.m_nextBlock);
        std::swap(m_blockNext, o.m_blockNext);
        std::swap(m_blockEnd, o.m_blockEnd);
        std::swap(m_free, o.m_free);
    }

    std::vector<Entry*> m_items;                    // item order
    std::vector<Block> m_blocks;                    // the room the entries live in
    size_t m_capacity = 0;                          // entries that the blocks hold in all
    size_t m_nextBlock = 0;                         // the first block not yet taken into use
    Storage* m_blockNext = nullptr;                 // unused room of the current block
    Storage* m_blockEnd = nullptr;
    FreeLink* m_free = nullptr;                     // room of removed entries, used again first
    std::vector<Slot> m_table;                      // key table, a power of two in size, or empty
    size_t m_keyCount = 0;
};

} // namespace platform::runtime
