#pragma once
// The preview window: one window object for the whole process, loaded (hidden) as soon as anything
// touches it. The document engine draws one page at a time at 100 percent on its canvas
// pictPreview(0), then shows the window, modally or not. Its font is also the document engine's
// measuring font: the engine sets the pen's font on it and measures texts in twips.
#include "platform/forms/Controls.h"
#include "platform/forms/Form.h"
#include "platform/forms/PictureBox.h"

#include <QString>
#include <cstdint>

class frmPreview : public platform::forms::Form {
public:
    static frmPreview& instance() { return defaultInstance<frmPreview>(); }

    // The grey scrolled area that holds the page pictures.
    platform::forms::PictureBox Container{*this, QStringLiteral("Container")};
    // The page canvas (the only element of its array): the whole sheet at 100 percent, in twips.
    platform::forms::ControlArray<platform::forms::PictureBox> pictPreview{Container, QStringLiteral("pictPreview"), 0};
    // The hidden holder of a picture file's image while it is painted on the canvas.
    platform::forms::PictureBox PictList{pictPreview(0), QStringLiteral("PictList")};
    // The stretched copies of the canvas, hidden until a zoom shows them: pictZoom(0) the shown page,
    // pictZoom(1) the second page of the two-page view.
    platform::forms::ControlArray<platform::forms::PictureBox> pictZoom{Container, QStringLiteral("pictZoom"), 0, 1};
    // The page label (it moves into the status bar's "Page" panel when the window has one).
    platform::forms::Label lbPageLabel{*this, QStringLiteral("lbPageLabel")};

    // 0-based index of the page shown; 0 at every load.
    int16_t nCurrentPage = 0;

    // Index of the last page; setting it writes the page label.
    int16_t MaxPages() const { return nMaxPages; }
    void setMaxPages(int16_t value);

    // Writes a text into the page label.
    void PrintPageNumber(const QString& szPage);
    // "Page 3/12": the translated "Page", the current page and the page count, 1-based.
    QString PageLabel() const;

    // Size and state changes (also called by the document engine before it shows the window).
    void Form_Resize() override;

    // The size of a text in the window's font, in twips: exactly what TextWidth and TextHeight give,
    // from font metrics kept per font instead of being looked up again for every call.
    float MeasureTextWidth(const QString& text) const;
    float MeasureTextHeight(const QString& text) const;

protected:
    frmPreview();
    friend class platform::forms::Form;

    void Form_Load() override;
    void Form_Unload(int16_t& Cancel) override;

private:
    void ArrangeControls();

    int16_t nMaxPages = 0;
    QString szLastZoomText;  // the zoom text applied last; a resize forgets it
};
