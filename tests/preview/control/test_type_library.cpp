// The control's COM identity and its type library: identities, enumerations, the member table with its
// dispatch identifiers, and the interface definition file generated from it.
#include "platform/com/IdlWriter.h"
#include "preview/control/Vellumark.h"
#include "tests/support/TestEnvironment.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace platform::com;

namespace {

GUID guid(const char* text)
{
    return *GUID::fromString(QString::fromLatin1(text));
}

struct Expected {
    const char* name;
    DISPID id;
    // "m" method; "gl" get and let; "gs" get and set; "g" read-only.
    const char* kind;
};

// The interface as hosts bind to it, written out independently of the library's own table.
const Expected kMembers[] = {
    {"LoadTextFile", 0x60030041, "m"},          {"LoadTextFileCharNewPage", 0x60030042, "m"},
    {"CurrentX", 0x6803003C, "gl"},             {"CurrentY", 0x6803003B, "gl"},
    {"DrawWidth", 0x6803003A, "gl"},            {"DrawStyle", 0x68030039, "gl"},
    {"FontBold", 0x68030038, "gl"},             {"FontItalic", 0x68030037, "gl"},
    {"FontSize", 0x68030036, "gl"},             {"FontStrikethru", 0x68030035, "gl"},
    {"FontUnderline", 0x68030034, "gl"},        {"Orientation", 0x68030033, "gl"},
    {"TextRotation", 0x68030032, "gl"},         {"Page", 0x68030031, "gl"},
    {"OutputFile", 0x68030030, "gl"},           {"Output", 0x6803002F, "gl"},
    {"Text", 0x6803002E, "gl"},                 {"EndDocument", 0x60030043, "m"},
    {"NewPages", 0x60030044, "m"},              {"TraceLine", 0x60030045, "m"},
    {"TracePSet", 0x60030046, "m"},             {"TraceCircle", 0x60030047, "m"},
    {"Preview", 0x60030048, "m"},               {"PreviewAlign", 0x60030049, "m"},
    {"LoadStructured", 0x6003004A, "m"},        {"LoadStructuredAppend", 0x6003004B, "m"},
    {"KillDoc", 0x6003004C, "m"},               {"About", -552, "m"},
    {"WindowState", 0x6803002D, "gl"},          {"SetLanguageEnglish", 0x6003004D, "m"},
    {"SetLanguageFrench", 0x6003004E, "m"},     {"SetLanguageSpanish", 0x6003004F, "m"},
    {"SetLanguageGerman", 0x60030050, "m"},     {"SetLanguageDutch", 0x60030051, "m"},
    {"SetLanguageItalian", 0x60030052, "m"},    {"SetLanguageDanish", 0x60030053, "m"},
    {"SetLanguagePortuguese", 0x60030054, "m"}, {"SetLanguageHungarian", 0x60030055, "m"},
    {"SetLanguageTurkish", 0x60030056, "m"},    {"PaperBin", 0x6803002C, "gl"},
    {"PaperSize", 0x6803002B, "gl"},            {"TwipsPerPixelX", 0x6803002A, "g"},
    {"TwipsPerPixelY", 0x68030029, "g"},        {"TextHeightPreview", 0x68030028, "g"},
    {"TextWidthPreview", 0x68030027, "g"},      {"Height", 0x68030026, "g"},
    {"Width", 0x68030025, "g"},                 {"CurrentPage", 0x68030024, "g"},
    {"Count", 0x60030057, "m"},                 {"PreviewBMP", 0x60030058, "m"},
    {"FontName", 0x68030023, "gl"},             {"Font", -512, "gs"},
    {"BackColor", 0x68030022, "gl"},            {"ForeColor", 0x68030021, "gl"},
    {"Report_AddColumns", 0x6003005C, "m"},     {"Report_AddData", 0x6003005D, "m"},
    {"Report_PreviewReport", 0x6003005E, "m"},  {"AppName", 0x68030020, "gl"},
    {"ReportTitle", 0x6803001F, "gl"},          {"ShowDate", 0x6803001E, "gl"},
    {"ShowPage", 0x6803001D, "gl"},             {"ReportDate", 0x6803001C, "gl"},
    {"ReportLines", 0x6803001B, "gl"},          {"SpaceBetweenColumns", 0x6803001A, "gl"},
    {"DrawCheckBox", 0x6003005F, "m"},          {"DrawRadio", 0x60030060, "m"},
    {"DrawPageBorder", 0x60030061, "m"},        {"DrawPicture", 0x60030062, "m"},
    {"PrintPageNumber", 0x60030063, "m"},       {"Report_AddSort", 0x60030064, "m"},
    {"Report_OrderSort", 0x60030065, "m"},      {"Report_AddCalculation", 0x60030066, "m"},
    {"ShowHidePrintButton", 0x68030019, "gl"},  {"ShowHideFindButton", 0x68030018, "gl"},
    {"ShowHideZoomButton", 0x68030017, "gl"},   {"ShowToolbar", 0x68030016, "gl"},
    {"AddStyle", 0x60030067, "m"},              {"ApplyStyle", 0x60030068, "m"},
    {"GetStyle", 0x60030069, "m"},              {"GetAllStyles", 0x6003006A, "m"},
    {"Report_Query", 0x6003006B, "m"},          {"WordWrap", 0x68030015, "gl"},
    {"Version", 0x6003006C, "m"},               {"MarginWidth", 0x6003006D, "m"},
    {"MarginHeight", 0x6003006E, "m"},          {"TotalPages", 0x68030014, "gl"},
    {"Zoom", 0x68030013, "gl"},                 {"ShowBoxHeader", 0x68030012, "gl"},
    {"EnableSaveFileOption", 0x68030011, "gl"}, {"ShowColumNameUnderLine", 0x68030010, "gl"},
    {"Caption", 0x6803000F, "gl"},              {"ModifyInterfaceText", 0x6803000E, "gl"},
    {"GetInterfaceText", 0x6003006F, "m"},      {"SetInterfaceText", 0x60030070, "m"},
    {"UseGradientTitleBar", 0x6803000D, "gl"},  {"GridPreview", 0x60030071, "m"},
    {"DBGridPreview", 0x60030072, "m"},         {"MSFlexGridPreview", 0x60030073, "m"},
    {"PrintCopies", 0x6803000C, "gl"},          {"Charset", 0x6803000B, "gl"},
    {"PreviewModal", 0x6803000A, "gl"},         {"ShowHideIconStatusbar", 0x68030009, "gl"},
    {"ZoomCursor", 0x68030008, "gl"},           {"ToolbarIE4", 0x68030007, "gl"},
    {"PrintQuality", 0x68030006, "gl"},         {"ColorMode", 0x68030005, "gl"},
    {"DeviceName", 0x68030004, "g"},            {"DriverName", 0x68030003, "g"},
    {"Port", 0x68030002, "g"},                  {"AllowDialogPrinter", 0x68030001, "gl"},
    {"ShowCustomButton", 0x68030000, "gl"},     {"GenerateCustomButton", 0x60030075, "m"},
};

QString kindOf(const MemberDesc& m)
{
    if (m.isMethod())
        return QStringLiteral("m");
    QString k;
    if (m.has(AccessGet)) k += u'g';
    if (m.has(AccessLet)) k += u'l';
    if (m.has(AccessSet)) k += u's';
    return k;
}

} // namespace

TEST(VellumarkTypeLibrary, CarriesTheControlsComIdentity)
{
    const TypeLibDesc& lib = Vellumark::typeLib();
    EXPECT_EQ(lib.name, QStringLiteral("Vellumark"));
    EXPECT_EQ(lib.libid, guid("{1CC6D203-061F-11D3-847E-0080C7951E9F}"));
    EXPECT_EQ(lib.majorVersion, 2);
    EXPECT_EQ(lib.minorVersion, 0);
    EXPECT_EQ(lib.lcid, 0x409u);
    EXPECT_TRUE(lib.control);

    ASSERT_EQ(lib.classes.size(), 1u);
    const CoClassDesc& cls = lib.classes[0];
    EXPECT_EQ(cls.name, QStringLiteral("PrintPreview"));
    EXPECT_EQ(cls.clsid, guid("{1CC6D207-061F-11D3-847E-0080C7951E9F}"));
    EXPECT_TRUE(cls.control);
    EXPECT_EQ(cls.defaultInterface, QStringLiteral("_PrintPreview"));
    EXPECT_EQ(cls.sourceInterface, QStringLiteral("__PrintPreview"));
    EXPECT_EQ(Vellumark::kProgId, QStringLiteral("Vellumark.PrintPreview"));

    const InterfaceDesc* iface = lib.findInterface(u"_PrintPreview");
    ASSERT_TRUE(iface);
    EXPECT_EQ(iface->iid, guid("{1CC6D248-061F-11D3-847E-0080C7951E9F}"));
    EXPECT_TRUE(iface->dual);
    EXPECT_TRUE(iface->hidden);
    EXPECT_TRUE(iface->nonExtensible);
    EXPECT_EQ(iface->members.size(), 112u);
    EXPECT_EQ(iface->functionCount(), 164);

    const InterfaceDesc* events = lib.findInterface(u"__PrintPreview");
    ASSERT_TRUE(events);
    EXPECT_EQ(events->iid, guid("{1CC6D255-061F-11D3-847E-0080C7951E9F}"));
    EXPECT_FALSE(events->dual);
    ASSERT_EQ(events->members.size(), 1u);
    EXPECT_EQ(events->members[0].name, QStringLiteral("CustomButton"));
    EXPECT_EQ(events->members[0].id, 1);
    EXPECT_TRUE(events->members[0].params.empty());
}

TEST(VellumarkTypeLibrary, EveryMemberHasItsFixedDispatchIdentifierInDeclarationOrder)
{
    const InterfaceDesc& iface = Vellumark::printPreviewInterface();
    ASSERT_EQ(iface.members.size(), std::size(kMembers));
    for (size_t i = 0; i < std::size(kMembers); ++i) {
        const Expected& e = kMembers[i];
        const MemberDesc& m = iface.members[i];
        EXPECT_EQ(m.name, QString::fromLatin1(e.name)) << "position " << i;
        EXPECT_EQ(m.id, e.id) << e.name;
        EXPECT_EQ(kindOf(m), QString::fromLatin1(e.kind)) << e.name;
        const MemberDesc* byName = iface.findName(QString::fromLatin1(e.name).toLower());
        ASSERT_TRUE(byName) << e.name;
        EXPECT_EQ(byName->id, e.id) << e.name;
    }
    // Hidden and non-browsable marks.
    for (const MemberDesc& m : iface.members) {
        EXPECT_EQ(m.hasFlag(Hidden), m.name == QStringLiteral("GenerateCustomButton")) << qPrintable(m.name);
        EXPECT_EQ(m.hasFlag(NonBrowsable), m.name == QStringLiteral("TotalPages")) << qPrintable(m.name);
    }
}

TEST(VellumarkTypeLibrary, ParametersCarryTheirTypesDefaultsAndPassingModes)
{
    const InterfaceDesc& iface = Vellumark::printPreviewInterface();
    auto member = [&](const char* name) { return *iface.findName(QString::fromLatin1(name)); };

    const MemberDesc addStyle = member("AddStyle");
    ASSERT_EQ(addStyle.params.size(), 8u);
    EXPECT_FALSE(addStyle.params[2].optional);
    EXPECT_EQ(addStyle.params[2].type.type, AutoType::R4);
    EXPECT_EQ(addStyle.params[7].type.type, AutoType::Color);
    EXPECT_EQ(addStyle.params[7].defaultValue->toLong(), 0xFFFFFF);
    for (const ParamDesc& p : addStyle.params)
        EXPECT_FALSE(p.byVal) << qPrintable(p.name);

    const MemberDesc columns = member("Report_AddColumns");
    ASSERT_EQ(columns.params.size(), 5u);
    EXPECT_EQ(columns.params[1].defaultValue->toString(), QString());
    EXPECT_TRUE(columns.params[2].optional);
    EXPECT_FALSE(columns.params[2].defaultValue);
    EXPECT_EQ(columns.params[2].type.name, QStringLiteral("COLTYPE"));
    EXPECT_TRUE(columns.params[3].defaultValue->toBoolean());

    EXPECT_TRUE(member("Report_AddData").params.at(0).paramArray);
    EXPECT_TRUE(member("DrawCheckBox").params.at(5).defaultValue->toBoolean());
    EXPECT_EQ(member("TraceCircle").params.at(2).type.type, AutoType::R4);
    EXPECT_EQ(member("TraceLine").params.at(4).type.type, AutoType::Variant);
    EXPECT_FALSE(member("TraceLine").params.at(4).defaultValue);
    EXPECT_EQ(member("TextHeightPreview").params.at(0).type.type, AutoType::Bstr);

    // Lets by value: the colours and the report and option properties; the pen's by reference.
    for (const char* name : {"BackColor", "ForeColor", "AppName", "ReportDate", "TotalPages", "Zoom", "Caption",
                             "PrintQuality", "ColorMode", "ShowCustomButton"})
        EXPECT_TRUE(member(name).hasFlag(LetByVal)) << name;
    for (const char* name : {"CurrentX", "FontSize", "Orientation", "PaperSize", "Output", "Text", "WindowState"})
        EXPECT_FALSE(member(name).hasFlag(LetByVal)) << name;
    EXPECT_EQ(member("Font").type.type, AutoType::Font);
    EXPECT_EQ(member("PaperSize").type.name, QStringLiteral("PaperSizeType"));
}

TEST(VellumarkTypeLibrary, DeclaresTheTwelveEnumerations)
{
    struct E {
        const char* name;
        const char* guid;
        std::vector<std::pair<const char*, int32_t>> constants;
    };
    const std::vector<E> expected = {
        {"ColorModeType", "{1CC6D249-061F-11D3-847E-0080C7951E9F}", {{"prPRCMMonochrome", 1}, {"prPRCMColor", 2}}},
        {"PrintQualityType", "{1CC6D24A-061F-11D3-847E-0080C7951E9F}",
         {{"prPRPQDraft", -1}, {"prPRPQLow", -2}, {"prPRPQMedium", -3}, {"prPRPQHigh", -4}}},
        {"WindowStateType", "{1CC6D24B-061F-11D3-847E-0080C7951E9F}", {{"Normal", 0}, {"Maximized", 2}}},
        {"OrientationType", "{1CC6D24C-061F-11D3-847E-0080C7951E9F}", {{"prPortrait", 1}, {"prLandscape", 2}}},
        {"PaperBinType", "{1CC6D24D-061F-11D3-847E-0080C7951E9F}",
         {{"prUpper", 1}, {"prLower", 2}, {"prMiddle", 3}, {"prManual", 4}, {"prAuto", 7}}},
        {"PaperSizeType", "{1CC6D24E-061F-11D3-847E-0080C7951E9F}", {}},
        {"OutputType", "{1CC6D24F-061F-11D3-847E-0080C7951E9F}",
         {{"PREVIEW_PRINTER", 0}, {"PREVIEW_SCREEN", 1}, {"PREVIEW_STRUCTURED", 2}, {"PREVIEW_TEXTFILE", 3},
          {"PREVIEW_HTMLFILE", 4}, {"PREVIEW_PRINTER_DIALOG", 5}}},
        {"DrawStyleType", "{1CC6D250-061F-11D3-847E-0080C7951E9F}",
         {{"prSolid", 0}, {"prDash", 1}, {"prDot", 2}, {"prDash_Dot", 3}, {"prDash_Dot_Dot", 4}, {"prInvisible", 5},
          {"prInside_Solid", 6}, {"prUnchanged", 7}}},
        {"ALIGN", "{1CC6D251-061F-11D3-847E-0080C7951E9F}", {{"prLeft", 0}, {"prRight", 1}, {"prCenter", 2}}},
        {"ALIGNVERT", "{1CC6D252-061F-11D3-847E-0080C7951E9F}", {{"prTop", 0}, {"prBottom", 1}}},
        {"COLTYPE", "{1CC6D253-061F-11D3-847E-0080C7951E9F}", {{"prString", 0}, {"prNumeric", 1}, {"prDate", 2}}},
        {"CALCULATIONTYPE", "{1CC6D254-061F-11D3-847E-0080C7951E9F}",
         {{"prCount", 0}, {"prSum", 1}, {"prMin", 2}, {"prMax", 3}, {"prAvg", 4}}},
    };
    const TypeLibDesc& lib = Vellumark::typeLib();
    ASSERT_EQ(lib.enums.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const EnumDesc& e = lib.enums[i];
        EXPECT_EQ(e.name, QString::fromLatin1(expected[i].name));
        EXPECT_EQ(e.guid, guid(expected[i].guid)) << expected[i].name;
        if (expected[i].constants.empty())
            continue;
        ASSERT_EQ(e.constants.size(), expected[i].constants.size()) << expected[i].name;
        for (size_t k = 0; k < e.constants.size(); ++k) {
            EXPECT_EQ(e.constants[k].name, QString::fromLatin1(expected[i].constants[k].first));
            EXPECT_EQ(e.constants[k].value, expected[i].constants[k].second);
        }
    }

    // The paper sizes are the 41 paper codes; C5 (28) is declared after C4 (30).
    const EnumDesc* paper = lib.findEnum(u"PaperSizeType");
    ASSERT_EQ(paper->constants.size(), 41u);
    std::vector<int32_t> values;
    for (const EnumConstant& c : paper->constants)
        values.push_back(c.value);
    std::vector<int32_t> inOrder;
    for (int32_t v = 1; v <= 27; ++v)
        inOrder.push_back(v);
    inOrder.insert(inOrder.end(), {29, 30, 28});
    for (int32_t v = 31; v <= 41; ++v)
        inOrder.push_back(v);
    EXPECT_EQ(values, inOrder);
    EXPECT_EQ(paper->constants[0].name, QStringLiteral("prPRPSLetter"));
    EXPECT_EQ(paper->constants[8].name, QStringLiteral("prPRPSA4"));
    EXPECT_EQ(paper->constants[29].name, QStringLiteral("prPRPSEnvC5"));
    EXPECT_EQ(paper->constants[40].name, QStringLiteral("prPRPSFanfoldLglGerman"));
}

// The interface definition file in preview/resources is generated from the table. When the table
// changes, refresh it with
//     VELLUMARK_WRITE_IDL=1 build*/bin/test_control --gtest_filter='VellumarkTypeLibrary.InterfaceDefinition*'
TEST(VellumarkTypeLibrary, InterfaceDefinitionFileMatchesTheTable)
{
    const QString path = testenv::sourceDir() + QStringLiteral("/preview/resources/Vellumark.idl");
    const QByteArray generated = Vellumark::interfaceDefinition().toUtf8();
    if (qEnvironmentVariableIsSet("VELLUMARK_WRITE_IDL")) {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(generated);
        return;
    }
    QFile in(path);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << qPrintable(path) << " is missing";
    EXPECT_TRUE(in.readAll() == generated)
        << qPrintable(path) << " differs from the member table; regenerate it with\n"
        << "  VELLUMARK_WRITE_IDL=1 <build>/bin/test_control "
           "--gtest_filter='VellumarkTypeLibrary.InterfaceDefinition*'";

    // A few lines a reader looks for.
    const QString text = QString::fromUtf8(generated);
    EXPECT_TRUE(text.contains(QStringLiteral("[id(0x68030036), propput] HRESULT FontSize([in] float* value);")));
    EXPECT_TRUE(text.contains(QStringLiteral("[id(-552)] HRESULT About();")));
    EXPECT_TRUE(text.contains(QStringLiteral("[id(0x60030075), hidden] HRESULT GenerateCustomButton();")));
    EXPECT_TRUE(text.contains(QStringLiteral("coclass PrintPreview")));
}
