#include "planner/core/PlanFile.h"

#include "planner/core/PlanDocument.h"
#include "platform/runtime/App.h"
#include "platform/runtime/Errors.h"

#include <QDir>
#include <QFileInfo>

namespace planner {

using platform::xml::DOMDocument;

QString openablePage(const QString& lastPage, const QString& programFolder)
{
    const QString welcome = QStringLiteral("welcome.htm");
    const bool bareName = !lastPage.isEmpty() && !lastPage.contains(QLatin1Char('/'))
                          && !lastPage.contains(QLatin1Char('\\')) && !lastPage.contains(QChar(0));
    if (!bareName || !lastPage.endsWith(QLatin1String(".htm"), Qt::CaseInsensitive))
        return welcome;
    return QFileInfo(QDir(programFolder), lastPage).isFile() ? lastPage : welcome;
}

PlanFile::PlanFile(PlanFileHost& host, DOMDocument doc) : m_host(host), m_doc(std::move(doc)) {}

PlanFile::PlanFile(PlanFileHost& host) : PlanFile(host, planDocument()) {}

void PlanFile::setCurrentFilename(const QString& fileName)
{
    m_host.setCaption(programTitle + QStringLiteral(" - ") + QFileInfo(fileName).fileName());
    m_currentFilename = fileName;
    setDirty(false);
}

void PlanFile::setDirty(bool dirty)
{
    m_dirty = dirty;
    m_host.setSaveEnabled(dirty && m_currentFilename != untitled);
}

void PlanFile::newfile()
{
    newPlanRoot(m_doc);
    m_host.gopage(QStringLiteral("welcome.htm"));
    setCurrentFilename(untitled);
}

void PlanFile::newfile(const QDate& today)
{
    newPlanRoot(m_doc, today);
    m_host.gopage(QStringLiteral("welcome.htm"));
    setCurrentFilename(untitled);
}

bool PlanFile::openFile(const QString& fileName)
{
    if (!QFileInfo::exists(fileName)) {
        m_host.removeRecent(fileName);
        m_host.showMessage(planMessages::fileMissing, MessageIcon::Information);
        return false;
    }
    // Read into a document of its own first, so that a damaged file or another kind of XML never
    // replaces the plan that is open.
    DOMDocument candidate = DOMDocument::create();
    QString why;
    if (!candidate.load(fileName))
        why = candidate.parseError();
    else
        isReadablePlan(candidate, &why);
    if (!why.isEmpty()) {
        m_host.showMessage(planMessages::notAPlan + QStringLiteral("\r\n\r\n") + why, MessageIcon::Exclamation);
        return false;
    }
    // The plan document stays the same object; it takes the content just read.
    m_doc.loadXML(candidate.xml());
    // The recent-file list is stored in the settings; a store that fails (a full disk) does not stop
    // the plan from opening.
    platform::runtime::skipOnError([&] { m_host.setUsed(fileName); });
    m_host.gopage(openablePage(pageToShow(m_doc), platform::runtime::App().Path()));
    setCurrentFilename(fileName);
    return true;
}

bool PlanFile::saveTo(const QString& fileName)
{
    try {
        m_doc.save(fileName);
        return true;
    } catch (const platform::runtime::RuntimeError& e) {
        m_host.showMessage(planMessages::saveFailed + QStringLiteral("\r\n\r\n") + e.description(), MessageIcon::Critical);
        return false;
    }
}

bool PlanFile::save()
{
    if (!saveTo(m_currentFilename))
        return false;
    setDirty(false);
    return true;
}

bool PlanFile::FileChangeOK()
{
    if (!m_dirty)
        return true;
    switch (m_host.askSaveChanges(planMessages::saveChanges)) {
    case SaveAnswer::Cancel:
        return false;
    case SaveAnswer::No:
        return true;
    case SaveAnswer::Yes:
        break;
    }
    if (m_currentFilename == untitled)
        return DialogSaved();
    // A save that failed keeps the changed plan: it is not thrown away.
    return save();
}

bool PlanFile::DialogSaved()
{
    const std::optional<QString> chosen = m_host.chooseSaveFile();
    if (!chosen)
        return false;
    if (!saveTo(*chosen))
        return false;
    platform::runtime::skipOnError([&] { m_host.setUsed(*chosen); });
    setCurrentFilename(*chosen);
    return true;
}

} // namespace planner
