#pragma once
// The runtime's Printer object and Printers collection.
//
// The Printers collection lists the CUPS queues, sorted by device name (case-insensitively, ties by
// exact text); every printer list of the layer ([PrinterPorts] of WIN.INI included) uses this order.
// When CUPS offers no queue it holds one PDF printer, device "PDF", driver "pdf", port "FILE:", which
// writes each print job to a new file of the PDF folder (PrinterSettings.h). The "Printers" setting
// can force the PDF printer or the state without any printer.
//
// A CUPS queue reports the driver "cups" (the spooler, as every queue goes through it) and its device
// URI as the port ("CUPS:" when CUPS does not tell it); commas there are written "%2C", since WIN.INI
// separates its fields with commas.
//
// Printer() is the one current printer of the process. It starts as the default printer (WIN.INI's
// [windows] Device, else the CUPS default, else the first of the collection); SetPrinter makes another
// printer of the collection current, with that printer's own defaults.
//
// Units are twips. The sheet is Width x Height; the printable area ScaleWidth x ScaleHeight lies
// within it (the margins: the device's own for a CUPS queue, a quarter inch on every side for the
// PDF printer). The drawing origin (CurrentX, CurrentY, the figures) is the sheet's top-left corner.
// The PDF printer starts on Letter, portrait, 600 dpi, colour, one copy, bin 7 (automatic).
//
// Without a printer every member fails: the settings and geometry with error 484 (printer
// information), the output with error 482 (printer error), described by why there is none.
//
// The CUPS scheduler is asked with a bound of a few seconds (listing its queues, making a queue's
// printer, taking a job): a scheduler that does not answer by then leaves no printer, or fails
// the job, instead of holding the caller. A queue's printer starts with the queue's own default
// paper and orientation. A queue's job is spooled to a file that has no name once it is open (so
// none outlives the job or the program) and handed to the scheduler when the job ends, every call
// of it over a connection of the job's own. Its bound is five seconds of the scheduler's silence,
// counted again from each chunk of the document the scheduler takes, within an overall limit of
// ten minutes; the window events (but for input) run meanwhile, so the wait window stays painted.
// Either the job printed (or goes on to print) and EndDoc says nothing, or EndDoc fails and the job
// does not print: the job counts as sent when the scheduler's answer to its document says it took
// it, or, that answer missing, when the scheduler says it completed the job (a cancel refused as
// too late says so too); otherwise it is cancelled. A scheduler that refuses the connection
// meanwhile is tried again while the bound lasts. When the job's fate cannot be learnt in time,
// EndDoc fails saying the job may still print, and the cancel is kept: a worker sends it once the
// scheduler answers again (for ten minutes), to that job alone (its uuid on the scheduler it was
// made on), and forgets it once the scheduler says the job is done or gone.
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class QImage;
class QPainter;

namespace platform::forms {
class Picture;
}

namespace platform::printing {

// One entry of the Printers collection.
class PrinterDevice {
public:
    enum class Kind { Cups, Pdf };
    PrinterDevice(Kind kind, QString deviceName, QString driverName, QString port)
        : m_kind(kind), m_deviceName(std::move(deviceName)), m_driverName(std::move(driverName)),
          m_port(std::move(port)) {}
    const QString& DeviceName() const { return m_deviceName; }
    const QString& DriverName() const { return m_driverName; }
    const QString& Port() const { return m_port; }
    Kind kind() const { return m_kind; }
    // The folder a printer that writes files puts its jobs into (as the setting names it now); empty
    // for a queue.
    QString outputFolder() const;

private:
    Kind m_kind;
    QString m_deviceName;
    QString m_driverName;
    QString m_port;
};

class PrintersCollection {
public:
    int32_t Count() const;
    // 0-based; error 9 outside 0..Count-1.
    const PrinterDevice& Item(int32_t index) const;
    const PrinterDevice& operator()(int32_t index) const { return Item(index); }
};

// The collection of the process (enumerated on first use and by resetPrinters).
PrintersCollection& Printers();

// The figure kinds of Line: a line, the outline of a box, a filled box.
enum class LineShape { Line, Box, FilledBox };

class PrinterObject {
public:
    ~PrinterObject();
    PrinterObject(const PrinterObject&) = delete;
    PrinterObject& operator=(const PrinterObject&) = delete;

    // The device (error 484 without a printer).
    QString DeviceName() const;
    QString DriverName() const;
    QString Port() const;

    // The sheet in whole twips, in the current orientation.
    int32_t Width() const;
    int32_t Height() const;
    // The printable area in twips.
    double ScaleWidth() const;
    double ScaleHeight() const;
    // 1440 / device dots per inch.
    double TwipsPerPixelX() const;
    double TwipsPerPixelY() const;

    // 1 portrait, 2 landscape; another value is error 380. Turning the sheet swaps Width and Height.
    int16_t Orientation() const;
    void setOrientation(int32_t value);
    // The Windows paper-size codes (1 Letter, 5 Legal, 9 A4, ...; 256 for a size without a code); a
    // code the printer does not offer is error 380.
    int16_t PaperSize() const;
    void setPaperSize(int32_t value);
    // The Windows bin codes (1 upper, 2 lower, 3 middle, 4 manual, 5 envelope, 6 envelope manual,
    // 7 automatic, 8 tractor, 9 small format, 10 large format, 11 large capacity, 14 cassette,
    // 15 form source); another value is error 380.
    int16_t PaperBin() const;
    void setPaperBin(int32_t value);
    // 1 to 9999; another value is error 380.
    int16_t Copies() const;
    void setCopies(int32_t value);
    // -1 draft, -2 low, -3 medium, -4 high (the device keeps its resolution), or a resolution in dots
    // per inch that the device offers (it becomes the device's resolution); else error 380.
    int16_t PrintQuality() const;
    void setPrintQuality(int32_t value);
    // 1 monochrome, 2 colour; else error 380.
    int16_t ColorMode() const;
    void setColorMode(int32_t value);

    // The faces the printer offers, in one stable sorted order; index 0-based, error 381 outside.
    int32_t FontCount() const;
    QString Fonts(int32_t index) const;

    // The printer's device context: an opaque non-zero handle, valid while this printer is current
    // (printerFromDC resolves it for the layer's GDI functions).
    uintptr_t hDC() const;

    // Drawing state (the font applies to the next output).
    QString FontName() const;
    void setFontName(const QString& face);
    double FontSize() const;
    void setFontSize(double points);
    bool FontBold() const;
    void setFontBold(bool on);
    bool FontItalic() const;
    void setFontItalic(bool on);
    bool FontUnderline() const;
    void setFontUnderline(bool on);
    bool FontStrikethru() const;
    void setFontStrikethru(bool on);
    int16_t FontCharset() const;
    void setFontCharset(int32_t charset);
    bool FontTransparent() const;
    void setFontTransparent(bool on);
    int32_t ForeColor() const;             // 0x00BBGGRR
    void setForeColor(int32_t color);
    int16_t DrawWidth() const;             // device pixels, 1 to 32767; else error 380
    void setDrawWidth(int32_t pixels);
    int16_t DrawStyle() const;             // 0 solid ... 6 inside solid; else error 380
    void setDrawStyle(int32_t style);
    double CurrentX() const;
    void setCurrentX(double x);
    double CurrentY() const;
    void setCurrentY(double y);

    // Text measured in the current font, twips.
    double TextWidth(const QString& text) const;
    double TextHeight(const QString& text) const;

    // Output. The first output after EndDoc (or ever) starts a job and its first page.
    // Print writes the text at the current position (its cell's top-left corner), then moves to the
    // start of the next line (CurrentX 0, CurrentY one text height down).
    void Print(const QString& text = {});
    // A figure in `color` (the ForeColor when absent), lines DrawWidth pixels wide in DrawStyle.
    void Line(double x1, double y1, double x2, double y2, std::optional<int32_t> color = {},
              LineShape shape = LineShape::Line);
    // A circle, ellipse (aspect: height / width) or arc from `start` to `end` radians
    // counter-clockwise (equal angles: the whole figure).
    void Circle(double x, double y, double radius, std::optional<int32_t> color = {}, double start = 0,
                double end = 0, double aspect = 1);
    void PSet(double x, double y, std::optional<int32_t> color = {});
    // A picture at its natural size (its own resolution, 96 dpi when it gives none) with its top-left
    // corner at (x, y).
    void PaintPicture(const QImage& picture, double x, double y);
    // A picture of the forms layer at its natural size, Width x Height twips (the size it shows at on
    // the screen), with its top-left corner at (x, y). An empty picture is error 481 and starts no job.
    void PaintPicture(const platform::forms::Picture& picture, double x, double y);
    // Ends the page and starts the next one (within the job; starts the job when none is open).
    void NewPage();
    // Ends the job (nothing when no job is open). Error 482, described, when the job did not go
    // out: its file could not be written whole (the PDF printer's file is then removed), the queue
    // refused it or the scheduler did not take it, or output since the last EndDoc could not start
    // the job at all.
    void EndDoc();
    // Abandons the job: nothing of it is printed (the PDF printer's file is removed).
    void KillDoc();
    // The page being printed, 1-based (0 when no job is open).
    int16_t Page() const;

    // Layer-internal: the painter of the open page (opens the job and its page when none is open),
    // in device pixels with the origin at the sheet's top-left corner; and the device resolution.
    QPainter* outputPainter();
    int dotsPerInchX() const;
    int dotsPerInchY() const;

    struct State;

private:
    friend PrinterObject& Printer();
    friend void SetPrinter(const PrinterDevice& device);
    friend void resetPrinters();
    friend PrinterObject* printerFromDC(uintptr_t hdc);
    explicit PrinterObject(std::unique_ptr<State> state);
    std::shared_ptr<State> d;
};

// The current printer of the process.
PrinterObject& Printer();

// Makes the printer of the collection with this device name current, with its own defaults;
// error 5 for a device that is not in the collection.
void SetPrinter(const PrinterDevice& device);
void SetPrinter(int32_t index);

// The default printer of this user: the entry of the collection that WIN.INI's [windows] Device names,
// else the CUPS default, else the first; nullptr without a printer.
const PrinterDevice* defaultPrinterDevice();

// The printer behind a handle that hDC gave out; nullptr for any other value.
PrinterObject* printerFromDC(uintptr_t hdc);

// Test hooks. Each writes the "Printing" settings and drops the collection and the current printer,
// so the next use sees the new choice whatever CUPS has.
void usePdfPrinter(const QString& folder);
// As usePdfPrinter, with several PDF printers of these device names (for lists of printers).
void usePdfPrinters(const QString& folder, const QStringList& deviceNames);
void useNoPrinter();
void useSystemPrinters();
// Drops the enumerated collection and the current printer (the next use enumerates again).
void resetPrinters();
// The file of the PDF printer's last started job (empty when none).
QString lastPdfJobFile();
// The PDF printer's jobs since the last usePdfPrinter(s), in the order they started: the job's file
// and, for each of its pages, the paper bin in force when the page got its first output (a device
// takes a page's settings when the page starts; a page without output takes them at its end).
struct PdfJob {
    QString file;
    QList<int16_t> pageBins;
};
const std::vector<PdfJob>& pdfJobs();

// How long a queue's job waits on the scheduler: the silence that fails it (counted again from each
// chunk of the document the scheduler takes), the overall limit of its hand-over, and how long the
// cancels kept for jobs whose fate was not learnt keep being tried (milliseconds). The default
// values are the production ones; tests shorten them.
struct SchedulerBounds {
    int silenceMs = 5000;
    int jobLimitMs = 10 * 60 * 1000;
    int keptCancelMs = 10 * 60 * 1000;
};
void setSchedulerBounds(const SchedulerBounds& bounds);
// The cancels kept now; dropKeptCancels forgets them (their worker then ends).
int keptCancelCount();
void dropKeptCancels();

} // namespace platform::printing
