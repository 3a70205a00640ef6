// bench-links: Preview
// Word wrap against its plain peer, measuring the whole text once in the same font, for texts of
// words from 1,500 to 65,000 characters: each row is one Preview call with word wrap on, and the
// ratio staying about the same from row to row shows the wrap's work growing with the text's length.
// The font is small enough that every piece of the longest text still lands on the page.
// Run: bench_word_wrap [rounds [largest]]: 5 rounds by default, texts up to `largest` characters
// (65,000 by default).
#include "bench/BenchRatio.h"
#include "platform/printing/Printer.h"
#include "platform/runtime/Variant.h"
#include "preview/engine/PreviewGlobals.h"
#include "preview/engine/clsvPreview.h"
#include "tests/support/TestEnvironment.h"

#include <QApplication>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

using namespace PreviewGlobals;
using platform::runtime::Variant;

namespace {

// Words of 1 to 12 letters between blanks, with a comma, a full stop or a hyphen now and then.
QString wordsText(int size)
{
    uint32_t state = 12345;
    const auto next = [&state](uint32_t n) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % n;
    };
    static const QString letters = QStringLiteral("etaoinshrdlucmfwypvbgkqjxz");
    static const QString joins = QStringLiteral("       ,.-");
    QString text;
    while (text.size() < size) {
        const uint32_t length = 1 + next(12);
        for (uint32_t i = 0; i < length; ++i)
            text += letters.at(next(uint32_t(letters.size())));
        text += joins.at(next(uint32_t(joins.size())));
    }
    return text.left(size);
}

void prepareDocument()
{
    clsvPreview& doc = vPreview();
    doc.KillDoc();
    doc.setFontName(QStringLiteral("Arial"));
    doc.setFontSize(4);
    doc.Width();
    bWordWrap = true;
}

// The characters the document's records hold, to check that the whole text was recorded.
int recordedCharacters()
{
    int total = 0;
    for (int i = 1; i <= colPreviewLines().Count(); ++i)
        total += int(colPreviewLines().Item(i)->sText.size());
    return total;
}

} // namespace

int main(int argc, char** argv)
{
    testenv::prepareProcess();
    QApplication app(argc, argv);
    platform::printing::usePdfPrinter(testenv::makeTempSubdir("pdf"));
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const int largest = argc > 2 ? std::atoi(argv[2]) : 65000;
    vPreview().Constructor();

    for (int size : {1500, 3000, 12000, 65000}) {
        if (size > largest)
            break;
        const QString text = wordsText(size);
        const Variant value(text);
        char name[64];
        std::snprintf(name, sizeof name, "word wrap of %d characters", size);
        int32_t width = 0;
        benchratio::compare(
            name, rounds, [&] { vPreview().Preview(value); },
            [&] {
                width = vPreview().TextWidthPreview(text);
                benchratio::keep(&width);
            },
            prepareDocument);
        if (recordedCharacters() != size) {
            std::printf("  the text was not recorded whole (%d of %d characters)\n", recordedCharacters(), size);
            return 1;
        }
        std::printf("  %d records\n", colPreviewLines().Count());
    }
    return 0;
}
