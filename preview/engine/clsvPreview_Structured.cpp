// The structured file: the document's records as consecutive 218-byte images, no header.
#include "preview/engine/clsvPreview.h"

#include "platform/forms/Screen.h"
#include "platform/runtime/Conversions.h"
#include "platform/runtime/Errors.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <utility>

using namespace platform::runtime;
using namespace PreviewGlobals;

namespace {

constexpr int16_t vbDefault = 0;
constexpr int16_t vbHourglass = 11;
// Images are written and read in blocks of this many records.
constexpr qsizetype kBlockRecords = 4096;

void setPointer(int16_t pointer)
{
    skipOnError([&] { platform::forms::Screen::setMousePointer(pointer); });
}

} // namespace

// Writes the records' images through one buffer of whole blocks.
class clsvPreview::StructuredWriter {
public:
    explicit StructuredWriter(QFile& file) : m_file(file) { m_buffer.reserve(kBlockRecords * StructuredRecord::Size); }
    ~StructuredWriter() { skipOnError([&] { flush(); }); }

    void put(const clsPreviewLine& line)
    {
        const qsizetype at = m_buffer.size();
        m_buffer.resize(at + StructuredRecord::Size);
        LineToImage(line, m_buffer.data() + at);
        if (m_buffer.size() >= kBlockRecords * StructuredRecord::Size)
            flush();
    }

    void flush()
    {
        if (m_buffer.isEmpty())
            return;
        const qint64 written = m_file.write(m_buffer);
        m_buffer.clear();
        if (written < 0)
            raiseError(errDeviceIO);
    }

private:
    QFile& m_file;
    QByteArray m_buffer;
};

namespace {

// Opens a structured file for reading. A missing file is not created: reading it finds no record.
bool openForReading(QFile& file, const QString& name)
{
    if (name.isEmpty() || !QFileInfo(name).isFile())
        return false;
    file.setFileName(name);
    return file.open(QIODevice::ReadOnly);
}

// Calls `each(image)` for every whole record of the file, in file order; the bytes after the last
// whole record are ignored.
template <class Each>
void readImages(QFile& file, Each each)
{
    const qint64 count = file.size() / StructuredRecord::Size;
    qint64 done = 0;
    while (done < count) {
        const qint64 block = std::min<qint64>(kBlockRecords, count - done);
        const QByteArray bytes = file.read(block * StructuredRecord::Size);
        const qint64 got = bytes.size() / StructuredRecord::Size;
        for (qint64 i = 0; i < got; ++i)
            each(bytes.constData() + i * StructuredRecord::Size);
        if (got < block)
            break; // the file shrank underneath us
        done += got;
    }
}

// Stores a record under its key; one whose key is taken is dropped.
void addRecord(PreviewLineCollection& lines, clsPreviewLinePtr line, const QString& key)
{
    try {
        lines.Add(std::move(line), key);
    } catch (const RuntimeError&) {
    }
}

} // namespace

// One record's image at the writer's position.
void clsvPreview::PutStructuredRecord(StructuredWriter& writer, const clsPreviewLine& line)
{
    skipOnError([&] { writer.put(line); });
}

void clsvPreview::SaveStructured(bool bKeep)
{
    setPointer(vbHourglass);
    skipOnError([&] {
        if (QFileInfo::exists(sOutputFile) && !QFile::remove(sOutputFile))
            raiseError(errPermissionDenied);
    });
    skipOnError([&] {
        QFile file(sOutputFile);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            raiseError(errPathFileAccess);
        StructuredWriter writer(file);
        // The whole document is written, however many records it holds.
        for (const clsPreviewLinePtr& line : colPreviewLines())
            if (line)
                PutStructuredRecord(writer, *line);
        writer.flush();
        file.close();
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
        PreviewLineCollection& lines = colPreviewLines();
        readImages(file, [&](const char* image) {
            auto line = std::make_shared<clsPreviewLine>();
            ImageToLine(image, *line, std::nullopt, last.get());
            last = line;
            if (line->nPage > nLastPage)
                nLastPage = line->nPage;
            line->sKey = PreviewSortKey(line->nPage, line->nCurrentY);
            // A second record with the same page and index is dropped.
            const QString key = PreviewLineKey(line->nPage, line->nCount);
            addRecord(lines, std::move(line), key);
        });
    });
    // The pen carries on with the last record's values, as a separate object.
    if (last) {
        vCurrentLine = std::make_shared<clsPreviewLine>(*last);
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
        PreviewLineCollection& lines = colPreviewLines();
        int16_t previousStored = 0;
        readImages(file, [&](const char* image) {
            const int16_t stored = qFromLittleEndian<int16_t>(image + 54);
            const int32_t target = firstPage + stored;
            // A page beyond the 16-bit page numbers cannot be placed.
            if (!std::in_range<int16_t>(target))
                return;
            if (stored != previousStored)
                nPage = static_cast<int16_t>(target);
            previousStored = stored;
            if (target > nLastPage)
                nLastPage = static_cast<int16_t>(target);
            auto line = std::make_shared<clsPreviewLine>();
            ImageToLine(image, *line, target, last.get());
            last = line;
            line->sKey = PreviewSortKey(target, line->nCurrentY);
            // A record whose page and index are already taken is dropped.
            const QString key = PreviewLineKey(target, line->nCount);
            addRecord(lines, std::move(line), key);
        });
    });
    if (last) {
        vCurrentLine = std::make_shared<clsPreviewLine>(*last);
        vCurrentLine->sKey.clear();
    }
}
