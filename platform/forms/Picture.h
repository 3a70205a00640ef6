#pragma once
// Pictures: what LoadPicture returns, what picture boxes, image controls and forms show, and what
// SavePicture writes. The image itself stays inside the platform layer.
#include <QString>
#include <memory>

class QImage;

namespace platform::forms {

class Picture {
public:
    Picture();  // no picture (what LoadPicture("") returns)
    bool isEmpty() const;
    float Width() const;   // twips
    float Height() const;  // twips
    bool operator==(const Picture& other) const { return m_image == other.m_image; }

private:
    friend struct PictureAccess;
    std::shared_ptr<const QImage> m_image;
};

// Loads a picture file in any format the platform reads. An empty path gives no picture; a missing
// file raises error 53, a file that is not a readable picture error 481.
Picture LoadPicture(const QString& path);

// Writes the picture as a Windows bitmap (.bmp) file; a picture that cannot be written raises error 75
// and an empty one error 481.
void SavePicture(const Picture& picture, const QString& path);

} // namespace platform::forms
