#pragma once
// The preview window: one window object for the whole process, loaded (hidden) as soon as anything
// touches it. Its font is also the document engine's measuring font: the engine sets the pen's font on
// it and measures texts in twips.
#include "platform/forms/Form.h"

#include <QString>

class frmPreview : public platform::forms::Form {
public:
    static frmPreview& instance() { return defaultInstance<frmPreview>(); }

    // The size of a text in the window's font, in twips: exactly what TextWidth and TextHeight give,
    // from font metrics kept per font instead of being looked up again for every call.
    float MeasureTextWidth(const QString& text) const;
    float MeasureTextHeight(const QString& text) const;

protected:
    frmPreview();
    friend class platform::forms::Form;
};
