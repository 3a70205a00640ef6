#pragma once
// String-table resources: numbered texts that a component carries with it and reads with
// LoadResString. A component registers its table under its module name when it loads.
#include <QHash>
#include <QString>
#include <functional>
#include <optional>

namespace platform::runtime {

inline constexpr int errResourceNotFound = 326; // "Resource with identifier '...' not found"

// A table is a function from an identifier to its text; a null QString means "no such entry".
using StringTableLookup = std::function<QString(int id)>;

class StringTable {
public:
    // Registers (or replaces) the table of a module. The first module registered is the default one.
    static void registerStringTable(const QString& module, StringTableLookup lookup);
    static void registerStringTable(const QString& module, QHash<int, QString> texts);
    static void unregisterStringTable(const QString& module);

    // The text with identifier `id` in the table of `module` (empty: the default table), or nothing.
    static std::optional<QString> find(int id, const QString& module = {});
};

inline void registerStringTable(const QString& module, StringTableLookup lookup)
{
    StringTable::registerStringTable(module, std::move(lookup));
}
inline void registerStringTable(const QString& module, QHash<int, QString> texts)
{
    StringTable::registerStringTable(module, std::move(texts));
}

// The text with identifier `id`; a missing one (or no table at all) is error 326.
QString LoadResString(int id, const QString& module = {});

} // namespace platform::runtime
