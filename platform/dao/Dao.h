#pragma once
// Database and Recordset objects on SQLite, shaped like the runtime's data access objects: a
// Database opened from a file, read-only recordsets over an SQL text or a table name, their Fields
// collection and each Field's Name and Value. Failures are runtime errors with the data access
// numbers (3021 no current record, 3024 file not found, 3078 table or query not found, ...).
//
// The four objects are COM dispatch objects, so a Database travels as an object argument (a
// Variant) and can also be called late-bound by member name ("OpenRecordset", "Fields", "EOF",
// "MoveNext", "Item", "Value", ...). C++ code uses the members below directly.
//
// Opening never creates a file: a missing file is error 3024. The connection is read-only (this
// layer offers no way to write), so a query can never change the file. Values come back as
// Variants: NULL is Null; an integer is a Long when it fits in 32 bits, else a Double; a real is a
// Double; a text is a String; a blob is a String with one character (0-255) per byte.
//
// Recordset positions behave as the runtime's do: BOF before the first record, EOF after the last,
// both at once when there is no record; RecordCount is the number of records reached so far (the
// whole count after MoveLast), so it is above 0 as soon as the recordset has a record.
#include "platform/com/Dispatcher.h"
#include "platform/runtime/Variant.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform::dao {

// Data access error numbers raised by this layer.
enum DaoErrorNumber : int32_t {
    errDaoInvalidArgument = 3001,     // Invalid argument (an unknown recordset type)
    errDaoObjectNotFound = 3011,      // a table-type recordset on something that is no table
    errDaoNoCurrentRecord = 3021,     // No current record (moving past EOF/BOF, a Value at EOF/BOF)
    errDaoFileNotFound = 3024,        // Couldn't find file '...'
    errDaoReadOnly = 3027,            // the file is read-only (a query that would write)
    errDaoDiskError = 3043,           // Disk or network error (I/O failure)
    errDaoInvalidPath = 3044,         // '...' is not a valid path (the folder does not exist)
    errDaoFileInUse = 3045,           // the file is locked by another process
    errDaoCorrupt = 3049,             // Cannot open database '...' (damaged file)
    errDaoCannotOpen = 3051,          // cannot open the file (permission, not a regular file)
    errDaoCanceled = 3059,            // Operation canceled
    errDaoTooFewParameters = 3061,    // Too few parameters (an unknown column name, an unbound "?")
    errDaoSyntaxInExpression = 3075,  // Syntax error ... in query expression '...' (and other query errors)
    errDaoTableNotFound = 3078,       // cannot find the input table or query '...'
    errDaoAmbiguousField = 3079,      // the field '...' could refer to more than one table
    errDaoUndefinedFunction = 3085,   // Undefined function '...' in expression
    errDaoInvalidStatement = 3129,    // Invalid SQL statement (the text starts with no statement)
    errDaoSyntaxInFrom = 3131,        // Syntax error in FROM clause
    errDaoCharactersAfterEnd = 3142,  // Characters found after end of SQL statement (two statements)
    errDaoInvalidOperation = 3219,    // Invalid operation (a statement that returns no records)
    errDaoNotSupported = 3251,        // Operation is not supported for this type of object
    errDaoItemNotFound = 3265,        // Item not found in this collection (field index or name)
    errDaoUnrecognizedFormat = 3343,  // Unrecognized database format '...' (no SQLite file)
    errDaoObjectClosed = 3420,        // Object invalid or no longer set (used after Close)
};

// Recordset types (OpenRecordset's Type). All of them read only; table type needs a table's name,
// forward-only allows no move backwards.
enum RecordsetTypeEnum : int32_t {
    dbOpenTable = 1,
    dbOpenDynaset = 2,
    dbOpenSnapshot = 4,
    dbOpenForwardOnly = 8,
};

namespace detail {
struct Connection;
struct Cursor;
}

// Interface identities of the four objects (only this layer's classes implement them).
struct IDaoDatabase : com::IDispatch {
    static constexpr com::GUID IID = {0x6C1E4A10, 0x3B52, 0x4D7E, {0x9A, 0x41, 0x2F, 0x0D, 0x5E, 0x71, 0xC3, 0x01}};
    using Base = com::IDispatch;
};
struct IDaoRecordset : com::IDispatch {
    static constexpr com::GUID IID = {0x6C1E4A10, 0x3B52, 0x4D7E, {0x9A, 0x41, 0x2F, 0x0D, 0x5E, 0x71, 0xC3, 0x02}};
    using Base = com::IDispatch;
};
struct IDaoFields : com::IDispatch {
    static constexpr com::GUID IID = {0x6C1E4A10, 0x3B52, 0x4D7E, {0x9A, 0x41, 0x2F, 0x0D, 0x5E, 0x71, 0xC3, 0x03}};
    using Base = com::IDispatch;
};
struct IDaoField : com::IDispatch {
    static constexpr com::GUID IID = {0x6C1E4A10, 0x3B52, 0x4D7E, {0x9A, 0x41, 0x2F, 0x0D, 0x5E, 0x71, 0xC3, 0x04}};
    using Base = com::IDispatch;
};

class Recordset;

// One column of a recordset; reads the current record of its recordset.
class Field final : public com::DispatchObject<IDaoField> {
public:
    // The column's name as the query gives it ("a" for "t.a", the alias for "x AS a").
    QString Name() const;
    // The column's value in the current record (Null for NULL); 3021 at BOF/EOF, 3420 once closed.
    runtime::Variant Value() const;

    Field(std::shared_ptr<detail::Cursor> cursor, int16_t index);

private:
    std::shared_ptr<detail::Cursor> m_cursor;
    int16_t m_index;
};

// The columns of a recordset, in the query's order, numbered from 0.
class Fields final : public com::DispatchObject<IDaoFields> {
public:
    // Number of columns (also for a recordset without records); 3420 once closed.
    int16_t Count() const;
    // The column at a 0-based index; 3265 outside 0..Count-1.
    Field& Item(int32_t index) const;
    // The column of that name, compared without regard to case (the first of equal names); 3265 when none.
    Field& Item(const QString& name) const;
    Field& operator()(int32_t index) const { return Item(index); }
    Field& operator()(const QString& name) const { return Item(name); }

    explicit Fields(std::shared_ptr<detail::Cursor> cursor);

private:
    std::shared_ptr<detail::Cursor> m_cursor;
    std::vector<com::ComPtr<Field>> m_items;
};

// A read-only cursor over the records of one query. Every member raises 3420 after Close (or after
// its Database was closed).
class Recordset final : public com::DispatchObject<IDaoRecordset> {
public:
    // The columns; their values follow the current record.
    platform::dao::Fields& Fields() const;
    // True after the last record (and when there is none). Named EOF_ because EOF is a C macro.
    bool EOF_() const;
    // True before the first record (and when there is none).
    bool BOF() const;
    // Records reached so far: 0 for no record, at least 1 as soon as there is one, all after MoveLast.
    int32_t RecordCount() const;
    // To the first record; 3021 when there is none; 3251 on a forward-only recordset.
    void MoveFirst();
    // To the next record, or to EOF after the last; 3021 when already at EOF.
    void MoveNext();
    // To the previous record, or to BOF before the first; 3021 when already at BOF; 3251 forward-only.
    void MovePrevious();
    // To the last record (reads all); 3021 when there is none.
    void MoveLast();
    // The recordset type it was opened with (RecordsetTypeEnum).
    int32_t Type() const;
    // Ends the query and frees its cursor; a second Close raises 3420.
    void Close();

    Recordset(std::shared_ptr<detail::Cursor> cursor);
    ~Recordset() override;

private:
    std::shared_ptr<detail::Cursor> m_cursor;
    com::ComPtr<platform::dao::Fields> m_fields;
};

// An open database file.
class Database final : public com::DispatchObject<IDaoDatabase> {
public:
    // The file name as it was opened (absolute path).
    QString Name() const;
    // A recordset over `source`: the name of a table or view (without regard to case, brackets
    // allowed: "[Order Details]"), or one SQL statement that returns records, run as the caller wrote
    // it. `type` is a RecordsetTypeEnum (3001 for any other). Errors: 3078 unknown table, 3075/3131/
    // 3129 syntax, 3061 unknown column or "?" parameter, 3085 unknown function, 3142 a second
    // statement, 3219 a statement that returns no records (or would write), 3420 database closed.
    com::ComPtr<Recordset> OpenRecordset(const QString& source, int32_t type = dbOpenDynaset);
    // Always False: the connection is read-only.
    bool Updatable() const;
    // Closes the recordsets still open on it, then the file; a second Close raises 3420.
    void Close();

    // The Database behind an object argument: 91 for Nothing or no object, 13 for an object that is
    // not a Database of this layer.
    static com::ComPtr<Database> fromObject(const runtime::Variant& object);
    static com::ComPtr<Database> fromObject(com::IUnknown* object);

    explicit Database(std::shared_ptr<detail::Connection> connection);
    ~Database() override;

private:
    std::shared_ptr<detail::Connection> m_conn;
};

// Opens an existing SQLite file read-only (the workspace's OpenDatabase). Errors: 3024 the file does
// not exist (it is never created), 3044 its folder does not exist, 3051 not a readable regular file,
// 3343 not an SQLite database, 3045 locked by another process.
com::ComPtr<Database> OpenDatabase(const QString& name);

// The dispatch interfaces ("Database", "Recordset", "Fields", "Field") for type information.
const com::InterfaceDesc& databaseInterface();
const com::InterfaceDesc& recordsetInterface();
const com::InterfaceDesc& fieldsInterface();
const com::InterfaceDesc& fieldInterface();

} // namespace platform::dao
