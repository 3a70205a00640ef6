#pragma once
// The container's property bag: a keyed store of typed values that a container keeps with its form
// for each control. Each write passes a default and the bag stores the key only when the value
// differs from it (and forgets a key written back to its default); each read passes a default that
// is returned when the key is absent, and the stored value comes back converted to the default's
// type. Keys match without regard to case and keep the case of their first write.
//
// Values are the runtime's scalar values, Null, Empty, Nothing and font objects (a font is stored as
// its description at the time of writing and read back as a new font object).
//
// The text form, one "Key = value" line per key in the order they were first written:
//     Caption = "Print Preview"          text, with \" \\ \n \r \t and \uXXXX escapes
//     ShowDate = False                   True / False
//     ForeColor = 255&                   Long (&), Integer (%), Single (!), Double (#), Currency (@)
//     ReportDate = #2024-03-05#          date, or #2024-03-05 13:45:00#
//     Tag = Null / Empty / Nothing
//     BeginProperty Font                 a font: Name, Size, Weight, Charset, Italic, Underline,
//        Name = "Arial"                  Strikethrough, one per line
//        ...
//     EndProperty
#include "platform/com/StdFont.h"
#include "platform/runtime/Variant.h"

#include <QList>
#include <QString>
#include <optional>

namespace platform::com {

class PropertyBag {
public:
    // The stored value converted to the type of `defaultValue` (error 13 or 6 when it cannot be),
    // or `defaultValue` when the key is absent (Empty when no default is given). With an Empty or
    // Missing default the stored value comes back as stored; a font comes back as a new font object.
    runtime::Variant ReadProperty(const QString& name,
                                  const runtime::Variant& defaultValue = runtime::Variant::missing()) const;
    // Stores `value` unless it equals `defaultValue` (numbers, truth values and dates compare by
    // value whatever their width, texts exactly, fonts by their description); a Missing default
    // always stores. Error 13 for a value the bag cannot hold (an Error value, an object that is no
    // font); error 5 for a key that is empty or holds "=", a blank or a control character.
    void WriteProperty(const QString& name, const runtime::Variant& value,
                       const runtime::Variant& defaultValue = runtime::Variant::missing());

    bool contains(const QString& name) const { return find(name) >= 0; }
    QStringList keys() const;
    bool isEmpty() const { return m_entries.isEmpty(); }
    void clear() { m_entries.clear(); }

    QString toText() const;
    // Error 380 (invalid property value) for text that is not a bag's text form.
    static PropertyBag fromText(const QString& text);

private:
    struct Entry {
        QString key;
        runtime::Variant value;          // scalars, Null, Empty, Nothing
        std::optional<FontDesc> font;    // a font instead of `value`
    };
    qsizetype find(const QString& name) const;
    QList<Entry> m_entries;
};

} // namespace platform::com
