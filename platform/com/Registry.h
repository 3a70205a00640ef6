#pragma once
// The per-user class registry: which library serves a class (CLSID -> library path), ProgIDs
// (ProgID -> CLSID), which classes are controls, and the registered type libraries (LIBID and
// version -> name, locale, library path). Registration of a server writes it; CreateObject reads it.
//
// It is one text file, by default $XDG_CONFIG_HOME/kestrane/classes.reg ($HOME/.config when
// XDG_CONFIG_HOME is not set). The environment variable KESTRANE_CLASS_REGISTRY, or else the
// platform setting [COM] ClassRegistry, names another file. The file holds sections:
//     [Class {CLSID}]              Name, Library, ProgID, Control, TypeLib, Version, and further
//                                  entries of the class (ThreadingModel, MiscStatus, ToolboxBitmap)
//     [ProgID Name.Class]          CLSID
//     [TypeLib {LIBID} 2.0]        Name, Locale, Library, Control
// with "Key=Value" lines, in UTF-8; a backslash, line break, carriage return and tab in a value are
// written as \\, \n, \r and \t. ProgIDs compare without regard to case. Every change rewrites the
// file atomically under a lock file, so two programs registering at once do not lose an entry.
#include "platform/com/Unknown.h"

#include <QList>
#include <QMap>
#include <QString>
#include <functional>
#include <optional>

namespace platform::runtime {
struct SaveResult;
}

namespace platform::com {

struct ClassEntry {
    CLSID clsid;
    QString name;          // the class's description
    QString libraryPath;   // the in-process server library (absolute)
    QString progId;
    bool control = false;
    GUID typeLib;          // null when the class has no type library
    QString version;       // the type library version, "2.0"
    QMap<QString, QString> extra;
};

struct TypeLibEntry {
    GUID libid;
    uint16_t majorVersion = 1;
    uint16_t minorVersion = 0;
    QString name;
    uint32_t lcid = 0;
    QString libraryPath;
    bool control = false;
};

class ClassRegistry {
public:
    // The file in use (see above), and an override set by the program (empty clears it).
    static QString path();
    static void setPathOverride(const QString& file);

    // The registry as stored now (an absent file is an empty registry).
    static ClassRegistry load();
    // Reads, lets `change` modify, and writes back, under the lock; false when the file cannot be
    // written, and then `failure`, when given, tells why (the file stays as it was).
    static bool modify(const std::function<void(ClassRegistry&)>& change, runtime::SaveResult* failure = nullptr);

    std::optional<ClassEntry> findClass(const CLSID& clsid) const;
    std::optional<CLSID> clsidFromProgId(const QString& progId) const;
    std::optional<TypeLibEntry> findTypeLib(const GUID& libid, uint16_t major, uint16_t minor) const;
    QList<ClassEntry> classes() const { return m_classes; }
    QList<TypeLibEntry> typeLibs() const { return m_typeLibs; }

    // Adds or replaces the class and its ProgID.
    void registerClass(const ClassEntry& entry);
    // Removes the class and every ProgID that points to it.
    void unregisterClass(const CLSID& clsid);
    void registerTypeLib(const TypeLibEntry& entry);
    void unregisterTypeLib(const GUID& libid, uint16_t major, uint16_t minor);

    QString toText() const;
    static ClassRegistry fromText(const QString& text);

private:
    QList<ClassEntry> m_classes;
    QList<QPair<QString, CLSID>> m_progIds;
    QList<TypeLibEntry> m_typeLibs;
};

} // namespace platform::com
