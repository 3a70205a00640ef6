// The structured file: the document's records as consecutive 218-byte images, no header.
#include "preview/engine/clsvPreview.h"

#include "platform/forms/Screen.h"
#include "platform/runtime/Conversions.h"
#include "platform/runtime/Errors.h"
#include "platform/runtime/RegularFile.h"
#include "platform/runtime/SafeSave.h"

#include <QFile>
#include <QtEndian>
#include <algorithm>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

using namespace platform::runtime;
using namespace PreviewGlobals;

namespace {

constexpr int16_t vbDefault = 0;
constexpr int16_t vbHourglass = 11;
// Images are read in blocks of this many records through one buffer kept for every load of the
// thread: a load makes no large allocation, a block is still in the cache while its records are
// built, and a file takes few read calls (each costs far more than copying its bytes).
constexpr qsizetype kBlockRecords = 2048;
constexpr qsizetype kBlockBytes = kBlockRecords * StructuredRecord::Size;
// They are written in larger blocks, through one buffer for the whole save: every write call on the
// file costs far more than copying its bytes, so fewer and larger writes are faster.
constexpr qsizetype kWriteRecords = 4096;
constexpr qsizetype kWriteBytes = kWriteRecords * StructuredRecord::Size;

void setPointer(int16_t pointer)
{
    skipOnError([&] { platform::forms::Screen::setMousePointer(pointer); });
}

} // namespace

// Writes the records' images through one buffer, a block at a time.
class clsvPreview::StructuredWriter {
public:
    explicit StructuredWriter(QFileDevice& file) : m_file(file), m_buffer(new char[kWriteBytes]) {}

    void put(const clsPreviewLine& line)
    {
        LineToImage(line, m_buffer.get() + m_used);
        m_used += StructuredRecord::Size;
        if (m_used == kWriteBytes)
            flush();
    }

    void flush()
    {
        if (m_used == 0)
            return;
        const qint64 written = m_file.write(m_buffer.get(), m_used);
        const bool whole = written == m_used;
        m_used = 0;
        if (!whole)
            raiseError(errDiskFull);
    }

private:
    QFileDevice& m_file;
    qsizetype m_used = 0;
    std::unique_ptr<char[]> m_buffer;
};

namespace {

// Opens a structured file for reading. A missing file is not created: reading it finds no record;
// nor is anything but a regular file read (a named pipe would block, a device never end).
bool openForReading(QFile& file, const QString& name)
{
    // Whole blocks are read straight into the reader's buffer; the device's own buffer would only
    // add a copy.
    return bool(openRegularFile(file, name, kNoSizeBound, true));
}

// The stored page and index within the page of a record image.
int16_t imagePage(const char* image) { return qFromLittleEndian<int16_t>(image + 54); }

// Stores a record under its key, page "/" index; one whose key is taken is dropped, and left in `line`.
bool addRecord(PreviewLineCollection& lines, clsPreviewLinePtr& line)
{
    try {
        lines.AddRecord(std::move(line), line->nPage, line->nCount);
        return true;
    } catch (const RuntimeError&) {
        return false;
    }
}

// Reads the whole records of an open structured file into the document, in file order; the bytes
// after the last whole record are ignored. `targetPage(image)` gives the page a record goes to, or
// nothing when it cannot be placed and is skipped. `accept(image, page)` is told of each record that
// is placed, in order, before the record is built. Every placed record is copied from its image, given its sort key and
// stored under page "/" index, a duplicate being dropped. `last` receives the last record read, also
// when the read fails half-way.
template <class TargetPage, class Accept>
void readRecords(QFile& file, TargetPage targetPage, Accept accept, clsPreviewLinePtr& last)
{
    PreviewLineCollection& lines = colPreviewLines();
    const qint64 count = file.size() / StructuredRecord::Size;
    lines.reserve(lines.Count() + count);
    const clsPreviewLine* previous = nullptr;
    // The last record read is the collection's last item, unless it was dropped; a dropped record is
    // held until the next one is dropped, so that `previous` stays valid for the record after it.
    clsPreviewLinePtr dropped;
    bool lastDropped = false;
    bool any = false;
    auto setLast = [&] {
        if (any)
            last = lastDropped ? dropped : lines.Item(lines.Count());
    };
    try {
        thread_local const std::unique_ptr<char[]> buffer(new char[kBlockBytes]);
        char* const bytes = buffer.get();
        qint64 done = 0;
        while (done < count) {
            const qint64 block = std::min<qint64>(kBlockRecords, count - done);
            const qint64 read = file.read(bytes, block * StructuredRecord::Size);
            const qint64 got = read < 0 ? 0 : read / StructuredRecord::Size;
            for (qint64 i = 0; i < got; ++i) {
                const char* image = bytes + i * StructuredRecord::Size;
                const std::optional<int32_t> page = targetPage(image);
                if (!page)
                    continue;
                accept(image, *page);
                clsPreviewLinePtr line = NewPreviewLine();
                ImageToLine(image, *line, *page, previous);
                line->setSortKey(*page, line->nCurrentY);
                previous = line.get();
                any = true;
                lastDropped = !addRecord(lines, line);
                if (lastDropped)
                    dropped = std::move(line);
            }
            if (got < block)
                break; // the file shrank underneath us
            done += got;
        }
    } catch (...) {
        setLast();
        throw;
    }
    setLast();
}

} // namespace

// One record's image at the writer's position. A write that fails ends the save.
void clsvPreview::PutStructuredRecord(StructuredWriter& writer, const clsPreviewLine& line)
{
    writer.put(line);
}

void clsvPreview::SaveStructured(bool bKeep)
{
    setPointer(vbHourglass);
    // The records go to a new file beside the old one, which replaces it only once every byte has
    // been written: a save that fails (a full disk, a file-size limit) leaves the previous file as it
    // was and no half-written one.
    skipOnError([&] {
        raiseOnFailure(saveFileReplacing(sOutputFile, [&](QFileDevice& file) {
            StructuredWriter writer(file);
            // The whole document is written, however many records it holds.
            for (const clsPreviewLinePtr& line : colPreviewLines())
                if (line)
                    PutStructuredRecord(writer, *line);
            writer.flush();
            return 0;
        }));
    });
    if (!bKeep)
        Destructor();
    setPointer(vbDefault);
}

void clsvPreview::LoadStructured(const QString& sInputFile)
{
    Destructor();
    QFile file;
    clsPreviewLinePtr last;
    skipOnError([&] {
        if (!openForReading(file, sInputFile))
            return;
        readRecords(
            file, [](const char* image) { return std::optional<int32_t>(imagePage(image)); },
            [&](const char*, int32_t page) {
                if (page > nLastPage)
                    nLastPage = static_cast<int16_t>(page);
            },
            last);
    });
    // The pen carries on with the last record's values, as a separate object.
    if (last) {
        vCurrentLine = NewPreviewLine();
        *vCurrentLine = *last;
        vCurrentLine->sKey.clear();
    }
}

void clsvPreview::LoadStructuredAppend(const QString& sInputFile, int16_t& nPage)
{
    const int32_t firstPage = nPage;
    QFile file;
    clsPreviewLinePtr last;
    skipOnError([&] {
        if (!openForReading(file, sInputFile))
            return;
        int16_t previousStored = 0;
        readRecords(
            file,
            [&](const char* image) -> std::optional<int32_t> {
                // A page beyond the 16-bit page numbers cannot be placed.
                const int32_t target = firstPage + imagePage(image);
                if (!std::in_range<int16_t>(target))
                    return std::nullopt;
                return target;
            },
            [&](const char* image, int32_t target) {
                const int16_t stored = imagePage(image);
                if (stored != previousStored)
                    nPage = static_cast<int16_t>(target);
                previousStored = stored;
                if (target > nLastPage)
                    nLastPage = static_cast<int16_t>(target);
            },
            last);
    });
    if (last) {
        vCurrentLine = NewPreviewLine();
        *vCurrentLine = *last;
        vCurrentLine->sKey.clear();
    }
}
