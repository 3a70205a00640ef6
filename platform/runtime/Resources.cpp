#include "platform/runtime/Resources.h"

#include "platform/runtime/Errors.h"

#include <QList>

namespace platform::runtime {

namespace {

struct Registered {
    QString module;
    StringTableLookup lookup;
};

QList<Registered>& tables()
{
    static QList<Registered> list;
    return list;
}

} // namespace

void StringTable::registerStringTable(const QString& module, StringTableLookup lookup)
{
    for (Registered& r : tables()) {
        if (r.module.compare(module, Qt::CaseInsensitive) == 0) {
            r.lookup = std::move(lookup);
            return;
        }
    }
    tables().append({module, std::move(lookup)});
}

void StringTable::registerStringTable(const QString& module, QHash<int, QString> texts)
{
    registerStringTable(module, StringTableLookup([texts = std::move(texts)](int id) { return texts.value(id); }));
}

void StringTable::unregisterStringTable(const QString& module)
{
    tables().removeIf([&](const Registered& r) { return r.module.compare(module, Qt::CaseInsensitive) == 0; });
}

std::optional<QString> StringTable::find(int id, const QString& module)
{
    for (const Registered& r : tables()) {
        if (module.isEmpty() || r.module.compare(module, Qt::CaseInsensitive) == 0) {
            QString text = r.lookup ? r.lookup(id) : QString();
            if (text.isNull())
                return std::nullopt;
            return text;
        }
    }
    return std::nullopt;
}

QString LoadResString(int id, const QString& module)
{
    if (auto text = StringTable::find(id, module))
        return *text;
    raiseError(errResourceNotFound, QStringLiteral("Resource with identifier '%1' not found").arg(id));
}

} // namespace platform::runtime
