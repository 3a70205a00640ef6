// The text-file loader: a plain text file, such as a report a DOS program printed to a file, becomes
// the document, one text record per line. Lines stand 10 twips from the left edge of the printable
// area, one line height apart; a page ends where a line begins with the page-break marker, or, without
// a marker, when the page is full.
//
// Failures: a file that cannot be named or found (errors 52 and 53) ends the load, keeping the lines
// read so far; any other failing step is skipped and the rest of the load uses a line height of 245
// twips. Nothing reaches the caller.
#include "preview/engine/clsvPreview.h"

#include "platform/forms/Screen.h"
#include "platform/runtime/CodePage.h"
#include "platform/runtime/Conversions.h"
#include "platform/runtime/DoEvents.h"
#include "platform/runtime/Errors.h"
#include "platform/runtime/RegularFile.h"
#include "preview/engine/Preview_Module.h"
#include "preview/engine/Traduct_Module.h"
#include "preview/window/frmWait.h"

#include <QFile>
#include <algorithm>
#include <cmath>

using namespace platform::runtime;
using namespace PreviewGlobals;

namespace {

constexpr int32_t kFallbackLineHeight = 245;
// Twips added to the height of "A" between two lines.
constexpr int32_t kLeading = 5;
constexpr int16_t kLeftEdge = 10;
// A record holds at most this many characters of its line.
constexpr int kLineWidth = 132;
// In height mode a page ends this many line heights above the bottom of the printable area.
constexpr int kBottomLines = 6;
constexpr qint64 kReadBlock = 64 * 1024;
// The most of a text file that is loaded: about a million lines of a printed report, each of which
// becomes a record. A larger file is refused when it is opened; reading stops there as well, for a
// file that grows while it is read and for one whose size says nothing (the kernel's files under
// /proc are of size 0, and some never end).
constexpr qint64 kMaxTextFileBytes = 64LL * 1024 * 1024;

// A file read line by line as the runtime's sequential input reads it: a line ends at a carriage
// return or a carriage return and line feed; a line feed alone stays in the line. The end of the file
// ends the last line; a file ending in a line break has no empty line after it.
class SequentialInput {
public:
    // Error 53 for a file that is not there; 75 for a name that is no regular file (a named pipe
    // would block the reader, a device such as /dev/zero would never end), 7 for a file too large to
    // be a document, 70 for one that may not be read.
    void open(const QString& name)
    {
        const OpenResult opened = openRegularFile(m_file, name, kMaxTextFileBytes);
        if (!opened)
            raiseError(opened.error, opened.reason);
        m_unread = kMaxTextFileBytes;
    }

    // Reading a file that did not open is error 52.
    bool atEnd()
    {
        requireOpen();
        return !fill();
    }

    // The next line, of which only the start is kept: once it holds `keep` bytes other than line
    // feeds, the rest of the line is read past unkept, so that one huge line costs no memory.
    QByteArray readLine(qsizetype keep)
    {
        requireOpen();
        if (!fill())
            raiseError(errInputPastEnd);
        QByteArray line;
        qsizetype kept = 0; // bytes of `line` other than line feeds
        const auto append = [&](const char* at, qsizetype n) {
            for (const char* end = at + n; at < end && kept < keep; ++at) {
                line.append(*at);
                kept += *at != '\n';
            }
        };
        for (;;) {
            const qsizetype cr = m_buffer.indexOf('\r', m_pos);
            if (cr >= 0) {
                append(m_buffer.constData() + m_pos, cr - m_pos);
                m_pos = cr + 1;
                // The line feed of a CR LF pair belongs to the break, also across a block boundary.
                if (fill() && m_buffer.at(m_pos) == '\n')
                    ++m_pos;
                return line;
            }
            append(m_buffer.constData() + m_pos, m_buffer.size() - m_pos);
            m_pos = m_buffer.size();
            if (!fill())
                return line;
        }
    }

    void close()
    {
        if (m_file.isOpen())
            m_file.close();
    }

private:
    void requireOpen() const
    {
        if (!m_file.isOpen())
            raiseError(errBadFileNameOrNumber);
    }

    // True when an unread byte is in the buffer, reading the next block when needed. The file ends
    // at the bound: what lies beyond is never read.
    bool fill()
    {
        if (m_pos < m_buffer.size())
            return true;
        m_buffer = m_unread > 0 ? m_file.read(std::min(kReadBlock, m_unread)) : QByteArray();
        m_unread -= m_buffer.size();
        m_pos = 0;
        if (m_buffer.isEmpty() && m_file.error() != QFileDevice::NoError)
            raiseError(errDeviceIO);
        return !m_buffer.isEmpty();
    }

    QFile m_file;
    QByteArray m_buffer;
    qsizetype m_pos = 0;
    qint64 m_unread = 0;   // bytes that may still be read
};

} // namespace

void clsvPreview::LoadTextFile(const QString& sInputFile)
{
    int32_t lineHeight = 0;
    bool ended = false;
    // One step of the load, with the loader's failure rule.
    const auto step = [&](const auto& body) -> bool {
        if (ended)
            return false;
        try {
            body();
            return true;
        } catch (...) {
            const RuntimeError e = toRuntimeError(std::current_exception());
            Err().set(e);
            if (e.number() == errBadFileNameOrNumber || e.number() == errFileNotFound)
                ended = true;
            else
                lineHeight = kFallbackLineHeight;
            return false;
        }
    };
    frmWait& wait = frmWait::instance();
    const QString pageLabel = Traduct_Module::TranslateText(QStringLiteral("Page@5"));
    const auto showPage = [&](int32_t shownPage) {
        step([&] { wait.lbPage.setCaption(pageLabel + QStringLiteral(" ") + QString::number(shownPage)); });
        step([] { DoEvents(); });
    };

    skipOnError([] { platform::forms::Screen::setMousePointer(platform::forms::vbHourglass); });

    // The line height is measured once, in the pen's font as the host left it.
    step([&] { lineHeight = TextHeightPreview(QStringLiteral("A")) + kLeading; });
    // Every line record takes the pen's drawing state as it was before the load.
    StructuredRecord snapshot;
    step([&] { LineToStructure(pen(), snapshot); });
    step([&] { KillDoc(); });

    double y = 0;
    int16_t page = 0;
    int16_t index = 0;
    nLastPage = 0;
    int32_t printableHeight = 0;
    step([&] { printableHeight = Height(); });

    step([&] { wait.lbMessage.setCaption(Traduct_Module::TranslateText(QStringLiteral("Please wait : Reading file@35"))); });
    step([&] { wait.lbPage.setCaption(pageLabel + QStringLiteral(" 1")); });
    step([&] { wait.Show(platform::forms::vbModeless); });
    step([] { DoEvents(); });

    const QString marker = sCharNewPage;
    const auto newPage = [&](int16_t firstIndex) {
        y = 0;
        step([&] { page = CInt(int32_t(page) + 1); });
        index = firstIndex;
        step([] { nLastPage = CInt(int32_t(nLastPage) + 1); });
        showPage(int32_t(page) + 1);
    };

    SequentialInput file;
    bool penRestored = false;
    step([&] { file.open(sInputFile); });
    while (!ended) {
        bool atEnd = true;
        if (!step([&] { atEnd = file.atEnd(); }) || atEnd)
            break;
        QByteArray bytes;
        // A record keeps the line's first characters after the marker and the line feeds are gone.
        if (!step([&] { bytes = file.readLine(kLineWidth + marker.size()); }))
            break; // a file that cannot be read further ends like one that has no more lines
        QString line = fromAnsi(bytes);

        if (!marker.isEmpty()) {
            // A marker page starts counting its records at 1. Without markers there is no break by
            // height: the page grows downwards.
            if (line.startsWith(marker)) {
                newPage(1);
                step([&] { line = Preview_Module::ReplaceText(line, marker, QString(), 1, 1, 0); });
            }
        } else if (y >= printableHeight - double(kBottomLines) * lineHeight) {
            newPage(0);
        }
        // A position must fit in 16 bits: a page that grows past that continues on the next page
        // rather than losing or overlaying its lines.
        if (std::nearbyint(y) > INT16_MAX)
            newPage(0);

        step([&] { line = Preview_Module::ReplaceText(line, QStringLiteral("\n"), QString(), 1, -1, 0); });
        step([&] { line = Preview_Module::ReplaceText(line, QStringLiteral("\r"), QString(), 1, -1, 0); });

        // The pen that KillDoc reset becomes the first record: it takes back the drawing state of the
        // snapshot (its paper bin, which KillDoc keeps, rides on this record alone). The later records
        // are fresh pens restored from the snapshot already.
        if (!penRestored) {
            step([&] { StructureToLine(snapshot, pen()); });
            penRestored = true;
        }
        step([&] { pen().sText = Preview_Module::OemToAnsi(line.left(kLineWidth)); });
        step([&] { pen().nCurrentX = kLeftEdge; });
        step([&] { pen().nCurrentY = CInt(y); });
        step([&] { pen().nPage = page; });
        step([&] { pen().nCount = index; });
        step([&] { pen().setSortKey(pen().nPage, pen().nCurrentY); });
        step([&] { colPreviewLines().Add(vCurrentLine, PreviewLineKey(pen().nPage, pen().nCount)); });

        y += lineHeight;
        step([&] {
            vCurrentLine = std::make_shared<clsPreviewLine>();
            StructureToLine(snapshot, *vCurrentLine);
        });
        step([&] { index = CInt(int32_t(index) + 1); });
    }

    skipOnError([&] { file.close(); });
    skipOnError([&] { wait.Unload(); });
    skipOnError([] { platform::forms::Screen::setMousePointer(platform::forms::vbDefault); });
}
