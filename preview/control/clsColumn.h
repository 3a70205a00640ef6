#pragma once
// One column of a report: its title, cell pattern, type, visibility, alignment, sort level and
// direction, width in characters and the horizontal section the layout puts it in. A plain record.
#include <QString>
#include <cstdint>

// Column types of the type library.
enum COLTYPE : int32_t {
    prString = 0,
    prNumeric = 1,
    prDate = 2,
};

// Horizontal alignments of the type library.
enum ALIGN : int32_t {
    prLeft = 0,
    prRight = 1,
    prCenter = 2,
};

struct clsColumn {
    int16_t nColumn = 0;       // 1-based column number, also its key in colColumns
    QString sHeader;           // title
    QString sFormat;           // pattern of numeric and date cells and of group results; "" none
    int32_t nColType = prString;
    bool bVisible = false;     // printed or hidden
    int32_t nAlign = prLeft;
    int16_t nSort = 0;         // 0 not a sort column, else its level 1, 2, ... (1 most significant)
    bool bAscending = false;
    int16_t nWidth = 0;        // width in characters; only ever grows
    int16_t nSection = 0;      // horizontal section 1.., 0 hidden; set by the layout
};
