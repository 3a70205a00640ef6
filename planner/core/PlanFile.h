#pragma once
// The plan file: creating, opening and saving the plan document, the current file name and the changed
// flag. The window supplies what the user sees (pages, caption, the Save item, message boxes, the Save
// dialog and the recent-file list) through PlanFileHost; everything else is decided here.
#include "platform/xml/DOMDocument.h"

#include <QDate>
#include <QString>
#include <optional>

namespace planner {

inline const QString untitled = QStringLiteral("Untitled");

namespace planMessages {
inline const QString fileMissing = QStringLiteral("The specified file does not exist.");
inline const QString notAPlan = QStringLiteral("The specified file is not a readable plan.");
inline const QString saveFailed = QStringLiteral("The plan could not be saved.");
inline const QString saveChanges =
    QStringLiteral("The current plan has changed.\r\n\r\nDo you want to save the changes?");
} // namespace planMessages

// The page to show for the last page a plan file names: the name itself when it is a template of
// the program folder (a bare file name, no folder part, ending in ".htm", that exists there), else
// welcome.htm. A plan file comes from anyone: a pseudo page would post an empty form when the plan
// opens, and a path would show a file from outside the program folder.
QString openablePage(const QString& lastPage, const QString& programFolder);

enum class MessageIcon { Information, Exclamation, Critical };
enum class SaveAnswer { Yes, No, Cancel };

// The window's side. Every message box is titled with programTitle.
class PlanFileHost {
public:
    virtual ~PlanFileHost() = default;
    virtual void gopage(const QString& page) = 0;
    virtual void setCaption(const QString& caption) = 0;
    virtual void setSaveEnabled(bool enabled) = 0;
    virtual void showMessage(const QString& text, MessageIcon icon) = 0;
    // "The current plan has changed. ... Do you want to save the changes?" with Yes, No and Cancel.
    virtual SaveAnswer askSaveChanges(const QString& text) = 0;
    // The Save dialog; no value when the user cancelled.
    virtual std::optional<QString> chooseSaveFile() = 0;
    // The recent-file list: put a file first, or take a file out.
    virtual void setUsed(const QString& fileName) = 0;
    virtual void removeRecent(const QString& fileName) = 0;
};

class PlanFile {
public:
    explicit PlanFile(PlanFileHost& host, platform::xml::DOMDocument doc);
    // On the planner's plan document.
    explicit PlanFile(PlanFileHost& host);

    platform::xml::DOMDocument& document() { return m_doc; }

    const QString& CurrentFilename() const { return m_currentFilename; }
    // Caption "Kestrane Pro - " and the file-name part, stores the name, and clears Dirty.
    void setCurrentFilename(const QString& fileName);

    bool Dirty() const { return m_dirty; }
    // Stores the flag; the Save item is enabled only for a changed plan that has a file name.
    void setDirty(bool dirty);

    // A new plan (today from the runtime's Date() unless given), welcome.htm, "Untitled".
    void newfile();
    void newfile(const QDate& today);

    // Opens a plan file. A missing file leaves the recent-file list and is reported; a file that is no
    // readable plan is reported and the open plan stays as it was. True when the plan was opened.
    bool openFile(const QString& fileName);

    // The Save command: saves to CurrentFilename and clears Dirty. A failure is reported and Dirty stays.
    bool save();
    // Writes the plan to `fileName`; a failure is reported (message "The plan could not be saved." and
    // the reason) and the result is false. Dirty and the current file are not touched.
    bool saveTo(const QString& fileName);

    // True when the current plan may be replaced or the program closed (asks to save a changed plan).
    bool FileChangeOK();
    // The Save As dialog; true when the plan was saved.
    bool DialogSaved();

private:
    PlanFileHost& m_host;
    platform::xml::DOMDocument m_doc;
    QString m_currentFilename = untitled;
    bool m_dirty = false;
};

} // namespace planner
