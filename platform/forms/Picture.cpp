#include "platform/forms/Picture.h"

#include "platform/forms/Internal.h"
#include "platform/forms/Screen.h"
#include "platform/runtime/Errors.h"

#include <QFileInfo>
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

Picture LoadPicture(const QString& path)
{
    if (path.isEmpty())
        return {};
    const QFileInfo info(path);
    if (!info.exists() || info.isDir())
        raiseError(platform::runtime::errFileNotFound);
    QImageReader reader(path);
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
    if (!rgb.save(path, "BMP"))
        raiseError(platform::runtime::errPathFileAccess);
}

} // namespace platform::forms
