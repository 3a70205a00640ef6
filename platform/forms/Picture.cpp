#include "platform/forms/Picture.h"

#include "platform/forms/Internal.h"
#include "platform/forms/Screen.h"
#include "platform/runtime/Errors.h"
#include "platform/runtime/RegularFile.h"
#include "platform/runtime/SafeSave.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>

namespace platform::forms {

using platform::runtime::raiseError;

struct PictureAccess {
    static const QImage& image(const Picture& p)
    {
        static const QImage null;
        return p.m_image ? *p.m_image : null;
    }
    static Picture make(const QImage& image)
    {
        Picture p;
        if (!image.isNull())
            p.m_image = std::make_shared<const QImage>(image);
        return p;
    }
};

Picture::Picture() = default;

bool Picture::isEmpty() const { return !m_image || m_image->isNull(); }

float Picture::Width() const { return isEmpty() ? 0.0f : float(m_image->width() * Screen::TwipsPerPixelX()); }

float Picture::Height() const { return isEmpty() ? 0.0f : float(m_image->height() * Screen::TwipsPerPixelY()); }

namespace internal {
const QImage& image(const Picture& picture) { return PictureAccess::image(picture); }
Picture makePicture(const QImage& image) { return PictureAccess::make(image); }
} // namespace internal

namespace {

// The largest picture file that is read; a bigger one is no picture.
constexpr qint64 kMaxPictureFileBytes = 64LL * 1024 * 1024;

// The bytes of a picture file. A name from a file may name anything: only a regular file of bounded
// size is read; anything else is missing.
QByteArray readPictureFile(const QString& path)
{
    if (path.startsWith(QLatin1Char(':'))) {
        // A picture built into the program.
        QFile resource(path);
        if (!resource.open(QIODevice::ReadOnly))
            raiseError(platform::runtime::errFileNotFound);
        return resource.readAll();
    }
    try {
        return platform::runtime::readRegularFile(path, kMaxPictureFileBytes);
    } catch (const platform::runtime::RuntimeError& e) {
        raiseError(e.number() == platform::runtime::errOutOfMemory ? platform::runtime::errInvalidPicture
                                                                   : platform::runtime::errFileNotFound);
    }
}

} // namespace

Picture LoadPicture(const QString& path)
{
    if (path.isEmpty())
        return {};
    QByteArray bytes = readPictureFile(path);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(false);
    reader.setDecideFormatFromContent(true);
    QImage image = reader.read();
    if (image.isNull())
        raiseError(platform::runtime::errInvalidPicture);
    // Pictures keep their colours as drawn on an opaque surface.
    if (image.hasAlphaChannel())
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    else
        image = image.convertToFormat(QImage::Format_RGB32);
    return PictureAccess::make(image);
}

void SavePicture(const Picture& picture, const QString& path)
{
    if (picture.isEmpty())
        raiseError(platform::runtime::errInvalidPicture);
    const QImage rgb = PictureAccess::image(picture).convertToFormat(QImage::Format_RGB888);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!rgb.save(&buffer, "BMP"))
        raiseError(platform::runtime::errInvalidPicture);
    platform::runtime::saveFileOrRaise(path, bytes);
}

} // namespace platform::forms
