/*
 * Exposes an SQLite file, opened read-only, through a scriptable object model of Database,
 * Recordset, Fields and Field, whose dispatchers map member ids to the C++ methods below.
 * OpenDatabase checks the path, opens the file, probes its schema and wraps a shared Connection in
 * a Database. OpenRecordset turns a table or view name, or an SQL text, into one prepared
 * statement held by a Cursor. The Recordset, its Fields and each Field share that Cursor, and
 * records are stepped lazily as the recordset moves. Engine failures are translated into
 * data-access error numbers and messages, and once a Database or Recordset is closed, later calls
 * raise "Object invalid".
 */
#include "platform/dao/Dao.h"

#include "platform/runtime/Errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

#include <limits>
#include <utility>

namespace platform::dao {

using com::ComPtr;
using com::DispatchArgs;
using runtime::Variant;

namespace {

// These strings are passed as the source of each raised error, naming the object the error is
// reported from.
const QString kSourceEngine = QStringLiteral("DAO.DBEngine");
const QString kSourceDatabase = QStringLiteral("DAO.Database");
const QString kSourceRecordset = QStringLiteral("DAO.Recordset");
const QString kSourceFields = QStringLiteral("DAO.Fields");
const QString kSourceField = QStringLiteral("DAO.Field");

// Declared noreturn so callers need nothing after it, which relies on runtime::raiseError not
// coming back.
[[noreturn]] void raise(int32_t number, const QString& description, const QString& source)
{
    runtime::raiseError(number, description, source);
}

// Error messages show names in single quotes: quoted("Orders") gives 'Orders'.
QString quoted(const QString& s) { return QLatin1Char('\'') + s + QLatin1Char('\''); }

QString fileNotFoundText(const QString& file) { return QStringLiteral("Couldn't find file %1.").arg(quoted(file)); }

QString tableNotFoundText(const QString& name)
{
    return QStringLiteral("The database engine cannot find the input table or query %1. Make sure it exists "
                          "and that its name is spelled correctly.")
        .arg(quoted(name));
}

[[noreturn]] void raiseClosed(const QString& source)
{
    raise(errDaoObjectClosed, QStringLiteral("Object invalid or no longer set."), source);
}

[[noreturn]] void raiseNoCurrentRecord(const QString& source)
{
    raise(errDaoNoCurrentRecord, QStringLiteral("No current record."), source);
}

[[noreturn]] void raiseNotSupported()
{
    raise(errDaoNotSupported, QStringLiteral("Operation is not supported for this type of object."),
          kSourceRecordset);
}

// A failure of the engine that is not about the query's text: the file, its locks, its I/O.
// Returns false for codes that are the query's own (SQLITE_ERROR and the rest).
bool raiseFileFailure(int code, const QString& file, const QString& source)
{
    // Masking with 0xff reduces an extended result code to its primary code, so SQLITE_IOERR_READ
    // (10 | 1<<8 = 266) lands on SQLITE_IOERR (10). Each listed case ends in a raise, so only
    // codes not listed reach the default and return false.
    switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        raise(errDaoFileInUse, QStringLiteral("Could not use %1; file already in use.").arg(quoted(file)), source);
    case SQLITE_NOMEM:
        runtime::raiseError(runtime::errOutOfMemory, {}, source);
    case SQLITE_READONLY:
        raise(errDaoReadOnly, QStringLiteral("Cannot update. Database or object is read-only."), source);
    case SQLITE_INTERRUPT:
        raise(errDaoCanceled, QStringLiteral("Operation canceled by user."), source);
    case SQLITE_IOERR:
    case SQLITE_FULL:
    case SQLITE_PROTOCOL:
        raise(errDaoDiskError, QStringLiteral("Disk or network error."), source);
    case SQLITE_CORRUPT:
        raise(errDaoCorrupt,
              QStringLiteral("Cannot open database %1. It may not be a database that your application recognizes, "
                             "or the file may be corrupt.")
                  .arg(quoted(file)),
              source);
    case SQLITE_NOTADB:
        raise(errDaoUnrecognizedFormat, QStringLiteral("Unrecognized database format %1.").arg(quoted(file)), source);
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        raise(errDaoCannotOpen,
              QStringLiteral("The database engine cannot open the file %1. It is already opened exclusively by "
                             "another user, or you need permission to view its data.")
                  .arg(quoted(file)),
              source);
    default:
        return false;
    }
}

// A statement keyword (the first word of an SQL text) or a clause keyword, upper-case.
bool isWordChar(char c)
{
    // Accepts ASCII letters, digits, underscore and dollar, plus every byte of 0x80 and above, so
    // a multi-byte UTF-8 identifier is scanned as one word.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '$'
        || (static_cast<unsigned char>(c) >= 0x80);
}

// The clause (SELECT, FROM, WHERE, ...) that byte `end` of the SQL text lies in, at its own level of
// parentheses; quotes, brackets and comments are skipped.
QByteArray clauseAt(const QByteArray& sql, qsizetype end)
{
    // Only these words change the current clause; JOIN, ON and the like do not, so a position
    // inside "FROM a JOIN b ON ..." still reports FROM.
    static const QList<QByteArray> clauses = {"SELECT", "FROM",   "WHERE",     "GROUP",  "HAVING", "ORDER",
                                              "LIMIT",  "UNION",  "EXCEPT",    "INTERSECT", "VALUES", "WINDOW"};
    // One slot per level of parentheses; the bottom slot is the top level and starts empty, so a
    // position before any keyword yields an empty clause.
    std::vector<QByteArray> stack(1);
    qsizetype i = 0;
    // An offset past the text is clamped, so the whole text is scanned.
    end = std::min(end, sql.size());
    while (i < end) {
        const char c = sql.at(i);
        // A quoted or bracketed run is skipped to its closing character; a doubled quote such as
        // 'it''s' just closes and reopens a run. An unclosed run leaves i past end, which ends the
        // loop.
        if (c == '\'' || c == '"' || c == '`' || c == '[') {
            const char close = c == '[' ? ']' : c;
            ++i;
            while (i < end && sql.at(i) != close)
                ++i;
            ++i;
        } else if (c == '-' && i + 1 < end && sql.at(i + 1) == '-') {
            while (i < end && sql.at(i) != '\n')
                ++i;
        } else if (c == '/' && i + 1 < end && sql.at(i + 1) == '*') {
            i += 2;
            while (i + 1 < end && !(sql.at(i) == '*' && sql.at(i + 1) == '/'))
                ++i;
            i += 2;
        } else if (c == '(') {
            // A parenthesis opens a level with no clause yet, so a subquery's own SELECT or FROM
            // does not replace the outer clause; the matching ")" returns to the outer one. A
            // stray ")" never pops the bottom slot.
            stack.emplace_back();
            ++i;
        } else if (c == ')') {
            if (stack.size() > 1)
                stack.pop_back();
            ++i;
        } else if (isWordChar(c)) {
            const qsizetype from = i;
            while (i < end && isWordChar(sql.at(i)))
                ++i;
            // Whole words are compared upper-cased, so "from" matches FROM while "FROMAGE" matches
            // nothing.
            const QByteArray word = sql.mid(from, i - from).toUpper();
            if (clauses.contains(word))
                stack.back() = word;
        } else {
            ++i;
        }
    }
    // Example: for "SELECT * FROM t WHERE x =" with end at its length, the words set SELECT, FROM,
    // then WHERE at the top level, so WHERE is returned; for "SELECT * FROM (SELECT a" the inner
    // level's SELECT is returned.
    return stack.back();
}

// Whether the source is one bare name ("Customers", "[Order Details]") rather than a statement.
bool looksLikeName(const QString& source, QString* name)
{
    // The bracketed form must close only at its last character: "[Order Details]" gives "Order
    // Details", while "[a] JOIN [b]" fails the indexOf test and "[]" fails the size test.
    const QString s = source.trimmed();
    if (s.size() > 2 && s.startsWith(QLatin1Char('[')) && s.endsWith(QLatin1Char(']'))
        && s.indexOf(QLatin1Char(']')) == s.size() - 1) {
        *name = s.mid(1, s.size() - 2);
        return true;
    }
    // Outside brackets, any blank, parenthesis, semicolon or comma makes the text a statement, so
    // "SELECT *" is not a name.
    for (QChar c : s)
        if (c.isSpace() || c == QLatin1Char('(') || c == QLatin1Char(';') || c == QLatin1Char(','))
            return false;
    if (s.isEmpty())
        return false;
    const QByteArray utf8 = s.toUtf8();
    // sqlite3_keyword_check is nonzero when the text is an SQLite keyword, so a lone keyword is
    // treated as a statement rather than a table name.
    if (sqlite3_keyword_check(utf8.constData(), int(utf8.size())))
        return false;
    *name = s;
    return true;
}

} // namespace

namespace detail {

// An open file. Closed when the Database closes it or when the last object using it goes.
struct Connection {
    sqlite3* db = nullptr;
    QString name;
    // Weak references let Database::Close reach every recordset still alive without keeping any of
    // them alive.
    std::vector<std::weak_ptr<Cursor>> cursors;

    // The Database and every Cursor each hold a shared_ptr, so the file stays open until Close or
    // until the last of them is gone.
    ~Connection() { close(); }
    bool closed() const { return db == nullptr; }
    void close()
    {
        // sqlite3_close_v2 defers the real close while statements are still unfinalized, which is
        // why Database::Close finalizes its cursors first.
        if (db)
            sqlite3_close_v2(db);
        db = nullptr;
    }
};

// The statement of one recordset and the records it has read. A scrollable recordset keeps every
// record read so far; a forward-only one keeps only the current record.
struct Cursor {
    // Holding the connection keeps the file open for a recordset that outlives its Database
    // object.
    std::shared_ptr<Connection> conn;
    sqlite3_stmt* stmt = nullptr;
    int32_t type = dbOpenDynaset;
    QString source;
    std::vector<QString> names;
    // rows[k] is result record base + k; a forward-only cursor keeps at most one entry and base
    // counts the records dropped before it.
    std::vector<std::vector<Variant>> rows;
    qint64 base = 0;      // result index of rows[0]
    qint64 pos = -1;      // current record; -1 is BOF; fetched() (when done) is EOF
    qint64 reached = 0;   // records reached so far (RecordCount)
    bool done = false;    // the statement has no further record
    bool closed = false;

    ~Cursor() { close(); }

    // Can run more than once (Recordset::Close, then the destructors): a finalized statement is
    // nulled. Column names are kept, but every accessor checks closed first.
    void close()
    {
        if (stmt)
            sqlite3_finalize(stmt);
        stmt = nullptr;
        closed = true;
        rows.clear();
        rows.shrink_to_fit();
    }

    void checkOpen(const QString& source) const
    {
        if (closed)
            raiseClosed(source);
    }

    // One past the last record read: with base 4 and one row kept, fetched() is 5.
    qint64 fetched() const { return base + qint64(rows.size()); }
    // Emptiness is only known once the statement is done; OpenRecordset steps to the first record,
    // so an empty result is known from the start.
    bool empty() const { return done && fetched() == 0; }
    bool atBOF() const { return pos < 0 || empty(); }
    // Before the statement is done, moveTo keeps pos below fetched(), so EOF needs done. Example
    // with 3 records: MoveNext from pos 2 calls moveTo(3), fetch hits the end, pos becomes 3 ==
    // fetched(), and EOF is true.
    bool atEOF() const { return (done && pos >= fetched()) || empty(); }
    bool forwardOnly() const { return type == dbOpenForwardOnly; }

    // Reads the next record of the statement; false at its end.
    bool fetch()
    {
        if (done)
            return false;
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_DONE) {
            done = true;
            return false;
        }
        // Any result other than a row or the end is an error, raised with the connection's
        // message.
        if (rc != SQLITE_ROW)
            raiseStepError(rc);
        const int n = sqlite3_column_count(stmt);
        std::vector<Variant> row;
        row.reserve(size_t(n));
        for (int i = 0; i < n; ++i)
            row.push_back(columnValue(i));
        // Forward-only: the previous row is dropped and base advanced so rows[0] stays at result
        // index base; after records 0 and 1 are read, rows holds only record 1 and base is 1.
        if (forwardOnly() && !rows.empty()) {
            rows.clear();
            ++base;
        }
        rows.push_back(std::move(row));
        return true;
    }

    Variant columnValue(int i) const
    {
        switch (sqlite3_column_type(stmt, i)) {
        case SQLITE_INTEGER: {
            const sqlite3_int64 v = sqlite3_column_int64(stmt, i);
            // Integers in the 32-bit range become 32-bit values; larger ones become doubles, so
            // 3000000000 reads as 3e9 and values beyond 2^53 lose precision.
            if (v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max())
                return Variant(int32_t(v));
            return Variant(double(v));
        }
        case SQLITE_FLOAT:
            return Variant(sqlite3_column_double(stmt, i));
        case SQLITE_TEXT: {
            // Text is read as UTF-16, and bytes16 is taken after text16 so it counts that form;
            // half the byte count is the QChar count. A null pointer gives an empty string.
            const auto* text = static_cast<const QChar*>(sqlite3_column_text16(stmt, i));
            const int bytes = sqlite3_column_bytes16(stmt, i);
            if (!text)
                return Variant(QString());
            return Variant(QString(text, bytes / 2));
        }
        case SQLITE_BLOB: {
            // Each blob byte becomes one character from 0 to 255 through Latin-1, so the bytes are
            // kept one for one.
            const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt, i));
            const int bytes = sqlite3_column_bytes(stmt, i);
            return Variant(QString::fromLatin1(data, bytes));
        }
        default:
            // SQLITE_NULL, or any other type, reads as Null.
            return Variant::null();
        }
    }

    [[noreturn]] void raiseStepError(int rc)
    {
        // The message is captured first; file and lock failures raise with their own text, and
        // anything else is reported as an expression error quoting the recordset's source text.
        const QString message = QString::fromUtf8(sqlite3_errmsg(conn->db));
        raiseFileFailure(rc, conn->name, kSourceRecordset);
        raise(errDaoSyntaxInExpression, QStringLiteral("%1 in query expression %2.").arg(message, quoted(source)),
              kSourceRecordset);
    }

    // Moves to record `target` (fetching up to it); at or past the end of the records, to EOF.
    void moveTo(qint64 target)
    {
        // Steps until the target record is read or the statement ends; for forward-only cursors
        // fetched() still grows by one per step, so the loop stops at the same place.
        while (fetched() <= target && fetch()) {
        }
        // Clamping to fetched() puts pos at EOF when the target lies past the end: target 10 with
        // 4 records gives pos 4.
        pos = std::min(target, fetched());
        // Keeps the highest count of records passed: pos 2 makes reached 3, and at EOF pos equals
        // fetched(), so reached is the total read.
        reached = std::max(reached, std::min(pos + 1, fetched()));
    }

    const Variant& value(int16_t index) const
    {
        checkOpen(kSourceField);
        if (atBOF() || atEOF())
            raiseNoCurrentRecord(kSourceField);
        // pos - base indexes the kept rows; for a forward-only cursor pos equals base, so it is
        // always entry 0.
        return rows.at(size_t(pos - base)).at(size_t(index));
    }
};

} // namespace detail

using detail::Connection;
using detail::Cursor;

// ---- Interfaces ----------------------------------------------------------------------------------

namespace {

// Ids repeat across interfaces because each object has its own dispatcher; Item and Value take 0,
// the COM id of a default member.
enum : com::DISPID {
    idDbName = 1, idDbOpenRecordset, idDbUpdatable, idDbClose,
    idRsFields = 1, idRsEOF, idRsBOF, idRsRecordCount, idRsMoveFirst, idRsMoveNext, idRsMovePrevious, idRsMoveLast,
    idRsType, idRsClose,
    idFieldsItem = 0, idFieldsCount = 1,
    idFieldValue = 0, idFieldName = 1,
};

com::InterfaceDesc makeDesc(QString name, const com::GUID& iid, std::vector<com::MemberDesc> members)
{
    com::InterfaceDesc d;
    d.name = std::move(name);
    d.iid = iid;
    d.members = std::move(members);
    return d;
}

} // namespace

// Built once on first call and shared by every Database.
const com::InterfaceDesc& databaseInterface()
{
    using namespace com;
    static const InterfaceDesc desc = makeDesc(
        QStringLiteral("Database"), IDaoDatabase::IID,
        {property(QStringLiteral("Name"), idDbName, AutoType::Bstr, AccessGet),
         // Options and LockEdit are taken for the callers that pass them; every recordset is read-only.
         method(QStringLiteral("OpenRecordset"), idDbOpenRecordset,
                {param(QStringLiteral("Name"), AutoType::Bstr), optionalParam(QStringLiteral("Type"), AutoType::Variant),
                 optionalParam(QStringLiteral("Options"), AutoType::Variant),
                 optionalParam(QStringLiteral("LockEdit"), AutoType::Variant)},
                TypeRef::object(QStringLiteral("Recordset"))),
         property(QStringLiteral("Updatable"), idDbUpdatable, AutoType::Bool, AccessGet),
         method(QStringLiteral("Close"), idDbClose)});
    return desc;
}

const com::InterfaceDesc& recordsetInterface()
{
    using namespace com;
    static const InterfaceDesc desc = makeDesc(
        QStringLiteral("Recordset"), IDaoRecordset::IID,
        {property(QStringLiteral("Fields"), idRsFields, TypeRef::object(QStringLiteral("Fields")), AccessGet),
         property(QStringLiteral("EOF"), idRsEOF, AutoType::Bool, AccessGet),
         property(QStringLiteral("BOF"), idRsBOF, AutoType::Bool, AccessGet),
         property(QStringLiteral("RecordCount"), idRsRecordCount, AutoType::I4, AccessGet),
         method(QStringLiteral("MoveFirst"), idRsMoveFirst), method(QStringLiteral("MoveNext"), idRsMoveNext),
         method(QStringLiteral("MovePrevious"), idRsMovePrevious), method(QStringLiteral("MoveLast"), idRsMoveLast),
         property(QStringLiteral("Type"), idRsType, AutoType::I2, AccessGet),
         method(QStringLiteral("Close"), idRsClose)});
    return desc;
}

const com::InterfaceDesc& fieldsInterface()
{
    using namespace com;
    static const InterfaceDesc desc = makeDesc(
        QStringLiteral("Fields"), IDaoFields::IID,
        {property(QStringLiteral("Item"), idFieldsItem, TypeRef::object(QStringLiteral("Field")), AccessGet,
                  DefaultMember, {param(QStringLiteral("Index"), AutoType::Variant)}),
         property(QStringLiteral("Count"), idFieldsCount, AutoType::I2, AccessGet)});
    return desc;
}

const com::InterfaceDesc& fieldInterface()
{
    using namespace com;
    static const InterfaceDesc desc = makeDesc(
        QStringLiteral("Field"), IDaoField::IID,
        {property(QStringLiteral("Value"), idFieldValue, AutoType::Variant, AccessGet, DefaultMember),
         property(QStringLiteral("Name"), idFieldName, AutoType::Bstr, AccessGet)});
    return desc;
}

// ---- Field ---------------------------------------------------------------------------------------

Field::Field(std::shared_ptr<Cursor> cursor, int16_t index)
    : DispatchObject(fieldInterface(), nullptr, QStringLiteral("Field"), kSourceField),
      m_cursor(std::move(cursor)), m_index(index)
{
    // Value and Name raise through the cursor, so a Field held after its recordset closes reports
    // the object as closed.
    dispatcher().onGet(idFieldValue, [this](DispatchArgs&) { return Value(); });
    dispatcher().onGet(idFieldName, [this](DispatchArgs&) { return Variant(Name()); });
}

QString Field::Name() const
{
    m_cursor->checkOpen(kSourceField);
    return m_cursor->names.at(size_t(m_index));
}

// Raises "No current record" at BOF or EOF.
Variant Field::Value() const { return m_cursor->value(m_index); }

// ---- Fields --------------------------------------------------------------------------------------

Fields::Fields(std::shared_ptr<Cursor> cursor)
    : DispatchObject(fieldsInterface(), nullptr, QStringLiteral("Fields"), kSourceFields), m_cursor(std::move(cursor))
{
    // One Field per column is made up front, all sharing the cursor, so every Item call for a
    // column returns the same object.
    for (size_t i = 0; i < m_cursor->names.size(); ++i)
        m_items.push_back(com::makeObject<Field>(m_cursor, int16_t(i)));
    dispatcher().onGet(idFieldsCount, [this](DispatchArgs&) { return Variant(Count()); });
    dispatcher().onGet(idFieldsItem, [this](DispatchArgs& a) {
        const Variant& index = a[0];
        // A string index looks a field up by name; anything else is converted to a zero-based
        // position.
        Field& f = index.isString() ? Item(index.stringRef()) : Item(index.toLong());
        return Variant(ComPtr<Field>(&f));
    });
}

int16_t Fields::Count() const
{
    m_cursor->checkOpen(kSourceFields);
    // The column count, fixed when the recordset opened.
    return int16_t(m_items.size());
}

Field& Fields::Item(int32_t index) const
{
    m_cursor->checkOpen(kSourceFields);
    // Zero-based: 0 is the first column, and Count() itself is already out of range.
    if (index < 0 || size_t(index) >= m_items.size())
        raise(errDaoItemNotFound, QStringLiteral("Item not found in this collection."), kSourceFields);
    return *m_items[size_t(index)];
}

Field& Fields::Item(const QString& name) const
{
    m_cursor->checkOpen(kSourceFields);
    // Case-insensitive; with duplicate column names, as in "SELECT a, a", the first match wins.
    for (size_t i = 0; i < m_cursor->names.size(); ++i)
        if (m_cursor->names[i].compare(name, Qt::CaseInsensitive) == 0)
            return *m_items[i];
    raise(errDaoItemNotFound, QStringLiteral("Item not found in this collection."), kSourceFields);
}

// ---- Recordset -----------------------------------------------------------------------------------

Recordset::Recordset(std::shared_ptr<Cursor> cursor)
    : DispatchObject(recordsetInterface(), nullptr, QStringLiteral("Recordset"), kSourceRecordset),
      m_cursor(std::move(cursor)), m_fields(com::makeObject<platform::dao::Fields>(m_cursor))
{
    auto& d = dispatcher();
    d.onGet(idRsFields, [this](DispatchArgs&) { return Variant(ComPtr<platform::dao::Fields>(&Fields())); });
    d.onGet(idRsEOF, [this](DispatchArgs&) { return Variant(EOF_()); });
    d.onGet(idRsBOF, [this](DispatchArgs&) { return Variant(BOF()); });
    d.onGet(idRsRecordCount, [this](DispatchArgs&) { return Variant(RecordCount()); });
    d.onMethod(idRsMoveFirst, [this](DispatchArgs&) { MoveFirst(); return Variant(); });
    d.onMethod(idRsMoveNext, [this](DispatchArgs&) { MoveNext(); return Variant(); });
    d.onMethod(idRsMovePrevious, [this](DispatchArgs&) { MovePrevious(); return Variant(); });
    d.onMethod(idRsMoveLast, [this](DispatchArgs&) { MoveLast(); return Variant(); });
    d.onGet(idRsType, [this](DispatchArgs&) { return Variant(int16_t(Type())); });
    d.onMethod(idRsClose, [this](DispatchArgs&) { Close(); return Variant(); });
}

// Finalizes the statement when the Recordset goes, even if Field objects still share the cursor;
// they then raise closed.
Recordset::~Recordset() { m_cursor->close(); }

platform::dao::Fields& Recordset::Fields() const
{
    m_cursor->checkOpen(kSourceRecordset);
    return *m_fields;
}

bool Recordset::EOF_() const
{
    m_cursor->checkOpen(kSourceRecordset);
    return m_cursor->atEOF();
}

bool Recordset::BOF() const
{
    m_cursor->checkOpen(kSourceRecordset);
    return m_cursor->atBOF();
}

int32_t Recordset::RecordCount() const
{
    m_cursor->checkOpen(kSourceRecordset);
    // Counts records reached so far, not the result's size: right after opening a non-empty result
    // it is 1, and only after MoveLast the total. Capped at the 32-bit maximum.
    return int32_t(std::min<qint64>(m_cursor->reached, std::numeric_limits<int32_t>::max()));
}

void Recordset::MoveFirst()
{
    Cursor& c = *m_cursor;
    c.checkOpen(kSourceRecordset);
    // A forward-only cursor cannot go back to the start.
    if (c.forwardOnly())
        raiseNotSupported();
    if (c.empty())
        raiseNoCurrentRecord(kSourceRecordset);
    // A scrollable cursor reuses the rows it kept, so no statement is re-run.
    c.moveTo(0);
}

void Recordset::MoveNext()
{
    Cursor& c = *m_cursor;
    c.checkOpen(kSourceRecordset);
    // From BOF (pos -1) this reaches record 0; at EOF there is nothing to move past.
    if (c.atEOF())
        raiseNoCurrentRecord(kSourceRecordset);
    c.moveTo(c.pos + 1);
}

void Recordset::MovePrevious()
{
    Cursor& c = *m_cursor;
    c.checkOpen(kSourceRecordset);
    if (c.forwardOnly())
        raiseNotSupported();
    // From the first record pos becomes -1, which is BOF; from EOF (pos == fetched()) it lands on
    // the last record.
    if (c.atBOF())
        raiseNoCurrentRecord(kSourceRecordset);
    c.pos -= 1;
}

void Recordset::MoveLast()
{
    Cursor& c = *m_cursor;
    c.checkOpen(kSourceRecordset);
    if (c.empty())
        raiseNoCurrentRecord(kSourceRecordset);
    // Reads every remaining record; a forward-only cursor keeps only the last of them.
    c.moveTo(std::numeric_limits<qint64>::max() - 1);
    // moveTo stops at EOF, one past the last record read.
    c.pos = c.fetched() - 1;
    // Every record has now been read, so RecordCount becomes the full count.
    c.reached = c.fetched();
}

int32_t Recordset::Type() const
{
    m_cursor->checkOpen(kSourceRecordset);
    return m_cursor->type;
}

void Recordset::Close()
{
    m_cursor->checkOpen(kSourceRecordset);
    // Closing an already closed recordset raises closed rather than doing nothing.
    m_cursor->close();
}

// ---- Database ------------------------------------------------------------------------------------

namespace {

// Finalizes a statement when the scope ends, unless it was handed on.
struct StatementGuard {
    sqlite3_stmt* stmt = nullptr;
    ~StatementGuard()
    {
        if (stmt)
            sqlite3_finalize(stmt);
    }
    // Hands the statement to the caller; the guard then finalizes nothing.
    sqlite3_stmt* release() { return std::exchange(stmt, nullptr); }
};

// The name of the table or view called `name` (without regard to case) as the file's schema spells
// it; empty when there is none. The name travels as a bound parameter.
QString schemaTableName(const Connection& conn, const QString& name)
{
    StatementGuard g;
    // The ?1 parameter carries the name and COLLATE NOCASE matches it without regard to case, so
    // "customers" finds a table stored as "Customers" and returns that spelling.
    static const char kLookup[] =
        "SELECT name FROM sqlite_master WHERE type IN ('table', 'view') AND name = ?1 COLLATE NOCASE LIMIT 1";
    int rc = sqlite3_prepare_v2(conn.db, kLookup, -1, &g.stmt, nullptr);
    if (rc == SQLITE_OK) {
        const QByteArray utf8 = name.toUtf8();
        sqlite3_bind_text(g.stmt, 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        rc = sqlite3_step(g.stmt);
        if (rc == SQLITE_ROW)
            return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(g.stmt, 0)));
        if (rc == SQLITE_DONE)
            return {};
    }
    // A failed prepare or step: file and lock failures raise their own errors, and any other is
    // reported as a corrupt file with the engine's message.
    raiseFileFailure(sqlite3_errcode(conn.db), conn.name, kSourceDatabase);
    raise(errDaoCorrupt, QString::fromUtf8(sqlite3_errmsg(conn.db)), kSourceDatabase);
}

// The statement that reads a whole table. The only name that enters it is the schema's own, taken
// from the file, with its quotes doubled: nothing of the caller's text is pasted into SQL.
QByteArray wholeTableStatement(const QString& schemaName)
{
    QString ident = schemaName;
    // Doubling a double quote is SQL's escape inside a quoted identifier: a table named my"t
    // becomes "my""t".
    ident.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QByteArrayLiteral("SELECT * FROM \"") + ident.toUtf8() + '"';
}

// Raises the data access error for a statement that did not prepare.
[[noreturn]] void raisePrepareError(const Connection& conn, const QString& source, const QByteArray& sql)
{
    // Code, message and offset are read before anything else runs on the connection; the offset is
    // a byte position in sql, or -1 when the engine gives none.
    const int code = sqlite3_errcode(conn.db);
    const QString message = QString::fromUtf8(sqlite3_errmsg(conn.db));
    const int offset = sqlite3_error_offset(conn.db);
    raiseFileFailure(code, conn.name, kSourceDatabase);

    // When the message begins with prefix, the rest receives what follows it: "no such table:
    // main.Orders" yields "main.Orders", shortened below to "Orders".
    auto after = [&](QLatin1String prefix, QString* rest) {
        if (!message.startsWith(prefix))
            return false;
        *rest = message.mid(prefix.size());
        return true;
    };
    QString name;
    if (after(QLatin1String("no such table: "), &name)) {
        if (name.startsWith(QLatin1String("main.")))
            name = name.mid(5);
        raise(errDaoTableNotFound, tableNotFoundText(name), kSourceDatabase);
    }
    // An unknown column name is reported as a missing parameter, always with the count 1.
    if (after(QLatin1String("no such column: "), &name))
        raise(errDaoTooFewParameters, QStringLiteral("Too few parameters. Expected 1."), kSourceDatabase);
    if (after(QLatin1String("ambiguous column name: "), &name))
        raise(errDaoAmbiguousField,
              QStringLiteral("The specified field %1 could refer to more than one table listed in the FROM clause "
                             "of your SQL statement.")
                  .arg(quoted(name)),
              kSourceDatabase);
    if (after(QLatin1String("no such function: "), &name))
        raise(errDaoUndefinedFunction, QStringLiteral("Undefined function %1 in expression.").arg(quoted(name)),
              kSourceDatabase);

    // Syntax errors are sorted in order: a bare name, then an error at the first word, then one
    // inside FROM, else a general expression error.
    const bool syntax = message.endsWith(QLatin1String("syntax error")) || message == QLatin1String("incomplete input")
        || message.startsWith(QLatin1String("unrecognized token"));
    if (syntax) {
        // A source that found no table and failed to parse as SQL but reads as one name, such as
        // "Order-Details", is reported as a missing table.
        if (looksLikeName(source, &name))
            raise(errDaoTableNotFound, tableNotFoundText(name), kSourceDatabase);
        qsizetype first = 0;
        // Leading blanks are skipped so an offset on the first word means the statement keyword
        // itself is wrong: in "  SELEC * FROM t" both are 2.
        while (first < sql.size() && QChar::isSpace(uchar(sql.at(first))))
            ++first;
        if (offset >= 0 && offset == first)
            raise(errDaoInvalidStatement,
                  QStringLiteral("Invalid SQL statement; expected 'DELETE', 'INSERT', 'PROCEDURE', 'SELECT', or "
                                 "'UPDATE'."),
                  kSourceDatabase);
        // With no offset, the clause at the end of the text is used.
        if (clauseAt(sql, offset >= 0 ? offset : sql.size()) == "FROM")
            raise(errDaoSyntaxInFrom, QStringLiteral("Syntax error in FROM clause."), kSourceDatabase);
        QString detail = message;
        // A message like "near "x": syntax error" keeps only "near "x""; other messages stay
        // whole.
        if (detail.endsWith(QLatin1String(": syntax error")))
            detail.chop(int(qstrlen(": syntax error")));
        raise(errDaoSyntaxInExpression,
              QStringLiteral("Syntax error (%1) in query expression %2.").arg(detail, quoted(source)),
              kSourceDatabase);
    }
    raise(errDaoSyntaxInExpression, QStringLiteral("%1 in query expression %2.").arg(message, quoted(source)),
          kSourceDatabase);
}

// Whether the text after the first statement holds another statement (or anything that is not
// blank, a semicolon or a comment).
bool hasSecondStatement(sqlite3* db, const char* tail)
{
    // Prepares each following statement in turn: blanks, semicolons and comments prepare to no
    // statement and advance rest, any real statement or failed prepare counts as a second one, and
    // rest == tail ends the loop when nothing was consumed.
    while (tail && *tail) {
        sqlite3_stmt* next = nullptr;
        const char* rest = nullptr;
        const int rc = sqlite3_prepare_v2(db, tail, -1, &next, &rest);
        if (next)
            sqlite3_finalize(next);
        if (rc != SQLITE_OK || next)
            return true;
        if (rest == tail)
            break;
        tail = rest;
    }
    return false;
}

} // namespace

Database::Database(std::shared_ptr<Connection> connection)
    : DispatchObject(databaseInterface(), nullptr, QStringLiteral("Database"), kSourceDatabase),
      m_conn(std::move(connection))
{
    auto& d = dispatcher();
    d.onGet(idDbName, [this](DispatchArgs&) { return Variant(Name()); });
    d.onMethod(idDbOpenRecordset, [this](DispatchArgs& a) {
        // Type defaults to dbOpenDynaset when omitted; arguments 2 and 3 are never read.
        const int32_t type = a.isMissing(1) ? int32_t(dbOpenDynaset) : a[1].toLong();
        return Variant(OpenRecordset(a.bstr(0), type));
    });
    d.onGet(idDbUpdatable, [this](DispatchArgs&) { return Variant(Updatable()); });
    d.onMethod(idDbClose, [this](DispatchArgs&) { Close(); return Variant(); });
}

Database::~Database() = default;

QString Database::Name() const
{
    if (m_conn->closed())
        raiseClosed(kSourceDatabase);
    return m_conn->name;
}

bool Database::Updatable() const
{
    if (m_conn->closed())
        raiseClosed(kSourceDatabase);
    // An open database always reports false.
    return false;
}

ComPtr<Recordset> Database::OpenRecordset(const QString& source, int32_t type)
{
    Connection& conn = *m_conn;
    if (conn.closed())
        raiseClosed(kSourceDatabase);
    // dbOpenTable is accepted only when the source names a table or view, as checked below.
    if (type != dbOpenTable && type != dbOpenDynaset && type != dbOpenSnapshot && type != dbOpenForwardOnly)
        raise(errDaoInvalidArgument, QStringLiteral("Invalid argument."), kSourceDatabase);

    // A table's or view's name reads the whole of it; anything else is an SQL statement.
    QByteArray sql;
    QString name;
    // A text that is not one bare name is still tried as a whole table name; a statement text
    // simply finds no table and falls through to be run as SQL.
    if (!looksLikeName(source, &name))
        name = source.trimmed();   // a table name may hold blanks: "Order Details"
    if (!name.isEmpty()) {
        const QString table = schemaTableName(conn, name);
        if (!table.isEmpty())
            sql = wholeTableStatement(table);
    }
    // With no table found, dbOpenTable fails; the other types run the source as SQL.
    if (sql.isEmpty()) {
        if (type == dbOpenTable)
            raise(errDaoObjectNotFound,
                  QStringLiteral("The database engine could not find the object %1. Make sure the object exists "
                                 "and that you spell its name and the path name correctly.")
                      .arg(quoted(source)),
                  kSourceDatabase);
        sql = source.toUtf8();
    }

    StatementGuard g;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(conn.db, sql.constData(), int(sql.size()), &g.stmt, &tail) != SQLITE_OK)
        raisePrepareError(conn, source, sql);
    // A successful prepare with no statement means the text held only blanks or comments.
    if (!g.stmt)   // blank text or only a comment
        raise(errDaoTableNotFound, tableNotFoundText(source), kSourceDatabase);
    // Only one statement may be given; what follows it must be blanks, semicolons or comments.
    if (hasSecondStatement(conn.db, tail))
        raise(errDaoCharactersAfterEnd, QStringLiteral("Characters found after end of SQL statement."),
              kSourceDatabase);
    // Parameters can't be supplied here, so any count as missing: "SELECT * FROM t WHERE id = ?"
    // raises "Expected 1."
    if (const int params = sqlite3_bind_parameter_count(g.stmt); params > 0)
        raise(errDaoTooFewParameters, QStringLiteral("Too few parameters. Expected %1.").arg(params),
              kSourceDatabase);
    const int columns = sqlite3_column_count(g.stmt);
    // Rejects statements that return no columns, such as CREATE TABLE, and those that write, such
    // as INSERT ... RETURNING, which has columns but is not read-only.
    if (columns == 0 || !sqlite3_stmt_readonly(g.stmt))
        raise(errDaoInvalidOperation, QStringLiteral("Invalid operation."), kSourceDatabase);

    // The statement moves from the guard into the cursor only after every check has passed; any
    // earlier raise leaves the guard to finalize it.
    auto cursor = std::make_shared<Cursor>();
    cursor->conn = m_conn;
    cursor->stmt = g.release();
    cursor->type = type;
    cursor->source = source;
    for (int i = 0; i < columns; ++i)
        cursor->names.push_back(QString::fromUtf8(sqlite3_column_name(cursor->stmt, i)));
    // The first record becomes current (none: BOF and EOF at once).
    cursor->moveTo(0);

    // Expired entries are pruned on each open so the list does not grow with recordsets already
    // gone.
    std::erase_if(conn.cursors, [](const std::weak_ptr<Cursor>& c) { return c.expired(); });
    conn.cursors.push_back(cursor);
    return com::makeObject<Recordset>(std::move(cursor));
}

void Database::Close()
{
    if (m_conn->closed())
        raiseClosed(kSourceDatabase);
    // Finalizes the statement of every recordset still alive so close_v2 can release the file at
    // once; those recordsets remain, but their calls raise closed.
    for (const auto& weak : m_conn->cursors)
        if (auto c = weak.lock())
            c->close();
    m_conn->cursors.clear();
    m_conn->close();
}

ComPtr<Database> Database::fromObject(const Variant& object)
{
    // Nothing, or a value that is not an object, raises "Object not set".
    if (!object.isObject() || object.isNothing())
        runtime::raiseError(runtime::errObjectNotSet);
    return fromObject(object.objectRef().get());
}

ComPtr<Database> Database::fromObject(com::IUnknown* object)
{
    if (!object)
        runtime::raiseError(runtime::errObjectNotSet);
    // Only this layer's Database answers IDaoDatabase.
    ComPtr<IDaoDatabase> db = com::queryInterface<IDaoDatabase>(object);
    // An object that does not answer IDaoDatabase is a type mismatch.
    if (!db)
        runtime::raiseError(runtime::errTypeMismatch);
    return ComPtr<Database>(static_cast<Database*>(db.get()));
}

// ---- Opening -------------------------------------------------------------------------------------

ComPtr<Database> OpenDatabase(const QString& name)
{
    const QFileInfo info(name);
    // An empty name stays empty and falls into the not-found branch below.
    const QString path = name.isEmpty() ? name : info.absoluteFilePath();
    if (name.isEmpty() || !info.exists()) {
        // A missing folder is told apart from a missing file: a path whose directory does not
        // exist raises invalid path, quoting that directory.
        if (!name.isEmpty() && !info.absoluteDir().exists())
            raise(errDaoInvalidPath,
                  QStringLiteral("%1 is not a valid path. Make sure that the path name is spelled correctly and "
                                 "that you are connected to the server on which the file resides.")
                      .arg(quoted(info.absolutePath())),
                  kSourceEngine);
        raise(errDaoFileNotFound, fileNotFoundText(path), kSourceEngine);
    }
    // An existing path that is not a regular file, such as a directory, is reported as one that
    // cannot be opened.
    if (!info.isFile())
        raiseFileFailure(SQLITE_CANTOPEN, path, kSourceEngine);

    auto conn = std::make_shared<Connection>();
    conn->name = path;
    // Read-only and without SQLITE_OPEN_CREATE: the file is never made. An absolute path is never
    // taken for a URI.
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &conn->db, SQLITE_OPEN_READONLY, nullptr);
    if (rc != SQLITE_OK) {
        // The open can leave a handle even when it fails, so it is closed before raising.
        conn->close();
        // Checked again because the file may have gone after the existence check above.
        if (!QFileInfo::exists(path))
            raise(errDaoFileNotFound, fileNotFoundText(path), kSourceEngine);
        // Codes that raiseFileFailure does not handle fall back to the cannot-open error.
        if (!raiseFileFailure(rc, path, kSourceEngine))
            raiseFileFailure(SQLITE_CANTOPEN, path, kSourceEngine);
    }
    // A query runs as the caller wrote it: no attached files, no schema tricks.
    sqlite3_limit(conn->db, SQLITE_LIMIT_ATTACHED, 0);
    sqlite3_db_config(conn->db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(conn->db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    // A lock held by another process is waited on for up to 2000 ms; after that SQLITE_BUSY is
    // reported as the file being in use.
    sqlite3_busy_timeout(conn->db, 2000);

    // The file is read lazily: reading its schema now tells a database from any other file.
    StatementGuard g;
    // Reading sqlite_master makes the engine read the file's header, so a file that is not a
    // database fails here, typically as unrecognized format.
    int check = sqlite3_prepare_v2(conn->db, "SELECT count(*) FROM sqlite_master", -1, &g.stmt, nullptr);
    if (check == SQLITE_OK)
        check = sqlite3_step(g.stmt);
    if (check != SQLITE_ROW) {
        const int code = sqlite3_errcode(conn->db);
        raiseFileFailure(code, path, kSourceEngine);
        // A failure with no file-level code is reported as a corrupt file.
        raiseFileFailure(SQLITE_CORRUPT, path, kSourceEngine);
    }
    return com::makeObject<Database>(std::move(conn));
}

} // namespace platform::dao
