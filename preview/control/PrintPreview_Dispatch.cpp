// The handlers of the dispatch interface `_PrintPreview`: each accessor of the member table calls the
// control's member of the same name. Arguments arrive already converted to the types the table
// declares.
#include "platform/runtime/Errors.h"
#include "preview/control/PreviewOptions.h"
#include "preview/control/PrintPreview.h"

using namespace platform::com;
using namespace platform::runtime;
using namespace Vellumark;

namespace {

// The empty Variant that every method and let handler returns, so a sub or a let gives the caller
// no value.
Variant nothingReturned()
{
    return Variant();
}

} // namespace

// Binds each id of the dispatch interface to a lambda that captures this, so a handler only runs
// while the control it was registered on exists.
void PrintPreview::registerHandlers()
{
    // Each id is registered as a get, a let, a set or a method, and a call reaches only the
    // handler registered for its own id and kind.
    Dispatcher& d = dispatcher();
    using Args = DispatchArgs;

    // A property whose get and let forward to a getter and a setter of this control.
#define PREVIEW_PROPERTY(Name, conversion)                                                                 \
    d.onGet(id##Name, [this](Args&) { return Variant(Name()); });                                          \
    d.onLet(id##Name, [this](Args& a) {                                                                    \
        set##Name(a.value().conversion());                                                                 \
        return nothingReturned();                                                                          \
    })
// PREVIEW_PROPERTY's let converts the incoming value with the named Variant conversion before
// calling set##Name, and its get wraps the getter's result in a Variant; PREVIEW_READONLY
// registers no let, so those ids have no let handler here.
#define PREVIEW_READONLY(Name) d.onGet(id##Name, [this](Args&) { return Variant(Name()); })

    // ---- pen and document, forwarded ----
    PREVIEW_PROPERTY(CurrentX, toInteger);
    PREVIEW_PROPERTY(CurrentY, toInteger);
    PREVIEW_PROPERTY(DrawWidth, toInteger);
    PREVIEW_PROPERTY(FontBold, toBoolean);
    PREVIEW_PROPERTY(FontItalic, toBoolean);
    PREVIEW_PROPERTY(FontSize, toSingle);
    PREVIEW_PROPERTY(FontStrikethru, toBoolean);
    PREVIEW_PROPERTY(FontUnderline, toBoolean);
    PREVIEW_PROPERTY(Page, toInteger);
    PREVIEW_PROPERTY(Text, toString);
    PREVIEW_PROPERTY(FontName, toString);
    PREVIEW_READONLY(TwipsPerPixelX);
    PREVIEW_READONLY(TwipsPerPixelY);
    PREVIEW_READONLY(Height);
    PREVIEW_READONLY(Width);
    PREVIEW_READONLY(CurrentPage);
    // TextHeightPreview and TextWidthPreview are gets that take an argument, the text to measure
    // at position 0, rather than methods.
    d.onGet(idTextHeightPreview, [this](Args& a) { return Variant(TextHeightPreview(a.bstr(0))); });
    d.onGet(idTextWidthPreview, [this](Args& a) { return Variant(TextWidthPreview(a.bstr(0))); });
    // Count, MarginWidth and MarginHeight take no argument yet are registered as methods, not
    // gets.
    d.onMethod(idCount, [this](Args&) { return Variant(Count()); });
    d.onMethod(idMarginWidth, [this](Args&) { return Variant(MarginWidth()); });
    d.onMethod(idMarginHeight, [this](Args&) { return Variant(MarginHeight()); });

    // The optional arguments are handed over as the raw Variants, so an omitted one reaches
    // EndDocument still marked missing and the member decides what it means.
    d.onMethod(idEndDocument, [this](Args& a) {
        EndDocument(a[0], a[1]);
        return nothingReturned();
    });
    d.onMethod(idNewPages, [this](Args& a) {
        NewPages(a[0]);
        return nothingReturned();
    });
    d.onMethod(idTraceLine, [this](Args& a) {
        // The four coordinates are narrowed to 16-bit integers, while colour and style stay
        // Variants so that their omission can be seen.
        TraceLine(a.i2(0), a.i2(1), a.i2(2), a.i2(3), a[4], a[5]);
        return nothingReturned();
    });
    d.onMethod(idTracePSet, [this](Args& a) {
        TracePSet(a.i2(0), a.i2(1), a[2]);
        return nothingReturned();
    });
    d.onMethod(idTraceCircle, [this](Args& a) {
        // The radius is read as a single-precision float; start, end and aspect stay Variants like
        // the colour.
        TraceCircle(a.i2(0), a.i2(1), a.r4(2), a[3], a[4], a[5], a[6]);
        return nothingReturned();
    });
    d.onMethod(idPreview, [this](Args& a) {
        Preview(a[0]);
        return nothingReturned();
    });
    d.onMethod(idPreviewAlign, [this](Args& a) {
        // Only the first argument keeps its Variant form; the alignment is read as a 32-bit
        // integer.
        PreviewAlign(a[0], a.i4(1));
        return nothingReturned();
    });
    d.onMethod(idLoadStructured, [this](Args& a) {
        LoadStructured(a.bstr(0));
        return nothingReturned();
    });
    d.onMethod(idLoadStructuredAppend, [this](Args& a) {
        // The page is copied into a local because the member takes it by reference; after the call
        // the changed value is written back into argument 1.
        int16_t page = a.i2(1);
        LoadStructuredAppend(a.bstr(0), page);
        a[1] = Variant(page);
        return nothingReturned();
    });
    d.onMethod(idKillDoc, [this](Args&) {
        KillDoc();
        return nothingReturned();
    });
    d.onMethod(idAbout, [this](Args&) {
        About();
        return nothingReturned();
    });
    d.onMethod(idLoadTextFile, [this](Args& a) {
        LoadTextFile(a.bstr(0));
        return nothingReturned();
    });
    d.onMethod(idLoadTextFileCharNewPage, [this](Args& a) {
        LoadTextFileCharNewPage(a.bstr(0), a.bstr(1));
        return nothingReturned();
    });
    d.onMethod(idDrawCheckBox, [this](Args& a) {
        DrawCheckBox(a.i2(0), a.i2(1), a.i2(2), a.i2(3), a.boolean(4), a.boolean(5));
        return nothingReturned();
    });
    d.onMethod(idDrawRadio, [this](Args& a) {
        // Unlike the other figures, the radio's width is read as a double.
        DrawRadio(a.i2(0), a.i2(1), a.r8(2), a.boolean(3));
        return nothingReturned();
    });
    d.onMethod(idDrawPageBorder, [this](Args&) {
        DrawPageBorder();
        return nothingReturned();
    });
    d.onMethod(idDrawPicture, [this](Args& a) {
        DrawPicture(a.bstr(0), a.i2(1), a.i2(2));
        return nothingReturned();
    });
    d.onMethod(idPreviewBMP, [this](Args& a) {
        PreviewBMP(a.bstr(0));
        return nothingReturned();
    });
    d.onMethod(idPrintPageNumber, [this](Args& a) {
        PrintPageNumber(a.i4(0), a.i4(1));
        return nothingReturned();
    });

    // ---- settings of this instance ----
    PREVIEW_PROPERTY(DrawStyle, toLong);
    PREVIEW_PROPERTY(Orientation, toLong);
    PREVIEW_PROPERTY(TextRotation, toInteger);
    PREVIEW_PROPERTY(OutputFile, toString);
    PREVIEW_PROPERTY(Output, toLong);
    PREVIEW_PROPERTY(WindowState, toLong);
    PREVIEW_PROPERTY(PaperBin, toLong);
    PREVIEW_PROPERTY(PaperSize, toLong);
    PREVIEW_PROPERTY(BackColor, toLong);
    PREVIEW_PROPERTY(ForeColor, toLong);
    PREVIEW_PROPERTY(ShowBoxHeader, toBoolean);
    PREVIEW_PROPERTY(ShowColumNameUnderLine, toBoolean);
    // ColorMode and PrintQuality are read back as 16-bit values but their lets convert with
    // toLong, matching setters that take int32_t.
    PREVIEW_PROPERTY(ColorMode, toLong);
    PREVIEW_PROPERTY(PrintQuality, toLong);
    d.onGet(idFont, [this](Args&) { return Variant(Font()); });
    // The font is an object, so it is registered as a set, not a let. A non-null object without
    // IFontDisp raises a type mismatch before setFont runs, while Nothing reaches setFont as a
    // null font.
    d.onSet(idFont, [this](Args& a) {
        const ComPtr<IUnknown> object = a.value().toObject();
        ComPtr<IFontDisp> font = queryInterface<IFontDisp>(object);
        if (object && !font)
            raiseError(errTypeMismatch);
        setFont(font);
        return nothingReturned();
    });

    // ---- process-wide options ----
    PREVIEW_PROPERTY(AppName, toString);
    PREVIEW_PROPERTY(ReportTitle, toString);
    PREVIEW_PROPERTY(ShowDate, toBoolean);
    PREVIEW_PROPERTY(ShowPage, toBoolean);
    // The report date is converted to an OleDate before the let.
    PREVIEW_PROPERTY(ReportDate, toDate);
    PREVIEW_PROPERTY(ReportLines, toBoolean);
    PREVIEW_PROPERTY(SpaceBetweenColumns, toInteger);
    PREVIEW_PROPERTY(WordWrap, toBoolean);
    PREVIEW_PROPERTY(EnableSaveFileOption, toBoolean);
    PREVIEW_PROPERTY(UseGradientTitleBar, toBoolean);
    PREVIEW_PROPERTY(Charset, toInteger);
    PREVIEW_PROPERTY(Caption, toString);
    PREVIEW_PROPERTY(ModifyInterfaceText, toBoolean);
    PREVIEW_PROPERTY(PreviewModal, toBoolean);
    PREVIEW_PROPERTY(ShowHideIconStatusbar, toBoolean);
    PREVIEW_PROPERTY(ZoomCursor, toBoolean);
    PREVIEW_PROPERTY(ToolbarIE4, toBoolean);
    PREVIEW_PROPERTY(AllowDialogPrinter, toBoolean);
    PREVIEW_PROPERTY(Zoom, toInteger);
    // TotalPages is registered with a let as well, so a let reaches setTotalPages and the errors
    // it raises.
    PREVIEW_PROPERTY(TotalPages, toLong);
    PREVIEW_PROPERTY(PrintCopies, toInteger);
    // DeviceName, DriverName and Port have only gets; each get asks the current printer.
    PREVIEW_READONLY(DeviceName);
    PREVIEW_READONLY(DriverName);
    PREVIEW_READONLY(Port);
    PREVIEW_PROPERTY(ShowHidePrintButton, toBoolean);
    PREVIEW_PROPERTY(ShowHideFindButton, toBoolean);
    PREVIEW_PROPERTY(ShowHideZoomButton, toBoolean);
    PREVIEW_PROPERTY(ShowToolbar, toBoolean);
    PREVIEW_PROPERTY(ShowCustomButton, toBoolean);

    // Version and GenerateCustomButton are methods; only Version returns a value.
    d.onMethod(idVersion, [this](Args&) { return Variant(Version()); });
    d.onMethod(idGenerateCustomButton, [this](Args&) {
        GenerateCustomButton();
        return nothingReturned();
    });

    // ---- named styles ----
    d.onMethod(idAddStyle, [this](Args& a) {
        // All eight arguments are read here, the colours as 32-bit integers; the defaults declared
        // on AddStyle apply only to C++ callers.
        AddStyle(a.bstr(0), a.bstr(1), a.r4(2), a.boolean(3), a.boolean(4), a.boolean(5), a.i4(6), a.i4(7));
        return nothingReturned();
    });
    d.onMethod(idApplyStyle, [this](Args& a) {
        ApplyStyle(a.bstr(0));
        return nothingReturned();
    });
    // GetStyle and GetAllStyles are methods that return their text rather than gets.
    d.onMethod(idGetStyle, [this](Args& a) { return Variant(GetStyle(a.bstr(0))); });
    d.onMethod(idGetAllStyles, [this](Args&) { return Variant(GetAllStyles()); });

    // ---- interface language and texts ----
#define PREVIEW_LANGUAGE(Name)                                                                             \
    d.onMethod(id##Name, [this](Args&) {                                                                   \
        Name();                                                                                            \
        return nothingReturned();                                                                          \
    })
    // Each language method only sets Traduct_Module::nLanguageBase, in steps of 1000 from English
    // at 0 to Turkish at 9000.
    PREVIEW_LANGUAGE(SetLanguageEnglish);
    PREVIEW_LANGUAGE(SetLanguageFrench);
    PREVIEW_LANGUAGE(SetLanguageSpanish);
    PREVIEW_LANGUAGE(SetLanguageGerman);
    PREVIEW_LANGUAGE(SetLanguageDutch);
    PREVIEW_LANGUAGE(SetLanguageItalian);
    PREVIEW_LANGUAGE(SetLanguageDanish);
    PREVIEW_LANGUAGE(SetLanguagePortuguese);
    PREVIEW_LANGUAGE(SetLanguageHungarian);
    PREVIEW_LANGUAGE(SetLanguageTurkish);
#undef PREVIEW_LANGUAGE
    // The string number is read as a 32-bit integer and used as the key "ID" plus that number.
    d.onMethod(idGetInterfaceText, [this](Args& a) { return Variant(GetInterfaceText(a.i4(0))); });
    d.onMethod(idSetInterfaceText, [this](Args& a) {
        SetInterfaceText(a.i4(0), a.bstr(1));
        return nothingReturned();
    });

    // ---- report generator ----
    d.onMethod(idReport_AddColumns, [this](Args& a) {
        Report_AddColumns(a.bstr(0), a.bstr(1), a.i4(2), a.boolean(3), a.i4(4));
        return nothingReturned();
    });
    d.onMethod(idReport_AddData, [this](Args& a) {
        // rest(0) passes every argument from position 0 onward as one span, so a row can carry any
        // number of values.
        Report_AddData(a.rest(0));
        return nothingReturned();
    });
    d.onMethod(idReport_PreviewReport, [this](Args&) {
        Report_PreviewReport();
        return nothingReturned();
    });
    d.onMethod(idReport_AddSort, [this](Args& a) {
        Report_AddSort(a.i2(0));
        return nothingReturned();
    });
    d.onMethod(idReport_OrderSort, [this](Args& a) {
        Report_OrderSort(a.boolean(0));
        return nothingReturned();
    });
    d.onMethod(idReport_AddCalculation, [this](Args& a) {
        Report_AddCalculation(a.i2(0), a.i2(1), a.i4(2));
        return nothingReturned();
    });
    d.onMethod(idReport_Query, [this](Args& a) {
        // The database is passed as the raw Variant, since Report_Query works on it as an object,
        // and the query text is converted.
        Report_Query(a[0], a.bstr(1));
        return nothingReturned();
    });
    d.onMethod(idGridPreview, [this](Args& a) {
        // Each grid handler passes the grid as the raw Variant, leaving the member to read it
        // late-bound by member name.
        GridPreview(a[0]);
        return nothingReturned();
    });
    d.onMethod(idDBGridPreview, [this](Args& a) {
        DBGridPreview(a[0]);
        return nothingReturned();
    });
    d.onMethod(idMSFlexGridPreview, [this](Args& a) {
        MSFlexGridPreview(a[0]);
        return nothingReturned();
    });

#undef PREVIEW_READONLY
#undef PREVIEW_PROPERTY
}
