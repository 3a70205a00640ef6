#pragma once
// The file-system object: folders and their files, existence tests, deleting files, and the path
// helpers. Paths use "/" and keep the case they are given (the file system tells case apart).
#include <QList>
#include <QString>
#include <cstdint>

namespace platform::scripting {

struct File {
    QString Name; // the file name without its folder
    QString Path; // the folder and the name joined by "/"
    int64_t Size = 0;
};

class Folder {
public:
    QString Path() const { return m_path; }
    QString Name() const;
    // The files directly in the folder (no sub-folders), ordered by name without regard to case,
    // read when called.
    QList<File> Files() const;
    QList<Folder> SubFolders() const;

private:
    friend class FileSystemObject;
    explicit Folder(QString path) : m_path(std::move(path)) {}
    QString m_path;
};

class FileSystemObject {
public:
    // A folder that does not exist is error 76 (path not found).
    Folder GetFolder(const QString& path) const;
    bool FileExists(const QString& path) const;
    bool FolderExists(const QString& path) const;

    // Deletes a file, or every file that matches "*" and "?" in the last part of the path. Nothing to
    // delete is error 53 (file not found); a read-only file without `force`, or one that the system
    // refuses to remove, is error 70 (permission denied). Folders are never deleted.
    void DeleteFile(const QString& fileSpec, bool force = false) const;

    // "/a/b/c.txt": file name "c.txt", parent "/a/b", base name "c", extension "txt". A trailing "/"
    // is ignored ("/a/b/" has the file name "b"); the root has no file name and no parent.
    QString GetFileName(const QString& path) const;
    QString GetParentFolderName(const QString& path) const;
    QString GetBaseName(const QString& path) const;
    QString GetExtensionName(const QString& path) const;
    // Joins with exactly one "/" between the parts; an empty part gives the other.
    QString BuildPath(const QString& path, const QString& name) const;
    // A name for a temporary file, "rad" followed by five hexadecimal digits and ".tmp"; nothing is
    // created.
    QString GetTempName() const;
};

} // namespace platform::scripting
