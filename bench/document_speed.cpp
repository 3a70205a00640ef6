// bench-links: Preview
// The document engine against plain peers of the same work, in one process, as median ratios of
// interleaved rounds:
//   structured load into an empty document, and replacing a full one   vs fread of the same bytes
//   structured save                                                     vs fwrite of the same bytes, and
//                                                                          vs fwrite + fsync of them
//   recording text records with Preview                                 vs a plain fill of the 218-byte images
//   one 200-record page of a 100,000-record document                    vs the same page of 1,000 records,
//                                                                          and vs a QPicture replay of it
//   text and HTML export                                                vs std::stable_sort of the same keys,
//                                                                          and vs that sort followed by
//                                                                          fwrite + fsync of the file
// and the growth of recording, save, load, sort and rendering from 1,000 to 1,000,000 records.
// Run: bench_document_speed [rounds [rows]]: 11 rounds by default; rows is a comma-separated choice of
// load, save, record, render, export and growth (all by default), or export1m: only the text and HTML
// exports of a 1,000,000-record document, timed round by round (for profiling the large export).
#include "bench/BenchDocuments.h"
#include "bench/BenchRatio.h"
#include "platform/forms/PictureBox.h"
#include "platform/printing/Printer.h"
#include "platform/runtime/Variant.h"
#include "preview/engine/PreviewGlobals.h"
#include "preview/engine/StructuredRecord.h"
#include "preview/engine/clsvPreview.h"
#include "preview/window/frmPreview.h"
#include "tests/support/TestEnvironment.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPicture>
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <tuple>
#include <vector>
#include <unistd.h>

using namespace PreviewGlobals;
using platform::runtime::Variant;

namespace {

QString gDir;
int gRounds = 11;

// Keeps the compiler from dropping work whose result is not used.
void benchmarkKeep(const void* p) { asm volatile("" : : "r"(p) : "memory"); }

QString file(const char* name) { return gDir + QLatin1Char('/') + QLatin1String(name); }

void prepareDocument()
{
    clsvPreview& doc = vPreview();
    doc.KillDoc();
    doc.setOrientation(1);
    doc.setFontName(QStringLiteral("Arial"));
    doc.setFontSize(10);
    doc.setForeColor(0);
}

// A document of `records` records: mostly text, a line and a circle in every ten, pages of 100.
void recordMixed(int records)
{
    prepareDocument();
    benchdoc::recordMixedRecords(records);
}

// Pages of 200 records, 150 texts in three columns and 50 lines, as a report page.
void recordPages(int records)
{
    prepareDocument();
    vPreview().setFontSize(9);
    benchdoc::recordReportPages(records);
}

QByteArray readFile(const QString& name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The file's bytes read with fread into new memory, as a load must put the document into new memory.
void plainRead(const QString& name)
{
    FILE* f = std::fopen(name.toLocal8Bit().constData(), "rb");
    std::fseek(f, 0, SEEK_END);
    const size_t size = size_t(std::ftell(f));
    std::fseek(f, 0, SEEK_SET);
    std::unique_ptr<char[]> into(new char[size]);
    if (std::fread(into.get(), 1, size, f) != size)
        std::abort();
    std::fclose(f);
    benchmarkKeep(into.get());
}

// With `flush`, the bytes are also on disk before the file is closed, as a safe save must know.
void plainWrite(const QString& name, const QByteArray& bytes, bool flush = false)
{
    FILE* f = std::fopen(name.toLocal8Bit().constData(), "wb");
    if (std::fwrite(bytes.constData(), 1, size_t(bytes.size()), f) != size_t(bytes.size()))
        std::abort();
    if (flush && (std::fflush(f) != 0 || ::fsync(fileno(f)) != 0))
        std::abort();
    std::fclose(f);
}

void save(const QString& name)
{
    vPreview().setOutputFile(name);
    vPreview().EndDocument(Variant(int16_t(PREVIEW_STRUCTURED_KEEP)));
}

void structuredRows(bool load, bool saving)
{
    if (!load && !saving)
        return;
    recordMixed(100000);
    const QString str = file("doc.str");
    save(str);
    const QByteArray bytes = readFile(str);
    if (load) {
        benchratio::compare("structured load into an empty document", gRounds, [&] { vPreview().LoadStructured(str); },
                            [&] { plainRead(str); }, [] { vPreview().KillDoc(); });
        benchratio::compare("structured load replacing a full document", gRounds,
                            [&] { vPreview().LoadStructured(str); }, [&] { plainRead(str); },
                            [&] { vPreview().LoadStructured(str); });
    }
    if (saving) {
        // Each side starts with nothing left to write: the plain write leaves its bytes for the
        // system to write later, which would otherwise fall into the save's own flush.
        const auto settle = [] { ::sync(); };
        benchratio::compare("structured save", gRounds, [&] { save(str); }, [&] { plainWrite(file("plain.bin"), bytes); },
                            settle);
        benchratio::compare("structured save vs fwrite + fsync", gRounds, [&] { save(str); },
                            [&] { plainWrite(file("plain.bin"), bytes, true); }, settle);
    }
}

void recordingRow()
{
    const QString text = QStringLiteral("Balance carried forward 1,234.56 to the next month");
    const Variant value(text);
    // The peer fills records in memory it already has, as the document does with the record room a
    // killed document leaves: both sides then measure the work, not the system's first touch of pages.
    std::vector<std::array<char, StructuredRecord::Size>> plain(100000);
    clsPreviewLine model;
    model.sFontName = QStringLiteral("Arial");
    model.dFontSize = 10;
    model.sText = text;
    char image[StructuredRecord::Size];
    LineToImage(model, image);
    const auto r = benchratio::compare(
        "recording 100,000 text records", gRounds,
        [&] {
            clsvPreview& doc = vPreview();
            for (int i = 0; i < 100000; ++i) {
                if (i % 60 == 59)
                    doc.NewPages();
                doc.Preview(value);
            }
        },
        [&] {
            std::vector<std::array<char, StructuredRecord::Size>>& fresh = plain;
            int16_t page = 0, count = 0;
            for (int i = 0; i < 100000; ++i) {
                if (i % 60 == 59) {
                    ++page;
                    count = 0;
                }
                std::memcpy(fresh[size_t(i)].data(), image, sizeof image);
                std::memcpy(fresh[size_t(i)].data() + 54, &page, 2);
                std::memcpy(fresh[size_t(i)].data() + 56, &count, 2);
                ++count;
            }
            benchratio::keep(fresh.data());
        },
        [] { prepareDocument(); });
    std::printf("%-44s %.2f M records/s\n", "recording rate", 100000.0 / r.work_ms / 1000.0);
}

// The page's own drawing recorded once into a QPicture and replayed onto an image of the canvas's size.
double renderRow(int records)
{
    recordPages(records);
    clsvPreview& doc = vPreview();
    const int16_t page = int16_t(nLastPage / 2);
    const Variant noShow(false);
    doc.Screen_Collection(true, page, noShow);
    // The canvas at 96 DPI: 15 twips a pixel.
    const platform::forms::Picture shown = frmPreview::instance().pictPreview(0).Image();
    const QImage canvas(int(shown.Width() / 15), int(shown.Height() / 15), QImage::Format_RGB32);
    QPicture picture;
    {
        QPainter p(&picture);
        QFont font(QStringLiteral("Arial"));
        font.setPointSizeF(9);
        p.setFont(font);
        p.setPen(QColor(0x99, 0x66, 0x33));
        const double px = canvas.width() / 11906.0;
        for (int k = 0; k < 200; ++k) {
            if (k < 150)
                p.drawText(QPointF((247 + 720 + (k % 3) * 3600) * px, (247 + 720 + (k / 3) * 280) * px + 12),
                           QStringLiteral("Balance carried forward 1,234.56"));
            else
                p.drawLine(QPointF(967 * px, (967 + (k - 150) * 280) * px), QPointF(11247 * px, (967 + (k - 150) * 280) * px));
        }
    }
    QImage target(canvas.size(), QImage::Format_RGB32);
    char name[80];
    std::snprintf(name, sizeof name, "one page of %d records vs QPicture", records);
    const auto r = benchratio::compare(name, gRounds, [&] { doc.Screen_Collection(true, page, noShow); },
                                       [&] {
                                           target.fill(Qt::white);
                                           QPainter p(&target);
                                           p.drawPicture(0, 0, picture);
                                       });
    return r.work_ms;
}

void exportRows()
{
    recordMixed(100000);
    clsvPreview& doc = vPreview();
    // The peer: the records' sort keys (as the exports sort them) ordered by std::stable_sort.
    struct Keyed {
        QString key;
        const clsPreviewLine* line;
    };
    std::vector<Keyed> keys;
    for (const clsPreviewLinePtr& line : colPreviewLines())
        keys.push_back(Keyed{line->sKey.isEmpty() ? PreviewSortKey(line->nPage, line->nCurrentY) : line->sKey, line.get()});
    std::vector<Keyed> work;
    auto sortPeer = [&] {
        work = keys;
        std::stable_sort(work.begin(), work.end(), [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
    };
    struct Export {
        const char* name;
        const char* diskName;  // the row against the sort and a flushed write of the same file
        int16_t mode;
        QString path;
    };
    const Export exports[] = {
        {"text export of 100,000 records vs stable_sort", "text export vs stable_sort + fwrite + fsync",
         PREVIEW_TEXTFILE_KEEP, file("doc.txt")},
        {"HTML export of 100,000 records vs stable_sort", "HTML export vs stable_sort + fwrite + fsync",
         PREVIEW_HTMLFILE_KEEP, file("doc.htm")},
    };
    for (const Export& e : exports) {
        const auto exportFile = [&] {
            doc.setOutputFile(e.path);
            doc.EndDocument(Variant(e.mode));
        };
        benchratio::compare(e.name, gRounds, exportFile, sortPeer);
        // How much of the export is the disk: the same sort, then the file's bytes written and
        // flushed as the export's safe replace does, each side starting with nothing left to write.
        const QByteArray bytes = readFile(e.path);
        benchratio::compare(e.diskName, gRounds, exportFile,
                            [&] {
                                sortPeer();
                                plainWrite(file("plain.out"), bytes, true);
                            },
                            [] { ::sync(); });
    }
}

// Time of one call, the median of a few.
double timeOf(int rounds, const std::function<void()>& f, const std::function<void()>& prepare = {})
{
    std::vector<double> t;
    for (int i = 0; i < rounds; ++i) {
        if (prepare)
            prepare();
        const auto t0 = std::chrono::steady_clock::now();
        f();
        t.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    return benchratio::median(t);
}

void growth()
{
    std::printf("\ngrowth (ms; x = factor over the size before)\n%10s %12s %12s %12s %12s %12s %12s\n", "records",
                "record", "save", "load", "plain read", "text export", "render page");
    double prev[6] = {};
    for (int n : {1000, 10000, 100000, 1000000}) {
        const int rounds = n >= 1000000 ? 3 : 5;
        const QString str = file("growth.str");
        double t[6];
        t[0] = timeOf(rounds, [&] { recordMixed(n); });
        t[1] = timeOf(rounds, [&] { save(str); });
        t[2] = timeOf(rounds, [&] { vPreview().LoadStructured(str); }, [] { vPreview().KillDoc(); });
        t[3] = timeOf(rounds, [&] { plainRead(str); });
        vPreview().setOutputFile(file("growth.txt"));
        t[4] = timeOf(rounds, [&] { vPreview().EndDocument(Variant(int16_t(PREVIEW_TEXTFILE_KEEP))); });
        recordPages(n);
        const int16_t page = int16_t(nLastPage / 2);
        t[5] = timeOf(rounds, [&] { vPreview().Screen_Collection(true, page, Variant(false)); });
        std::printf("%10d", n);
        for (int k = 0; k < 6; ++k) {
            if (prev[k] > 0)
                std::printf(" %7.2f x%-3.0f", t[k], t[k] / prev[k]);
            else
                std::printf(" %7.2f     ", t[k]);
            prev[k] = t[k];
        }
        std::printf("\n");
        std::fflush(stdout);
    }
}

// The text and HTML exports of one 1,000,000-record document, each call timed: what the growth's last
// row measures, without the rest of the table.
void largeExports()
{
    recordMixed(1000000);
    for (const auto& [name, mode, path] :
         {std::tuple{"text", PREVIEW_TEXTFILE_KEEP, "large.txt"}, std::tuple{"HTML", PREVIEW_HTMLFILE_KEEP, "large.htm"}}) {
        vPreview().setOutputFile(file(path));
        std::vector<double> t;
        for (int i = 0; i < gRounds; ++i)
            t.push_back(timeOf(1, [&] { vPreview().EndDocument(Variant(int16_t(mode))); }));
        std::printf("%s export of 1,000,000 records: median %.2f ms, fastest %.2f ms\n", name, benchratio::median(t),
                    *std::min_element(t.begin(), t.end()));
        std::fflush(stdout);
    }
}

} // namespace

int main(int argc, char** argv)
{
    testenv::prepareProcess();
    QApplication app(argc, argv);
    platform::printing::usePdfPrinter(testenv::makeTempSubdir("pdf"));
    gDir = testenv::makeTempSubdir("document_speed");
    if (argc > 1)
        gRounds = std::max(1, std::atoi(argv[1]));
    const QString rows = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("load,save,record,render,export,growth");
    auto wanted = [&](const char* row) { return rows.split(QLatin1Char(',')).contains(QLatin1String(row)); };
    vPreview().Constructor();
    vPreview().Width();
    vPreview().Height();

    structuredRows(wanted("load"), wanted("save"));
    if (wanted("record"))
        recordingRow();
    if (wanted("render")) {
        const double small = renderRow(1000);
        const double large = renderRow(100000);
        std::printf("%-44s %.2fx\n", "page of 100,000 records / page of 1,000", large / small);
    }
    if (wanted("export"))
        exportRows();
    if (wanted("growth"))
        growth();
    if (wanted("export1m"))
        largeExports();
    vPreview().KillDoc();
    return 0;
}
