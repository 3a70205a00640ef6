#include "platform/runtime/Errors.h"

#include <QHash>

namespace platform::runtime {

QString errorText(int32_t number)
{
    static const QHash<int32_t, const char*> texts = {
        {3, "Return without GoSub"},
        {5, "Invalid procedure call or argument"},
        {6, "Overflow"},
        {7, "Out of memory"},
        {9, "Subscript out of range"},
        {11, "Division by zero"},
        {13, "Type mismatch"},
        {14, "Out of string space"},
        {28, "Out of stack space"},
        {48, "Error in loading DLL"},
        {51, "Internal error"},
        {52, "Bad file name or number"},
        {53, "File not found"},
        {54, "Bad file mode"},
        {55, "File already open"},
        {57, "Device I/O error"},
        {58, "File already exists"},
        {59, "Bad record length"},
        {61, "Disk full"},
        {62, "Input past end of file"},
        {63, "Bad record number"},
        {64, "Bad file name"},
        {67, "Too many files"},
        {68, "Device unavailable"},
        {70, "Permission denied"},
        {71, "Disk not ready"},
        {75, "Path/File access error"},
        {76, "Path not found"},
        {91, "Object variable or With block variable not set"},
        {93, "Invalid pattern string"},
        {94, "Invalid use of Null"},
        {380, "Invalid property value"},
        {381, "Invalid property array index"},
        {382, "Set not supported at runtime"},
        {383, "Set not supported (read-only property)"},
        {387, "Set not permitted"},
        {393, "Get not supported at runtime"},
        {394, "Get not supported (write-only property)"},
        {422, "Property not found"},
        {423, "Property or method not found"},
        {424, "Object required"},
        {429, "ActiveX component can't create object"},
        {430, "Class does not support Automation or does not support expected interface"},
        {432, "File name or class name not found during Automation operation"},
        {438, "Object doesn't support this property or method"},
        {440, "Automation error"},
        {445, "Object doesn't support this action"},
        {446, "Object doesn't support named arguments"},
        {448, "Named argument not found"},
        {449, "Argument not optional"},
        {450, "Wrong number of arguments or invalid property assignment"},
        {451, "Property let procedure not defined and property get procedure did not return an object"},
        {453, "Specified DLL function not found"},
        {457, "This key is already associated with an element of this collection"},
        {458, "Variable uses an Automation type not supported"},
        {481, "Invalid picture"},
        {482, "Printer error"},
        {483, "Printer driver does not support specified property"},
        {484, "Problem getting printer information from the system. Make sure the printer is set up correctly"},
        {485, "Invalid picture type"},
        {32755, "Cancel was selected."},
    };
    auto it = texts.constFind(number);
    return it == texts.constEnd() ? QStringLiteral("Application-defined or object-defined error")
                                  : QString::fromLatin1(it.value());
}

RuntimeError::RuntimeError(int32_t number, QString description, QString source)
    : m_number(number),
      m_description(description.isEmpty() ? errorText(number) : std::move(description)),
      m_source(std::move(source))
{
    m_what = QStringLiteral("error %1: %2").arg(m_number).arg(m_description).toUtf8();
}

void raiseError(int32_t number, const QString& description, const QString& source)
{
    throw RuntimeError(number, description, source);
}

void ErrObject::Clear()
{
    Number = 0;
    Description.clear();
    Source.clear();
}

void ErrObject::Raise(int32_t number, const QString& source, const QString& description)
{
    throw RuntimeError(number, description, source);
}

void ErrObject::set(const RuntimeError& e)
{
    Number = e.number();
    Description = e.description();
    Source = e.source();
}

ErrObject& Err()
{
    static ErrObject err;
    return err;
}

RuntimeError toRuntimeError(std::exception_ptr p)
{
    try {
        std::rethrow_exception(p);
    } catch (const RuntimeError& e) {
        return e;
    } catch (const std::bad_alloc&) {
        return RuntimeError(errOutOfMemory);
    } catch (const std::exception& e) {
        return RuntimeError(errInternal, QString::fromUtf8(e.what()));
    } catch (...) {
        return RuntimeError(errInternal);
    }
}

void recordError(std::exception_ptr p)
{
    Err().set(toRuntimeError(std::move(p)));
}

} // namespace platform::runtime
