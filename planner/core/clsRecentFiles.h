#pragma once
// The plan files used last, most recent first. Up to five of them are shown at the end of the File menu
// and kept in the settings store ("Kestrane Pro", section "LastOpened", keys "0" to "4"). Entries
// beyond the fifth stay in memory until the program ends but are neither shown nor stored.
#include <QString>
#include <vector>

namespace planner {

// A plain record: the full path of a plan file and its sort key (-1 for the entry just used,
// otherwise position x 10).
struct clsRecentFile {
    QString name;
    int32_t Index = 0;
};

// The menu items the list shows itself in: the separator above them and the five file items.
class RecentFilesMenu {
public:
    virtual ~RecentFilesMenu() = default;
    virtual void setBlankVisible(bool visible) = 0;
    virtual void setLastUsed(int index, bool visible, const QString& caption) = 0;
};

class clsRecentFiles {
public:
    static constexpr int shown = 5;

    // Replaces the list by the stored one, then refreshes the menu.
    void GetSetting(RecentFilesMenu& form);
    // Puts a file first, refreshes the menu and stores the list.
    void SetFirst(RecentFilesMenu& form, const QString& fileName);
    // Removes every entry with that name, refreshes the menu and stores the list.
    void Remove(RecentFilesMenu& form, const QString& fileName);
    // Stores the first five entries; the keys of missing entries are deleted.
    void SaveSetting() const;
    void UpdateMenu(RecentFilesMenu& form) const;

    const std::vector<clsRecentFile>& entries() const { return m_entries; }

private:
    std::vector<clsRecentFile> m_entries;
};

} // namespace planner
