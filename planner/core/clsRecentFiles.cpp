#include "planner/core/clsRecentFiles.h"

#include "planner/core/PlanDocument.h"
#include "platform/runtime/Errors.h"
#include "platform/runtime/Settings.h"

#include <utility>

namespace planner {

namespace {
const QString section = QStringLiteral("LastOpened");
}

void clsRecentFiles::GetSetting(RecentFilesMenu& form)
{
    m_entries.clear();
    for (int i = 0; i < shown; ++i) {
        const QString name = platform::runtime::GetSetting(programTitle, section, QString::number(i));
        if (!name.isEmpty())
            m_entries.push_back({name, i * 10});
    }
    UpdateMenu(form);
}

void clsRecentFiles::SetFirst(RecentFilesMenu& form, const QString& fileName)
{
    bool found = false;
    for (auto& e : m_entries) {
        if (e.name == fileName) {
            e.Index = -1;
            found = true;
            break;
        }
    }
    if (!found)
        m_entries.push_back({fileName, -1});

    // The list's own exchange sort: every pair is compared, whatever its order.
    const size_t count = m_entries.size();
    for (size_t a = 0; a < count; ++a)
        for (size_t b = 0; b < count; ++b)
            if (m_entries[a].Index < m_entries[b].Index)
                std::swap(m_entries[a], m_entries[b]);
    for (size_t p = 0; p < count; ++p)
        m_entries[p].Index = int32_t(p + 1) * 10;

    UpdateMenu(form);
    SaveSetting();
}

void clsRecentFiles::Remove(RecentFilesMenu& form, const QString& fileName)
{
    for (size_t i = m_entries.size(); i-- > 0;)
        if (m_entries[i].name == fileName)
            m_entries.erase(m_entries.begin() + i);
    UpdateMenu(form);
    SaveSetting();
}

void clsRecentFiles::SaveSetting() const
{
    for (int i = 0; i < shown; ++i) {
        const QString key = QString::number(i);
        if (size_t(i) < m_entries.size())
            platform::runtime::SaveSetting(programTitle, section, key, m_entries[i].name);
        else
            platform::runtime::DeleteSetting(programTitle, section, key);
    }
}

void clsRecentFiles::UpdateMenu(RecentFilesMenu& form) const
{
    platform::runtime::skipOnError([&] { form.setBlankVisible(!m_entries.empty()); });
    for (int i = 0; i < shown; ++i) {
        const bool has = size_t(i) < m_entries.size();
        platform::runtime::skipOnError(
            [&] { form.setLastUsed(i, has, has ? m_entries[i].name : QString()); });
    }
}

} // namespace planner
