#pragma once
// The recorded document: the runtime's ordered keyed collection of records, with an index of the
// records by page. A record is stored under its key page "/" index (unpadded decimals); the index
// lists, for each page, the records whose key has that form, so that one page's records are found in
// time proportional to their own number rather than to the document's.
//
// Everything else is the collection's own: order, keys, lookups and errors. Changing the document
// goes through the members below, which keep the index; the collection is not handed out as such.
#include "platform/runtime/Collection.h"
#include "preview/engine/clsPreviewLine.h"

#include <QString>
#include <QStringView>
#include <cstdint>
#include <unordered_map>
#include <vector>

class PreviewLineCollection : private platform::runtime::Collection<clsPreviewLinePtr> {
    using Base = platform::runtime::Collection<clsPreviewLinePtr>;

public:
    using Base::begin;
    using Base::const_iterator;
    using Base::Count;
    using Base::end;
    using Base::Exists;
    using Base::find;
    using Base::isEmpty;
    using Base::Item;
    using Base::iterator;
    using Base::keyAt;
    using Base::prefetch;
    using Base::operator();
    using Base::operator[];

    PreviewLineCollection() = default;

    clsPreviewLinePtr& Add(clsPreviewLinePtr item, const QString& key = {},
                           const platform::runtime::Position& before = {},
                           const platform::runtime::Position& after = {});
    clsPreviewLinePtr& Add(clsPreviewLinePtr item, QStringView key, const platform::runtime::Position& before = {},
                           const platform::runtime::Position& after = {});
    void Remove(const platform::runtime::Position& which);
    void swapItems(int64_t a, int64_t b);
    void Clear();
    void reserve(qsizetype n);

    // The records stored under the keys page "/" 0 up to page "/" last, in the order of that index,
    // as owning pointers: what probing each of those keys in turn would find.
    std::vector<clsPreviewLinePtr> pageRecords(int16_t page, int32_t last) const;

    // The page and index that a key of the form page "/" index names; false for any other key
    // (padded, signed index, a page beyond 16 bits).
    static bool parseKey(QStringView key, int16_t& page, int32_t& index);

private:
    struct Indexed {
        int32_t index;
        const clsPreviewLinePtr* item;
    };
    struct PageIndex {
        std::vector<Indexed> records;
        bool sorted = true;
    };
    void indexAdd(QStringView key, const clsPreviewLinePtr& item);
    void indexRemove(QStringView key, const clsPreviewLinePtr* item);

    mutable std::unordered_map<int16_t, PageIndex> m_pages;
    PageIndex* m_lastPage = nullptr; // the page added to last: records mostly come page by page
    int16_t m_lastPageNumber = 0;
};
