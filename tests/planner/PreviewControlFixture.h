#pragma once
// The preview control as the planner meets it: the control library registered in this test's own class
// registry (a temporary folder) the way the registration command does it, and the records of an ended
// document read back from its structured file.
#include "platform/com/Server.h"
#include "platform/forms/Form.h"
#include "platform/runtime/Errors.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtEndian>
#include <dlfcn.h>
#include <vector>

namespace previewtest {

// Calls an entry point of the control library (DllRegisterServer, DllUnregisterServer).
inline platform::com::HRESULT callLibraryEntry(const char* name)
{
    void* h = dlopen(PREVIEW_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    if (!h)
        return platform::com::E_FAIL;
    auto fn = reinterpret_cast<platform::com::DllRegisterServerFn>(dlsym(h, name));
    const platform::com::HRESULT hr = fn ? fn() : platform::com::E_FAIL;
    dlclose(h);
    return hr;
}

inline bool registerPreviewLibrary() { return callLibraryEntry("DllRegisterServer") == platform::com::S_OK; }

// One record of the structured file (218 bytes each).
struct Record {
    int16_t x = 0, y = 0;
    QString fontName;
    float fontSize = 0;
    bool bold = false;
    int32_t foreColor = 0;
    int16_t orientation = 0;
    int16_t page = 0;
    int16_t count = 0;
    QString text;
    QString kind;   // "" for text, "LINE", ...
    int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;

    bool isText() const { return kind.isEmpty(); }
    bool isLine() const { return kind == QLatin1String("LINE"); }
};

inline std::vector<Record> readStructuredFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = f.readAll();
    const auto i2 = [&](qsizetype at) { return qFromLittleEndian<int16_t>(bytes.constData() + at); };
    const auto text = [&](qsizetype at, int width) { return QString::fromLatin1(bytes.mid(at, width)).trimmed(); };
    std::vector<Record> out;
    for (qsizetype r = 0; r + 218 <= bytes.size(); r += 218) {
        Record rec;
        rec.x = i2(r);
        rec.y = i2(r + 2);
        rec.fontName = text(r + 4, 20);
        rec.fontSize = qFromLittleEndian<float>(bytes.constData() + r + 24);
        rec.bold = i2(r + 28) != 0;
        rec.foreColor = qFromLittleEndian<int32_t>(bytes.constData() + r + 40);
        rec.orientation = i2(r + 52);
        rec.page = i2(r + 54);
        rec.count = i2(r + 56);
        rec.text = text(r + 58, 132);
        rec.kind = text(r + 190, 10);
        rec.x1 = i2(r + 200);
        rec.y1 = i2(r + 202);
        rec.x2 = i2(r + 204);
        rec.y2 = i2(r + 206);
        out.push_back(rec);
    }
    return out;
}

// The library's preview window (the forms of the loaded control library live in the same forms layer).
inline platform::forms::Form* previewWindow()
{
    for (platform::forms::Form* f : platform::forms::allForms())
        if (f->Name() == QLatin1String("frmPreview"))
            return f;
    return nullptr;
}

} // namespace previewtest
