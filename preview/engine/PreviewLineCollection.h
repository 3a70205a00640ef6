#pragma once
// The recorded document: an ordered keyed collection of records with the runtime collection's
// semantics (platform/runtime/Collection.h: 1-based positions, unique keys compared without regard to
// case, before/after, the errors 5, 9 and 457, iteration that survives changes, fixed item addresses),
// with a key table made for the keys the engine gives its records.
//
// A record is stored under its key page "/" index (unpadded decimals, "0/12"). Such a key is kept as
// its two numbers, not as text: each page holds its records in an array by index, so adding a record
// builds no text and hashes nothing, a lookup by key is two array steps, and one page's records are
// found in time proportional to their own number rather than to the document's. The text of a key is
// made only when someone asks for it (keyAt, an iterator's key). Any other key (padded, signed index,
// a word) is kept as text in a table of its own; the two kinds never meet, as a key has exactly one
// of the two forms.
#include "platform/runtime/Collection.h"
#include "preview/engine/clsPreviewLine.h"

#include <QHash>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <map>
#include <memory>
#include <type_traits>
#include <vector>

class PreviewLineCollection {
    // One stored item. Entries live in blocks owned by the collection and never move.
    struct Entry {
        enum Kind : uint8_t { NoKey, PageKey, TextKey };
        clsPreviewLinePtr value;
        mutable std::unique_ptr<QString> text; // a text key as given; a page key once asked for as text
        int32_t index = 0;                     // of a page key
        int16_t page = 0;
        Kind kind = NoKey;

        const QString& givenKey() const;
    };
    // The records of one page whose keys are page "/" index, by index.
    struct Page {
        std::vector<Entry*> byIndex;                     // indexes below kDenseIndexes; null where none
        std::unique_ptr<std::map<int32_t, Entry*>> far;  // larger indexes, which recording never makes
        int32_t stored = 0;
    };
    static constexpr int32_t kDenseIndexes = 32768; // every index a 16-bit record count can reach

public:
    using Position = platform::runtime::Position;

    PreviewLineCollection() = default;
    PreviewLineCollection(const PreviewLineCollection&) = delete;
    PreviewLineCollection& operator=(const PreviewLineCollection&) = delete;
    ~PreviewLineCollection();

    // Adds an item, as the runtime collection's Add does; an empty key means "no key".
    clsPreviewLinePtr& Add(clsPreviewLinePtr item, const QString& key = {}, const Position& before = {},
                           const Position& after = {});
    clsPreviewLinePtr& Add(clsPreviewLinePtr item, QStringView key, const Position& before = {},
                           const Position& after = {});
    // Adds an item at the end under the key page "/" index, without making the key's text. When the
    // key is taken (error 457) the item is left where it was.
    clsPreviewLinePtr& AddRecord(clsPreviewLinePtr&& item, int16_t page, int32_t index);
    clsPreviewLinePtr& AddRecord(const clsPreviewLinePtr& item, int16_t page, int32_t index)
    {
        return AddRecord(clsPreviewLinePtr(item), page, index);
    }

    void Remove(const Position& which);
    // Exchanges the items at two 1-based positions; both lose their keys.
    void swapItems(int64_t a, int64_t b);
    // Drops every item, keeping the room for the next ones. The collection is empty before the first
    // item is destroyed.
    void Clear();
    // Makes room for `n` items in all.
    void reserve(qsizetype n);

    clsPreviewLinePtr& Item(const Position& which) { return entryOf(which)->value; }
    const clsPreviewLinePtr& Item(const Position& which) const { return entryOf(which)->value; }
    clsPreviewLinePtr& operator()(const Position& which) { return Item(which); }
    const clsPreviewLinePtr& operator()(const Position& which) const { return Item(which); }
    clsPreviewLinePtr& operator[](const Position& which) { return Item(which); }
    const clsPreviewLinePtr& operator[](const Position& which) const { return Item(which); }

    int32_t Count() const { return static_cast<int32_t>(m_items.size()); }
    bool isEmpty() const { return m_items.empty(); }

    clsPreviewLinePtr* find(const QString& key);
    const clsPreviewLinePtr* find(const QString& key) const;
    bool Exists(const QString& key) const { return lookup(key) != nullptr; }
    // The key an item was added with (empty when none); index is 1-based, out of range is error 9.
    const QString& keyAt(int64_t index) const { return entryOf(Position(index))->givenKey(); }

    // The records stored under the keys page "/" 0 up to page "/" last, in the order of that index,
    // as owning pointers: what probing each of those keys in turn would find.
    std::vector<clsPreviewLinePtr> pageRecords(int16_t page, int32_t last) const;

    // The page and index that a key of the form page "/" index names; false for any other key
    // (padded, signed index, a page beyond 16 bits).
    static bool parseKey(QStringView key, int16_t& page, int32_t& index);

    // Iteration in item order over positions 1..Count, re-reading Count at each step, as the runtime
    // collection's iteration does.
    template <bool Const>
    using basic_iterator = platform::runtime::CollectionIterator<Entry, clsPreviewLinePtr, Const>;
    using iterator = basic_iterator<false>;
    using const_iterator = basic_iterator<true>;

    iterator begin() { return iterator(&m_items, 0); }
    iterator end() { return iterator(); }
    const_iterator begin() const { return const_iterator(&m_items, 0); }
    const_iterator end() const { return const_iterator(); }

private:
    // A key as the table sees it: none, page and index, or the compared (case-folded) text.
    struct KeyForm {
        Entry::Kind kind = Entry::NoKey;
        int16_t page = 0;
        int32_t index = 0;
        QString folded;
    };
    static KeyForm formOf(QStringView key);

    clsPreviewLinePtr& addKeyed(clsPreviewLinePtr&& item, QStringView key, const Position& before,
                                const Position& after);
    Page* pageOf(int16_t page, bool create);
    Entry** pageSlot(int16_t page, int32_t index, bool create);
    Entry* lookup(QStringView key) const;
    Entry* lookupForm(const KeyForm& form) const;
    void unlinkKey(Entry* e);

    Entry* entryOf(const Position& which) const;
    qsizetype anchorOf(const Position& which) const;
    qsizetype placeOf(const Position& which) const;
    qsizetype insertionPoint(const Position& before, const Position& after) const;
    Entry* place(qsizetype at, clsPreviewLinePtr&& item);

    Entry* newEntry();
    void freeEntry(Entry* e);
    void addBlock(size_t n);
    void resetPages();

    struct Block {
        std::unique_ptr<Entry[]> entries;
        size_t size;
    };

    std::vector<Entry*> m_items;          // item order
    std::vector<Page> m_pages;            // pages 0, 1, 2, ...
    std::vector<Page> m_negativePages;    // pages -1, -2, ...
    QHash<QString, Entry*> m_textKeys;    // other keys, by their compared form
    std::vector<Block> m_blocks;          // the room the entries live in
    size_t m_capacity = 0;                // entries the blocks hold in all
    size_t m_nextBlock = 0;               // the first block not yet taken into use
    Entry* m_blockNext = nullptr;         // unused room of the current block
    Entry* m_blockEnd = nullptr;
    std::vector<Entry*> m_free;           // entries of removed items, used again first
};
