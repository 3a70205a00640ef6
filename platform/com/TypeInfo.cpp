#include "platform/com/TypeInfo.h"

#include "platform/runtime/Errors.h"

namespace platform::com {

using runtime::Variant;

int MemberDesc::functionCount() const noexcept
{
    if (isMethod())
        return 1;
    return int(has(AccessGet)) + int(has(AccessLet)) + int(has(AccessSet));
}

struct InterfaceDesc::Index {
    QHash<QString, size_t> byName;   // case-folded name
    QHash<DISPID, size_t> byId;
};

const InterfaceDesc::Index& InterfaceDesc::index() const
{
    if (!m_index) {
        auto idx = std::make_shared<Index>();
        for (size_t i = 0; i < members.size(); ++i) {
            idx->byName.insert(members[i].name.toCaseFolded(), i);
            idx->byId.insert(members[i].id, i);
        }
        m_index = std::move(idx);
    }
    return *m_index;
}

const MemberDesc* InterfaceDesc::findName(QStringView name) const
{
    const auto& idx = index();
    auto it = idx.byName.constFind(name.toString().toCaseFolded());
    return it == idx.byName.cend() ? nullptr : &members[*it];
}

const MemberDesc* InterfaceDesc::findId(DISPID id) const
{
    const auto& idx = index();
    auto it = idx.byId.constFind(id);
    return it == idx.byId.cend() ? nullptr : &members[*it];
}

int InterfaceDesc::functionCount() const noexcept
{
    int n = 0;
    for (const auto& m : members)
        n += m.functionCount();
    return n;
}

const InterfaceDesc* TypeLibDesc::findInterface(QStringView n) const
{
    for (const auto& i : interfaces)
        if (i.name.compare(n, Qt::CaseInsensitive) == 0)
            return &i;
    return nullptr;
}

const EnumDesc* TypeLibDesc::findEnum(QStringView n) const
{
    for (const auto& e : enums)
        if (e.name.compare(n, Qt::CaseInsensitive) == 0)
            return &e;
    return nullptr;
}

const CoClassDesc* TypeLibDesc::findClass(QStringView n) const
{
    for (const auto& c : classes)
        if (c.name.compare(n, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

namespace {

class TypeInfoObject final : public ComObject<ITypeInfo> {
public:
    TypeInfoObject(const InterfaceDesc& desc, const TypeLibDesc* lib, QString className, ComPtr<IUnknown> owner)
        : m_desc(desc), m_lib(lib), m_className(std::move(className)), m_owner(std::move(owner))
    {}
    const InterfaceDesc& interfaceDesc() override { return m_desc; }
    const TypeLibDesc* typeLib() override { return m_lib; }
    QString className() override
    {
        if (!m_className.isEmpty())
            return m_className;
        // An interface named "_Class" stands for the class "Class".
        return m_desc.name.startsWith(QLatin1Char('_')) ? m_desc.name.mid(1) : m_desc.name;
    }

private:
    const InterfaceDesc& m_desc;
    const TypeLibDesc* m_lib;
    QString m_className;
    ComPtr<IUnknown> m_owner;
};

} // namespace

ComPtr<ITypeInfo> makeTypeInfo(const InterfaceDesc& desc, const TypeLibDesc* lib, QString className,
                               ComPtr<IUnknown> owner)
{
    return makeObject<TypeInfoObject>(desc, lib, std::move(className), std::move(owner));
}

Variant zeroValueOf(const TypeRef& type)
{
    switch (type.type) {
    case AutoType::Void:
    case AutoType::Variant: return Variant();
    case AutoType::I2: return Variant(int16_t(0));
    case AutoType::I4:
    case AutoType::Color:
    case AutoType::Enum: return Variant(int32_t(0));
    case AutoType::R4: return Variant(0.0f);
    case AutoType::R8: return Variant(0.0);
    case AutoType::Bool: return Variant(false);
    case AutoType::Bstr: return Variant(QString());
    case AutoType::Date: return Variant(runtime::OleDate());
    case AutoType::Currency: return Variant(runtime::Currency());
    case AutoType::Dispatch:
    case AutoType::Unknown:
    case AutoType::Font:
    case AutoType::Object: return Variant::nothing();
    }
    return Variant();
}

Variant coerceTo(const Variant& value, const TypeRef& type)
{
    switch (type.type) {
    case AutoType::Void:
    case AutoType::Variant: return value;
    case AutoType::I2: return Variant(value.toInteger());
    case AutoType::I4:
    case AutoType::Color:
    case AutoType::Enum: return Variant(value.toLong());
    case AutoType::R4: return Variant(value.toSingle());
    case AutoType::R8: return Variant(value.toDouble());
    case AutoType::Bool: return Variant(value.toBoolean());
    case AutoType::Bstr: return Variant(value.toString());
    case AutoType::Date: return Variant(value.toDate());
    case AutoType::Currency: return Variant(value.toCurrency());
    case AutoType::Dispatch:
    case AutoType::Unknown:
    case AutoType::Font:
    case AutoType::Object:
        if (!value.isObject())
            runtime::raiseError(runtime::errTypeMismatch);
        return value;
    }
    return value;
}

} // namespace platform::com
