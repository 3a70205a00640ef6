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
// Storage: a vector of owning pointers in item order plus a hash from the folded key to the item.
// Costs, with n = Count:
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
#include <concepts>
#include <cstdint>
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

// The form in which keys are compared: case folded, so "Page", "PAGE" and "page" are one key.
// Keys without capitals in plain ASCII (such as "0/12") are shared as they are, without a copy.
inline QString collectionKeyFold(const QString& key)
{
    for (QChar ch : key) {
        const char16_t u = ch.unicode();
        if (u >= 0x80 || (u >= 'A' && u <= 'Z'))
            return key.toCaseFolded();
    }
    return key;
}

template <class T>
class Collection {
    struct Entry {
        T value;
        QString key; // as given to Add; empty when the item has none
    };

public:
    Collection() = default;
    Collection(const Collection&) = delete;
    Collection& operator=(const Collection&) = delete;
    Collection(Collection&&) noexcept = default;
    Collection& operator=(Collection&&) noexcept = default;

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

        QString folded;
        if (!key.isEmpty()) {
            folded = collectionKeyFold(key);
            if (m_byKey.contains(folded))
                raiseError(errDuplicateKey);
        }
        auto entry = std::make_unique<Entry>(Entry{std::move(item), key});
        Entry* raw = entry.get();
        m_items.insert(m_items.begin() + at, std::move(entry));
        if (!folded.isEmpty())
            m_byKey.insert(folded, raw);
        return raw->value;
    }

    // Removes the item named by a 1-based index or a key; the others keep their order and keys.
    void Remove(const Position& which)
    {
        const qsizetype at = placeOf(which);
        Entry* e = m_items[at].get();
        if (!e->key.isEmpty())
            m_byKey.remove(collectionKeyFold(e->key));
        m_items.erase(m_items.begin() + at);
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
    const QString& keyAt(int64_t index) const { return entryOf(Position(index))->key; }

    // Exchanges the items at two 1-based positions. Both lose their keys, as they would when moved by
    // removing and re-adding them without a key.
    void swapItems(int64_t a, int64_t b)
    {
        const qsizetype i = placeOf(Position(a));
        const qsizetype j = placeOf(Position(b));
        for (qsizetype k : {i, j}) {
            Entry* e = m_items[k].get();
            if (!e->key.isEmpty()) {
                m_byKey.remove(collectionKeyFold(e->key));
                e->key.clear();
            }
        }
        std::swap(m_items[i], m_items[j]);
    }

    void Clear()
    {
        m_byKey.clear();
        m_items.clear();
    }

    // Iteration in item order; see the header comment for its behaviour under changes.
    template <bool Const>
    class basic_iterator {
        using Coll = std::conditional_t<Const, const Collection, Collection>;

    public:
        using value_type = T;
        using reference = std::conditional_t<Const, const T&, T&>;
        using difference_type = std::ptrdiff_t;
        basic_iterator() = default;
        basic_iterator(Coll* c, qsizetype i) : m_c(c), m_i(i) {}
        reference operator*() const { return m_c->m_items[m_i]->value; }
        std::conditional_t<Const, const T*, T*> operator->() const { return &m_c->m_items[m_i]->value; }
        basic_iterator& operator++()
        {
            ++m_i;
            return *this;
        }
        basic_iterator operator++(int)
        {
            auto old = *this;
            ++m_i;
            return old;
        }
        // 1-based position of the item the iterator stands on.
        int64_t position() const { return m_i + 1; }
        const QString& key() const { return m_c->m_items[m_i]->key; }
        bool operator==(const basic_iterator& o) const { return atEnd() == o.atEnd() && (atEnd() || m_i == o.m_i); }

    private:
        bool atEnd() const { return !m_c || m_i >= static_cast<qsizetype>(m_c->m_items.size()); }
        Coll* m_c = nullptr;
        qsizetype m_i = 0;
    };
    using iterator = basic_iterator<false>;
    using const_iterator = basic_iterator<true>;

    iterator begin() { return iterator(this, 0); }
    iterator end() { return iterator(); }
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(); }

private:
    Entry* lookup(const QString& key) const
    {
        if (key.isEmpty())
            return nullptr;
        return m_byKey.value(collectionKeyFold(key), nullptr);
    }

    // The item named by `which` in O(1), or the runtime's error.
    Entry* entryOf(const Position& which) const
    {
        if (which.isIndex()) {
            if (which.index() < 1 || which.index() > static_cast<int64_t>(m_items.size()))
                raiseError(errSubscript);
            return m_items[static_cast<size_t>(which.index() - 1)].get();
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
            if (m_items[i].get() == e)
                return i;
        raiseError(errInternal); // the hash and the list disagree: cannot happen
    }

    std::vector<std::unique_ptr<Entry>> m_items;
    QHash<QString, Entry*> m_byKey;
};

} // namespace platform::runtime
