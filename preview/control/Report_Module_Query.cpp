// A report of a database query: the fields become the columns, the records the rows.
#include "preview/control/Report_Module.h"

#include "platform/dao/Dao.h"
#include "platform/runtime/Conversions.h"
#include "platform/runtime/Errors.h"

#include <exception>

using namespace platform::runtime;
namespace dao = platform::dao;

namespace Report_Module {

void Query(const Variant& DB, const QString& sQuery)
{
    try {
        const platform::com::ComPtr<dao::Database> db = dao::Database::fromObject(DB);
        const platform::com::ComPtr<dao::Recordset> records = db->OpenRecordset(sQuery, dao::dbOpenDynaset);
        if (records->RecordCount() > 0) {
            const dao::Fields& fields = records->Fields();
            const int16_t nFields = fields.Count();
            for (int16_t i = 0; i < nFields; ++i)
                AddColumn(fields.Item(i).Name(), QString(), prString, true, prLeft);
        }
        while (!records->EOF_()) {
            const dao::Fields& fields = records->Fields();
            const int16_t nFields = fields.Count();
            QString row;
            for (int16_t i = 0; i < nFields; ++i) {
                const Variant value = fields.Item(i).Value();
                if (!value.isNull())
                    row += CStr(value);
                row += sFieldSeparator;
            }
            AddData(row);
            records->MoveNext();
        }
        records->Close();
        PreviewReport();
    } catch (...) {
        const RuntimeError e = toRuntimeError(std::current_exception());
        raiseError(e.number(), QStringLiteral("Print Preview error in Report_Query ") + e.description(),
                   QStringLiteral("Print Preview"));
    }
}

} // namespace Report_Module
