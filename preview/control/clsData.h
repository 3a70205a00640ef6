#pragma once
// One data row of a report: its arrival number, its field texts, its sort key and the plain texts of
// its sort columns. A plain record.
#include "platform/runtime/Collection.h"

#include <QString>
#include <cstdint>

struct clsData {
    int32_t nRow = 0;                                   // 1-based arrival number, also its key in colRows
    platform::runtime::Collection<QString> colData;     // field texts in field order, keyed "1", "2", ...
    QString sKey;                                       // sort key; "" until the keys are built
    platform::runtime::Collection<QString> colKey;      // unpadded texts of the sort columns, keyed by level
};
