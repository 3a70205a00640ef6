#pragma once
// The common file dialog as a (windowless) control of its form.
//
//     CommonDialog1.setFilter("Fenwold Profile (*.fwp)|*.fwp|All files (*.*)|*.*");
//     CommonDialog1.setCancelError(true);
//     CommonDialog1.ShowSave();   // raises error 32755 (errCancel) when the user cancels
//     QString path = CommonDialog1.FileName();
//
// FileName is the full path of the chosen file, written with "/" and in the letter case the user
// typed. A name typed without a folder is taken in the dialog's folder (InitDir); a name typed without
// an extension gets "." + DefaultExt when DefaultExt is set. FileTitle is the name without the folder.
// FilterIndex (1-based) follows the filter the user chose.
#include "platform/forms/Control.h"

namespace platform::forms {

// Flags (the values the runtime passes on to the dialog).
constexpr int32_t cdlOFNReadOnly = 0x1;
constexpr int32_t cdlOFNOverwritePrompt = 0x2;
constexpr int32_t cdlOFNHideReadOnly = 0x4;
constexpr int32_t cdlOFNNoChangeDir = 0x8;
constexpr int32_t cdlOFNNoValidate = 0x100;
constexpr int32_t cdlOFNAllowMultiselect = 0x200;
constexpr int32_t cdlOFNExtensionDifferent = 0x400;
constexpr int32_t cdlOFNPathMustExist = 0x800;
constexpr int32_t cdlOFNFileMustExist = 0x1000;
constexpr int32_t cdlOFNCreatePrompt = 0x2000;
constexpr int32_t cdlOFNNoReadOnlyReturn = 0x8000;
constexpr int32_t cdlOFNExplorer = 0x80000;
constexpr int32_t cdlOFNLongNames = 0x200000;

class CommonDialog : public Control {
public:
    CommonDialog(Container& container, const QString& name, int16_t index = -1);

    QString InitDir() const;
    void setInitDir(const QString& dir);
    QString DefaultExt() const;
    void setDefaultExt(const QString& ext);
    QString Filter() const;
    void setFilter(const QString& filter);  // "text|pattern|text|pattern", patterns joined by ";"
    int16_t FilterIndex() const;
    void setFilterIndex(int16_t index);
    QString FileName() const;
    void setFileName(const QString& name);
    QString FileTitle() const;
    int32_t Flags() const;
    void setFlags(int32_t flags);
    bool CancelError() const;
    void setCancelError(bool v);
    QString DialogTitle() const;
    void setDialogTitle(const QString& title);

    // Show the dialog; a cancel leaves FileName as it was and, with CancelError set, raises 32755.
    void ShowOpen();
    void ShowSave();

protected:
    QWidget* createWidget(QWidget*) override { return nullptr; }
    void saveDesign() override;
    void restoreDesign() override;

private:
    void show(bool save);
    struct State {
        QString initDir;
        QString defaultExt;
        QString filter;
        int16_t filterIndex = 1;
        QString fileName;
        QString fileTitle;
        int32_t flags = 0;
        bool cancelError = false;
        QString dialogTitle;
    } m, m_design;
};

} // namespace platform::forms
