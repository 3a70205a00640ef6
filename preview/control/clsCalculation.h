#pragma once
// One calculation request of a report and, as a copy, one finished group result. A plain record.
#include <QString>
#include <cstdint>

// Calculation types of the type library.
enum CALCULATIONTYPE : int32_t {
    prCount = 0,
    prSum = 1,
    prMin = 2,
    prMax = 3,
    prAvg = 4,
};

struct clsCalculation {
    int16_t nColumn = 0;              // column whose cells are calculated; the request's key
    int16_t nColumnSort = 0;          // group column: a change of its cell text ends a group
    int32_t nCalculationType = prCount;
    double dCalculation = 0;          // accumulator; in a result, the group's value
    QString sCalculation;             // in a result, the value as printed text
    int32_t nCount = 0;               // numeric cells taken into the group
    QString sOldKey;                  // group value being accumulated; "" no group begun
};
