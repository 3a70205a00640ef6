#pragma once
// The file-system lists: drives, the directories of a folder, and the files of a folder that match a
// pattern. They read the file system and change nothing in it (the process's current directory
// included).
//
//     DriveListBox Drive1{*this, "Drive1"};
//     DirListBox Dir1{*this, "Dir1"};
//     FileListBox File1{*this, "File1"};
//     Drive1.Change = [this] { Dir1.setPath(Drive1.Drive()); };
//     Dir1.Change = [this] { File1.setPath(Dir1.Path()); };
//
// Paths are absolute, joined with "/", without a trailing "/" except the root "/"; a relative path
// given to Path is taken from the list's own Path. Each load starts the directory and file lists at
// the process's current directory.
//
// Drives on this platform are folders that stand for a volume: "/" first, then the user's home
// folder, then the volumes mounted for removable and user media (below /media, /run/media and /mnt)
// in name order. A drive's Drive text is its folder; the list shows the volume's name beside it.
#include "platform/forms/Control.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QListWidget;

namespace platform::forms {

// The drives every drive list offers, in list order (see above).
QStringList driveRoots();

class DriveListBox : public Control {
public:
    DriveListBox(Container& container, const QString& name, int16_t index = -1);

    QString Drive() const;                    // the chosen drive's folder ("/" for the root)
    // Chooses the drive holding that path (68 when none does); a change raises Change. Whether the
    // drive is there is checked when a directory list opens it.
    void setDrive(const QString& drive);
    QString List(int16_t index) const;        // the folder of the drive at 0-based `index` ("" outside the list)
    int16_t ListCount() const;                // number of drives
    int16_t ListIndex() const;                // 0-based position of the chosen drive
    void setListIndex(int16_t index);         // chooses the drive at that position (380 outside); raises Change
    void Refresh() override;                  // reads the drives again, keeping the chosen one while it is there

    std::function<void()> Change;             // another drive was chosen (by code or by the user)

    // Plumbing: what the list shows for the drive at `index`: its folder and the volume's name.
    QString displayText(int16_t index) const;

protected:
    QWidget* createWidget(QWidget* parent) override;
    void applyState() override;
    void restoreDesign() override;

private:
    struct DriveEntry {
        QString root;
        QString label;
    };
    void ensureDrives() const;
    void readDrives();
    void pushItems();
    void choose(int16_t index, bool fromUser);
    int driveOf(const QString& path) const;  // the deepest drive holding an absolute path, -1 none
    std::vector<DriveEntry> m_drives;
    int16_t m_index = -1;
    bool m_read = false;
};

// What the directory list and the file list share: the folder they list, the entries they read from
// it (in name order, hidden ones, whose names begin with ".", left out) and the selected entry.
class FolderListBox : public Control {
public:
    QString Path() const;                     // the open folder
    // Opens a folder: 76 when it does not exist, 68 when it is a drive that is not there, 75 when it
    // cannot be read; the list then stays where it was. A change raises the list's event for it.
    void setPath(const QString& path);
    int16_t ListCount() const;                // number of entries read from Path
    int16_t ListIndex() const;                // the selected entry; -1 after every change of Path
    // Selects an entry, from the lowest index the list has (see each list) to ListCount - 1 (380
    // outside); a change raises Click.
    void setListIndex(int16_t index);
    void Refresh() override;                  // reads Path again

    // Click (of Control): the user selected an entry.

protected:
    FolderListBox(ControlKind kind, Container& container, const QString& name, int16_t index, float height);
    QWidget* createWidget(QWidget* parent) override;
    void applyState() override;
    void restoreDesign() override;

    virtual void read() = 0;                             // m_entries from m_path; nothing selected
    virtual void addItems(QListWidget& list) const = 0;  // the rows the widget shows
    virtual void pathChanged() = 0;                      // raises the list's event for a new Path
    // The rows shown above entry 0 (a directory list's folders from the root down to Path).
    virtual int16_t levels() const { return 0; }
    void ensurePath() const;
    void pushItems();

    QString m_path;
    QStringList m_entries;
    int16_t m_index = -1;

private:
    void userSelected(int row);
};

// The chain of folders from the root down to Path, then Path's subdirectories. List(-1) is Path,
// List(-2) its parent, and so on up to the root; List(0) to List(ListCount - 1) are the
// subdirectories in name order. ListIndex -1 is Path itself; setListIndex reaches every entry, from
// the root to the last subdirectory.
class DirListBox : public FolderListBox {
public:
    DirListBox(Container& container, const QString& name, int16_t index = -1);

    QString List(int16_t index) const;        // the folder of an entry (see above; "" outside)

    std::function<void()> Change;             // Path changed (by code, or the user double-clicked an entry)

protected:
    QWidget* createWidget(QWidget* parent) override;
    void restoreDesign() override;
    void read() override;
    void addItems(QListWidget& list) const override;
    void pathChanged() override;
    int16_t levels() const override { return int16_t(m_chain.size()); }  // entries from the root to Path

private:
    void userOpened(int row);
    QStringList m_chain;    // the root ... Path; m_entries holds the subdirectories' full paths
};

// The files of a folder that match a pattern, in name order (hidden files left out). ListIndex -1 is
// no file (after every change of Path or Pattern); setListIndex takes -1 to ListCount - 1. Path
// changes raise PathChange.
class FileListBox : public FolderListBox {
public:
    FileListBox(Container& container, const QString& name, int16_t index = -1);

    // Wildcards "*" and "?", several patterns joined by ";", letter case ignored; "*.*" (the default)
    // and "" list every file; "name.*" also lists "name". A change raises PatternChange.
    QString Pattern() const;
    void setPattern(const QString& pattern);
    QString FileName() const;                 // the selected file's name, "" when none is selected
    QString List(int16_t index) const;        // the name of the file at 0-based `index` ("" outside)

    std::function<void()> PathChange;         // Path changed
    std::function<void()> PatternChange;      // Pattern changed
    // DblClick (of Control): the user double-clicked the list.

protected:
    void saveDesign() override;
    void restoreDesign() override;
    void read() override;
    void addItems(QListWidget& list) const override;
    void pathChanged() override;

private:
    QString m_pattern = QStringLiteral("*.*");
    QString m_designPattern;
};

// Test hooks: the drives the lists offer, and user actions on the lists (each goes through the list's
// widget as the mouse does).
namespace testing {
void setDriveRoots(const QStringList& roots);               // every drive list offers these folders from now on
void clearDriveRoots();                                     // back to the machine's drives
void chooseDrive(DriveListBox& list, int16_t index);        // the user picks the drive at 0-based `index`
void clickItem(DirListBox& list, int16_t index);            // the user clicks the entry List(index)
void doubleClickItem(DirListBox& list, int16_t index);      // the user double-clicks it (which opens it)
void clickItem(FileListBox& list, int16_t index);           // the user clicks the file at 0-based `index`
void doubleClickItem(FileListBox& list, int16_t index);     // the user double-clicks it
} // namespace testing

} // namespace platform::forms
