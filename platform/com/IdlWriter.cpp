#include "platform/com/IdlWriter.h"

namespace platform::com {

using runtime::Variant;

namespace {

QString typeName(const TypeRef& t)
{
    switch (t.type) {
    case AutoType::Void: return QStringLiteral("void");
    case AutoType::I2: return QStringLiteral("short");
    case AutoType::I4: return QStringLiteral("long");
    case AutoType::R4: return QStringLiteral("float");
    case AutoType::R8: return QStringLiteral("double");
    case AutoType::Bool: return QStringLiteral("VARIANT_BOOL");
    case AutoType::Bstr: return QStringLiteral("BSTR");
    case AutoType::Date: return QStringLiteral("DATE");
    case AutoType::Currency: return QStringLiteral("CURRENCY");
    case AutoType::Variant: return QStringLiteral("VARIANT");
    case AutoType::Color: return QStringLiteral("OLE_COLOR");
    case AutoType::Enum: return t.name;
    case AutoType::Dispatch: return QStringLiteral("IDispatch*");
    case AutoType::Unknown: return QStringLiteral("IUnknown*");
    case AutoType::Font: return QStringLiteral("IFontDisp*");
    case AutoType::Object: return t.name + QLatin1Char('*');
    }
    return QStringLiteral("VARIANT");
}

QString idText(DISPID id)
{
    if (id < 0)
        return QString::number(id);
    return QStringLiteral("0x") + QStringLiteral("%1").arg(uint32_t(id), 8, 16, QLatin1Char('0'));
}

QString quotedText(const QString& s)
{
    QString out = QStringLiteral("\"");
    for (QChar c : s) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out + QLatin1Char('"');
}

QString defaultText(const Variant& v)
{
    switch (v.type()) {
    case runtime::vbBoolean: return v.toBoolean() ? QStringLiteral("-1") : QStringLiteral("0");
    case runtime::vbString: return quotedText(v.stringRef());
    case runtime::vbInteger:
    case runtime::vbLong:
    case runtime::vbByte: return QString::number(v.toLong());
    case runtime::vbCurrency: return QString::number(v.toCurrency().toDouble(), 'g', 19);
    case runtime::vbDate: return QString::number(v.toDate().value(), 'g', 17);
    case runtime::vbSingle:
    case runtime::vbDouble: return QString::number(v.toDouble(), 'g', 17);
    default: return QStringLiteral("0");
    }
}

QString paramText(const ParamDesc& p)
{
    QStringList attrs;
    QString type;
    if (p.paramArray) {
        attrs << QStringLiteral("in") << QStringLiteral("out");
        type = QStringLiteral("SAFEARRAY(VARIANT)*");
    } else if (p.byVal) {
        attrs << QStringLiteral("in");
        type = typeName(p.type);
    } else {
        attrs << QStringLiteral("in") << QStringLiteral("out");
        type = typeName(p.type) + QLatin1Char('*');
    }
    if (p.optional) {
        if (p.defaultValue)
            attrs << QStringLiteral("defaultvalue(%1)").arg(defaultText(*p.defaultValue));
        else
            attrs << QStringLiteral("optional");
    }
    return QStringLiteral("[%1] %2 %3").arg(attrs.join(QStringLiteral(", ")), type, p.name);
}

QString attributes(const MemberDesc& m, const QString& accessor)
{
    QStringList a;
    a << QStringLiteral("id(%1)").arg(idText(m.id));
    if (!accessor.isEmpty())
        a << accessor;
    if (m.hasFlag(Hidden))
        a << QStringLiteral("hidden");
    if (m.hasFlag(NonBrowsable))
        a << QStringLiteral("nonbrowsable");
    if (m.isMethod() && !m.params.empty() && m.params.back().paramArray)
        a << QStringLiteral("vararg");
    if (!m.help.isEmpty())
        a << QStringLiteral("helpstring(%1)").arg(quotedText(m.help));
    return QLatin1Char('[') + a.join(QStringLiteral(", ")) + QLatin1Char(']');
}

QString functionLine(const MemberDesc& m, const QString& accessor, QStringList params, bool dispatchOnly,
                     const TypeRef& result)
{
    if (dispatchOnly) {
        return QStringLiteral("%1 %2 %3(%4);")
            .arg(attributes(m, accessor), typeName(result), m.name, params.join(QStringLiteral(", ")));
    }
    if (result.type != AutoType::Void)
        params << QStringLiteral("[out, retval] %1* retval").arg(typeName(result));
    return QStringLiteral("%1 HRESULT %2(%3);").arg(attributes(m, accessor), m.name, params.join(QStringLiteral(", ")));
}

void interfaceBlock(QString& out, const InterfaceDesc& i)
{
    QStringList a;
    a << QStringLiteral("uuid(%1)").arg(i.iid.toString().mid(1, 36));
    if (!i.help.isEmpty())
        a << QStringLiteral("helpstring(%1)").arg(quotedText(i.help));
    if (i.hidden)
        a << QStringLiteral("hidden");
    if (i.dual)
        a << QStringLiteral("dual");
    if (i.nonExtensible)
        a << QStringLiteral("nonextensible");
    out += QStringLiteral("    [\n      %1\n    ]\n").arg(a.join(QStringLiteral(",\n      ")));
    if (i.dual) {
        out += QStringLiteral("    interface %1 : IDispatch {\n").arg(i.name);
    } else {
        out += QStringLiteral("    dispinterface %1 {\n        properties:\n        methods:\n").arg(i.name);
    }
    for (const MemberDesc& m : i.members)
        for (const QString& line : idlLinesOf(m, !i.dual))
            out += QStringLiteral("        ") + line + QLatin1Char('\n');
    out += QStringLiteral("    };\n\n");
}

} // namespace

QStringList idlLinesOf(const MemberDesc& m, bool dispatchOnly)
{
    QStringList lines;
    QStringList params;
    for (const ParamDesc& p : m.params)
        params << paramText(p);
    if (m.isMethod()) {
        lines << functionLine(m, {}, params, dispatchOnly, m.type);
        return lines;
    }
    if (m.has(AccessGet))
        lines << functionLine(m, QStringLiteral("propget"), params, dispatchOnly, m.type);
    const bool byVal = m.hasFlag(LetByVal);
    const QString valueType = typeName(m.type) + (byVal ? QString() : QStringLiteral("*"));
    if (m.has(AccessLet))
        lines << functionLine(m, QStringLiteral("propput"), params + QStringList{QStringLiteral("[in] %1 value").arg(valueType)},
                              dispatchOnly, AutoType::Void);
    if (m.has(AccessSet))
        lines << functionLine(m, QStringLiteral("propputref"),
                              params + QStringList{QStringLiteral("[in] %1 value").arg(valueType)}, dispatchOnly,
                              AutoType::Void);
    return lines;
}

QString writeIdl(const TypeLibDesc& lib)
{
    QString out;
    out += QStringLiteral("// Interface definition of the type library %1, generated from its member table.\n\n").arg(lib.name);
    QStringList a;
    a << QStringLiteral("uuid(%1)").arg(lib.libid.toString().mid(1, 36));
    a << QStringLiteral("version(%1.%2)").arg(lib.majorVersion).arg(lib.minorVersion);
    a << QStringLiteral("lcid(0x%1)").arg(lib.lcid, 4, 16, QLatin1Char('0'));
    if (!lib.help.isEmpty())
        a << QStringLiteral("helpstring(%1)").arg(quotedText(lib.help));
    if (lib.control)
        a << QStringLiteral("control");
    out += QStringLiteral("[\n  %1\n]\nlibrary %2\n{\n").arg(a.join(QStringLiteral(",\n  ")), lib.name);

    for (const InterfaceDesc& i : lib.interfaces)
        out += QStringLiteral("    %1 %2;\n").arg(i.dual ? QStringLiteral("interface") : QStringLiteral("dispinterface"), i.name);
    if (!lib.interfaces.empty())
        out += QLatin1Char('\n');

    for (const EnumDesc& e : lib.enums) {
        QStringList ea;
        ea << QStringLiteral("uuid(%1)").arg(e.guid.toString().mid(1, 36));
        if (!e.help.isEmpty())
            ea << QStringLiteral("helpstring(%1)").arg(quotedText(e.help));
        out += QStringLiteral("    typedef [%1]\n    enum {\n").arg(ea.join(QStringLiteral(", ")));
        for (size_t k = 0; k < e.constants.size(); ++k)
            out += QStringLiteral("        %1 = %2%3\n")
                       .arg(e.constants[k].name)
                       .arg(e.constants[k].value)
                       .arg(k + 1 < e.constants.size() ? QStringLiteral(",") : QString());
        out += QStringLiteral("    } %1;\n\n").arg(e.name);
    }

    for (const InterfaceDesc& i : lib.interfaces)
        interfaceBlock(out, i);

    for (const CoClassDesc& c : lib.classes) {
        QStringList ca;
        ca << QStringLiteral("uuid(%1)").arg(c.clsid.toString().mid(1, 36));
        if (!c.help.isEmpty())
            ca << QStringLiteral("helpstring(%1)").arg(quotedText(c.help));
        if (c.control)
            ca << QStringLiteral("control");
        out += QStringLiteral("    [\n      %1\n    ]\n    coclass %2 {\n").arg(ca.join(QStringLiteral(",\n      ")), c.name);
        if (!c.defaultInterface.isEmpty())
            out += QStringLiteral("        [default] interface %1;\n").arg(c.defaultInterface);
        if (!c.sourceInterface.isEmpty())
            out += QStringLiteral("        [default, source] dispinterface %1;\n").arg(c.sourceInterface);
        out += QStringLiteral("    };\n\n");
    }
    out += QStringLiteral("};\n");
    return out;
}

} // namespace platform::com
