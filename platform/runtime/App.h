#pragma once
// The App object: what a program knows of itself. Each component keeps its own (a control library
// has its own title and version); `App()` is the running executable's.
#include <QString>
#include <cstdint>

namespace platform::runtime {

class AppObject {
public:
    AppObject() = default;
    AppObject(QString title, int16_t major, int16_t minor, int16_t revision);

    // The folder of the executable, without a trailing separator ("/" alone for the root). Set it
    // in tests or for a component that lives elsewhere; empty means "the executable's folder".
    QString Path() const;
    void setPath(const QString& path);

    // The executable's file name without its folder and extension.
    QString EXEName() const;
    void setEXEName(const QString& name);

    // The title defaults to EXEName.
    QString Title() const;
    void setTitle(const QString& title);

    int16_t Major = 0;
    int16_t Minor = 0;
    int16_t Revision = 0;
    QString ProductName;
    QString CompanyName;
    QString FileDescription;

private:
    QString m_path;
    QString m_exeName;
    QString m_title;
};

// The running executable's App object.
AppObject& App();

} // namespace platform::runtime
