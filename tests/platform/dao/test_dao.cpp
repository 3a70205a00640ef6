#include "platform/com/Dispatch.h"
#include "platform/dao/Dao.h"
#include "platform/runtime/Errors.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>

using namespace platform::dao;
using platform::com::ComPtr;
using platform::runtime::RuntimeError;
using platform::runtime::Variant;

namespace {

// Writes a fresh database file from an SQL script, with the engine's own API.
QString makeDatabase(const QString& fileName, const char* script)
{
    const QString path = QDir(testenv::tempDir()).filePath(fileName);
    QFile::remove(path);
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                              nullptr),
              SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, script, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
    return path;
}

const char* kShop = R"(
    CREATE TABLE items (id INTEGER, name TEXT, price REAL, big INTEGER, data BLOB, note TEXT);
    INSERT INTO items VALUES (1, 'Z' || char(252) || 'rich ' || char(8364), 2.5, 5000000000, x'41FF00', NULL);
    INSERT INTO items VALUES (2, 'Bolt', NULL, -2147483648, NULL, 'two');
    INSERT INTO items VALUES (3, NULL, 0.125, 2147483647, x'', '');
    CREATE TABLE "Order Details" (qty INTEGER);
    INSERT INTO "Order Details" VALUES (7);
    CREATE TABLE "odd""name" (v TEXT);
    INSERT INTO "odd""name" VALUES ('quoted');
)";

struct Failure {
    int number = 0;
    QString description;
};

Failure failureOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const RuntimeError& e) {
        return {e.number(), e.description()};
    }
    return {};
}

int errorOf(const std::function<void()>& f) { return failureOf(f).number; }

} // namespace

TEST(Dao, QueryReturnsTypedValuesAndNullsUntilEOF)
{
    ComPtr<Database> db = OpenDatabase(makeDatabase("shop.db", kShop));
    ComPtr<Recordset> rs = db->OpenRecordset("SELECT id, name AS title, price, big, data, note FROM items ORDER BY id",
                                             dbOpenDynaset);
    Fields& f = rs->Fields();
    ASSERT_EQ(f.Count(), 6);
    QStringList names;
    for (int i = 0; i < f.Count(); ++i)
        names << f.Item(i).Name();
    EXPECT_EQ(names, QStringList({"id", "title", "price", "big", "data", "note"}));

    // A record is there as soon as the recordset is open.
    EXPECT_FALSE(rs->BOF());
    EXPECT_FALSE(rs->EOF_());
    EXPECT_EQ(rs->RecordCount(), 1);

    EXPECT_EQ(f(0).Value().type(), platform::runtime::vbLong);
    EXPECT_EQ(f("TITLE").Value().toString(), QString::fromUtf8("Z\u00fcrich \u20ac"));
    EXPECT_EQ(f(2).Value().type(), platform::runtime::vbDouble);
    EXPECT_EQ(f(2).Value().toDouble(), 2.5);
    // Too big for a Long: a Double with the exact value.
    EXPECT_EQ(f(3).Value().type(), platform::runtime::vbDouble);
    EXPECT_EQ(f(3).Value().toDouble(), 5000000000.0);
    EXPECT_EQ(f(4).Value().toString(), QString::fromLatin1("A\xff", 2) + QChar(0));
    EXPECT_TRUE(f(5).Value().isNull());

    rs->MoveNext();
    EXPECT_TRUE(f(2).Value().isNull());
    EXPECT_EQ(f(3).Value().type(), platform::runtime::vbLong);
    EXPECT_EQ(f(3).Value().toLong(), -2147483647 - 1);
    EXPECT_TRUE(f(4).Value().isNull());

    rs->MoveNext();
    EXPECT_TRUE(f(1).Value().isNull());
    EXPECT_EQ(f(3).Value().toLong(), 2147483647);
    EXPECT_EQ(f(4).Value().type(), platform::runtime::vbString);   // an empty blob
    EXPECT_EQ(f(5).Value().toString(), QString());
    EXPECT_FALSE(f(5).Value().isNull());

    rs->MoveNext();
    EXPECT_TRUE(rs->EOF_());
    EXPECT_FALSE(rs->BOF());
    EXPECT_EQ(rs->RecordCount(), 3);
    // Past the last record there is no current record and no further move.
    EXPECT_EQ(errorOf([&] { f(0).Value(); }), errDaoNoCurrentRecord);
    EXPECT_EQ(errorOf([&] { rs->MoveNext(); }), errDaoNoCurrentRecord);
    // Names stay readable; an unknown index or name is not in the collection.
    EXPECT_EQ(f(1).Name(), "title");
    EXPECT_EQ(errorOf([&] { f(6); }), errDaoItemNotFound);
    EXPECT_EQ(errorOf([&] { f(-1); }), errDaoItemNotFound);
    EXPECT_EQ(errorOf([&] { f("nosuch"); }), errDaoItemNotFound);
    rs->Close();
}

TEST(Dao, EmptyResultIsBOFAndEOFWithItsColumns)
{
    ComPtr<Database> db = OpenDatabase(makeDatabase("shop.db", kShop));
    ComPtr<Recordset> rs = db->OpenRecordset("SELECT id, name FROM items WHERE id > 99");
    EXPECT_TRUE(rs->BOF());
    EXPECT_TRUE(rs->EOF_());
    EXPECT_EQ(rs->RecordCount(), 0);
    ASSERT_EQ(rs->Fields().Count(), 2);
    EXPECT_EQ(rs->Fields()(1).Name(), "name");
    EXPECT_EQ(errorOf([&] { rs->Fields()(0).Value(); }), errDaoNoCurrentRecord);
    EXPECT_EQ(errorOf([&] { rs->MoveNext(); }), errDaoNoCurrentRecord);
    EXPECT_EQ(errorOf([&] { rs->MoveFirst(); }), errDaoNoCurrentRecord);
    EXPECT_EQ(errorOf([&] { rs->MoveLast(); }), errDaoNoCurrentRecord);
    EXPECT_EQ(errorOf([&] { rs->MovePrevious(); }), errDaoNoCurrentRecord);
}

TEST(Dao, MovesBothWaysAndForwardOnlyRefusesBackwards)
{
    ComPtr<Database> db = OpenDatabase(makeDatabase("shop.db", kShop));
    ComPtr<Recordset> rs = db->OpenRecordset("SELECT id FROM items ORDER BY id");
    Field& id = rs->Fields()(0);
    rs->MoveLast();
    EXPECT_EQ(id.Value().toLong(), 3);
    EXPECT_EQ(rs->RecordCount(), 3);
    rs->MovePrevious();
    EXPECT_EQ(id.Value().toLong(), 2);
    rs->MovePrevious();
    rs->MovePrevious();
    EXPECT_TRUE(rs->BOF());
    EXPECT_EQ(errorOf([&] { id.Value(); }), errDaoNoCurrentRecord);
    EXPECT_EQ(errorOf([&] { rs->MovePrevious(); }), errDaoNoCurrentRecord);
    rs->MoveNext();
    EXPECT_EQ(id.Value().toLong(), 1);
    rs->MoveNext();
    rs->MoveNext();
    rs->MoveNext();
    ASSERT_TRUE(rs->EOF_());
    rs->MovePrevious();   // from EOF back to the last record
    EXPECT_EQ(id.Value().toLong(), 3);
    rs->MoveFirst();
    EXPECT_EQ(id.Value().toLong(), 1);

    ComPtr<Recordset> fwd = db->OpenRecordset("SELECT id FROM items ORDER BY id", dbOpenForwardOnly);
    EXPECT_EQ(fwd->Type(), dbOpenForwardOnly);
    fwd->MoveNext();
    EXPECT_EQ(fwd->Fields()(0).Value().toLong(), 2);
    EXPECT_EQ(errorOf([&] { fwd->MovePrevious(); }), errDaoNotSupported);
    EXPECT_EQ(errorOf([&] { fwd->MoveFirst(); }), errDaoNotSupported);
    fwd->MoveLast();
    EXPECT_EQ(fwd->Fields()(0).Value().toLong(), 3);
    fwd->MoveNext();
    EXPECT_TRUE(fwd->EOF_());

    EXPECT_EQ(errorOf([&] { db->OpenRecordset("items", 3); }), errDaoInvalidArgument);
}

TEST(Dao, TableNamesReadTheWholeTable)
{
    ComPtr<Database> db = OpenDatabase(makeDatabase("shop.db", kShop));
    struct Case {
        const char* source;
        int32_t type;
        QString firstColumn;
        Variant firstValue;
    };
    const Case cases[] = {
        {"ITEMS", dbOpenDynaset, "id", Variant(int32_t(1))},
        {"  items  ", dbOpenTable, "id", Variant(int32_t(1))},
        {"[Order Details]", dbOpenSnapshot, "qty", Variant(int32_t(7))},
        {"Order Details", dbOpenTable, "qty", Variant(int32_t(7))},
        {"odd\"name", dbOpenDynaset, "v", Variant("quoted")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        ComPtr<Recordset> rs = db->OpenRecordset(c.source, c.type);
        EXPECT_EQ(rs->Fields()(0).Name(), c.firstColumn);
        EXPECT_EQ(rs->Fields()(0).Value().toString(), c.firstValue.toString());
    }
    // A table-type recordset needs a table.
    EXPECT_EQ(errorOf([&] { db->OpenRecordset("SELECT * FROM items", dbOpenTable); }), errDaoObjectNotFound);
}

TEST(Dao, QueryErrorsCarryTheDataAccessNumbers)
{
    const QString path = makeDatabase("shop.db", kShop);
    ComPtr<Database> db = OpenDatabase(path);
    const QString attached = QDir(testenv::tempDir()).filePath("attached.db");
    const struct {
        QString query;
        int number;
    } cases[] = {
        {"SELECT * FROM missing", errDaoTableNotFound},
        {"missing", errDaoTableNotFound},
        {"[No Such Table]", errDaoTableNotFound},
        {"", errDaoTableNotFound},
        {"SELEC * FROM items", errDaoInvalidStatement},
        {"SELECT id FROM items WHERE id = = 1", errDaoSyntaxInExpression},
        {"SELECT id FROM items WHERE", errDaoSyntaxInExpression},
        {"SELECT id, FROM items", errDaoSyntaxInExpression},
        {"SELECT id FROM items i j k", errDaoSyntaxInFrom},
        {"SELECT id FROM", errDaoSyntaxInFrom},
        {"SELECT (SELECT 1 FROM items x y) FROM items", errDaoSyntaxInFrom},
        {"SELECT 'it''s' FROM items WHERE (name = 'FROM') AND", errDaoSyntaxInExpression},
        {"SELECT nosuch FROM items", errDaoTooFewParameters},
        {"SELECT id FROM items WHERE id = ?", errDaoTooFewParameters},
        {"SELECT nofunc(id) FROM items", errDaoUndefinedFunction},
        {"SELECT id FROM items a, items b", errDaoAmbiguousField},
        {"SELECT 1; SELECT 2", errDaoCharactersAfterEnd},
        {"SELECT 1; -- a note", 0},
        {"DELETE FROM items", errDaoInvalidOperation},
        {"WITH x AS (SELECT 1) DELETE FROM items", errDaoInvalidOperation},
        {"CREATE TABLE more (a)", errDaoInvalidOperation},
        {"ATTACH '" + attached + "' AS other", errDaoInvalidOperation},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query.toStdString());
        EXPECT_EQ(errorOf([&] { db->OpenRecordset(c.query); }), c.number);
    }
    const Failure missing = failureOf([&] { db->OpenRecordset("SELECT * FROM missing"); });
    EXPECT_TRUE(missing.description.contains("'missing'")) << missing.description.toStdString();
    const Failure syntax = failureOf([&] { db->OpenRecordset("SELECT id FROM items WHERE id = = 1"); });
    EXPECT_TRUE(syntax.description.startsWith("Syntax error")) << syntax.description.toStdString();

    // Nothing the queries tried changed the file or made another one.
    EXPECT_FALSE(QFileInfo::exists(attached));
    ComPtr<Recordset> rs = db->OpenRecordset("SELECT count(*) AS n FROM items");
    EXPECT_EQ(rs->Fields()("n").Value().toLong(), 3);
}

TEST(Dao, OpeningNeverCreatesAFile)
{
    const QString dir = testenv::makeTempSubdir("files");
    const QString missing = QDir(dir).filePath("missing.db");
    const Failure f = failureOf([&] { OpenDatabase(missing); });
    EXPECT_EQ(f.number, errDaoFileNotFound);
    EXPECT_TRUE(f.description.contains(missing)) << f.description.toStdString();
    EXPECT_FALSE(QFileInfo::exists(missing));

    EXPECT_EQ(errorOf([&] { OpenDatabase(QDir(dir).filePath("nofolder/x.db")); }), errDaoInvalidPath);
    EXPECT_FALSE(QFileInfo::exists(QDir(dir).filePath("nofolder")));
    EXPECT_EQ(errorOf([&] { OpenDatabase(QString()); }), errDaoFileNotFound);
    EXPECT_EQ(errorOf([&] { OpenDatabase(dir); }), errDaoCannotOpen);

    const QString text = QDir(dir).filePath("notes.txt");
    {
        QFile file(text);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
    }
    EXPECT_EQ(errorOf([&] { OpenDatabase(text); }), errDaoUnrecognizedFormat);

    // A relative name is found from the current folder and reported with its full path.
    const QString shop = makeDatabase("shop.db", kShop);
    const QString previous = QDir::currentPath();
    QDir::setCurrent(testenv::tempDir());
    ComPtr<Database> db = OpenDatabase("shop.db");
    QDir::setCurrent(previous);
    EXPECT_EQ(db->Name(), QFileInfo(shop).absoluteFilePath());
    EXPECT_FALSE(db->Updatable());
}

TEST(Dao, ClosedObjectsAreNoLongerSet)
{
    ComPtr<Database> db = OpenDatabase(makeDatabase("shop.db", kShop));
    ComPtr<Recordset> first = db->OpenRecordset("items");
    ComPtr<Recordset> second = db->OpenRecordset("items");
    Field& kept = second->Fields()(0);
    first->Close();
    EXPECT_EQ(errorOf([&] { first->EOF_(); }), errDaoObjectClosed);
    EXPECT_EQ(errorOf([&] { first->Fields(); }), errDaoObjectClosed);
    EXPECT_EQ(errorOf([&] { first->Close(); }), errDaoObjectClosed);
    EXPECT_EQ(kept.Value().toLong(), 1);

    // Closing the database closes what is still open on it.
    db->Close();
    EXPECT_EQ(errorOf([&] { second->MoveNext(); }), errDaoObjectClosed);
    EXPECT_EQ(errorOf([&] { kept.Value(); }), errDaoObjectClosed);
    EXPECT_EQ(errorOf([&] { db->OpenRecordset("items"); }), errDaoObjectClosed);
    EXPECT_EQ(errorOf([&] { db->Close(); }), errDaoObjectClosed);
}

TEST(Dao, DatabaseTravelsAsAnObjectAndAnswersLateBoundCalls)
{
    using platform::com::CallByName;
    using platform::com::vbGet;
    using platform::com::vbMethod;
    ComPtr<Database> opened = OpenDatabase(makeDatabase("shop.db", kShop));
    const Variant argument(opened);
    EXPECT_EQ(platform::runtime::TypeName(argument), "Database");
    EXPECT_EQ(Database::fromObject(argument).get(), opened.get());

    const Variant rs = CallByName(argument, "OpenRecordset", vbMethod, QString("SELECT id, note FROM items"), 2);
    EXPECT_EQ(CallByName(rs, "RecordCount", vbGet).toLong(), 1);
    const Variant fields = CallByName(rs, "Fields", vbGet);
    EXPECT_EQ(CallByName(fields, "Count", vbGet).toLong(), 2);
    const Variant note = CallByName(fields, "Item", vbGet, 1);
    EXPECT_EQ(CallByName(note, "Name", vbGet).toString(), "note");
    EXPECT_TRUE(CallByName(note, "Value", vbGet).isNull());
    EXPECT_EQ(CallByName(CallByName(fields, "Item", vbGet, QString("ID")), "Value", vbGet).toLong(), 1);
    CallByName(rs, "MoveNext", vbMethod);
    EXPECT_EQ(CallByName(note, "Value", vbGet).toString(), "two");
    EXPECT_FALSE(CallByName(rs, "EOF", vbGet).toBoolean());
    CallByName(rs, "Close", vbMethod);

    // The database's error number reaches a late-bound caller unchanged.
    const Failure f = failureOf([&] { CallByName(argument, "OpenRecordset", vbMethod, QString("SELECT * FROM nope")); });
    EXPECT_EQ(f.number, errDaoTableNotFound);

    EXPECT_EQ(errorOf([&] { Database::fromObject(rs); }), platform::runtime::errTypeMismatch);
    EXPECT_EQ(errorOf([&] { Database::fromObject(Variant::nothing()); }), platform::runtime::errObjectNotSet);
    EXPECT_EQ(errorOf([&] { Database::fromObject(Variant("x")); }), platform::runtime::errObjectNotSet);
}
