#pragma once
// Runtime errors: the one exception type of the runtime, its standard numbers and texts, the Err
// object, and the three ways code reacts to a failure.
#include <QString>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace platform::runtime {

enum ErrorNumber : int32_t {
    errReturnWithoutGoSub = 3,
    errInvalidCall = 5,             // Invalid procedure call or argument
    errOverflow = 6,
    errOutOfMemory = 7,
    errSubscript = 9,               // Subscript out of range
    errDivisionByZero = 11,
    errTypeMismatch = 13,
    errOutOfStringSpace = 14,
    errOutOfStack = 28,
    errDllLoad = 48,
    errInternal = 51,
    errBadFileNameOrNumber = 52,
    errFileNotFound = 53,
    errBadFileMode = 54,
    errFileAlreadyOpen = 55,
    errDeviceIO = 57,
    errFileExists = 58,
    errBadRecordLength = 59,
    errDiskFull = 61,
    errInputPastEnd = 62,
    errBadRecordNumber = 63,
    errBadFileName = 64,
    errTooManyFiles = 67,
    errDeviceUnavailable = 68,
    errPermissionDenied = 70,
    errDiskNotReady = 71,
    errPathFileAccess = 75,
    errPathNotFound = 76,
    errObjectNotSet = 91,
    errInvalidPattern = 93,
    errInvalidUseOfNull = 94,
    errInvalidPropertyValue = 380,
    errInvalidPropertyArrayIndex = 381,
    errSetNotSupportedAtRuntime = 382,
    errSetNotSupportedReadOnly = 383,
    errSetNotPermitted = 387,
    errGetNotSupportedAtRuntime = 393,
    errGetNotSupportedWriteOnly = 394,
    errPropertyNotFound = 422,
    errPropertyOrMethodNotFound = 423,
    errObjectRequired = 424,
    errCantCreateObject = 429,
    errClassDoesntSupportAutomation = 430,
    errFileOrClassNotFound = 432,
    errObjectDoesntSupportMember = 438,  // Object doesn't support this property or method
    errAutomation = 440,
    errActionNotSupported = 445,         // Object doesn't support this action
    errNamedArgumentsNotSupported = 446,
    errNamedArgumentNotFound = 448,
    errArgumentNotOptional = 449,
    errWrongNumberOfArguments = 450,
    errNotACollection = 451,
    errDllFunctionNotFound = 453,
    errDuplicateKey = 457,
    errUnsupportedAutomationType = 458,
    errInvalidPicture = 481,
    errPrinterError = 482,
    errPrinterDriverProperty = 483,
    errPrinterInformation = 484,
    errInvalidPictureType = 485,
    errCancel = 32755,                   // the common dialog's "Cancel was selected."
};

// The runtime's own text for a standard error number ("Application-defined or object-defined error"
// for any other number).
QString errorText(int32_t number);

// A runtime error: number, source and description, as the Err object reports them.
class RuntimeError : public std::exception {
public:
    explicit RuntimeError(int32_t number, QString description = {}, QString source = {});
    int32_t number() const noexcept { return m_number; }
    const QString& description() const noexcept { return m_description; }
    const QString& source() const noexcept { return m_source; }
    const char* what() const noexcept override { return m_what.constData(); }

private:
    int32_t m_number;
    QString m_description;
    QString m_source;
    QByteArray m_what;
};

// Raises error `number`; the description defaults to the runtime's text for it.
[[noreturn]] void raiseError(int32_t number, const QString& description = {}, const QString& source = {});

// The Err object: the last error that a handler caught.
class ErrObject {
public:
    int32_t Number = 0;
    QString Description;
    QString Source;
    void Clear();
    [[noreturn]] void Raise(int32_t number, const QString& source = {}, const QString& description = {});
    void set(const RuntimeError& e);
};
ErrObject& Err();

// Turns whatever a step threw into a RuntimeError (a std::exception becomes error 51, Internal error).
RuntimeError toRuntimeError(std::exception_ptr p);

// Records what a step threw in Err, as toRuntimeError turns it.
void recordError(std::exception_ptr p);

// "A failing step is skipped": runs the step and records a failure in Err instead of propagating it.
// Returns true when the step completed. Any callable is taken as it is (no std::function made), so
// the loops that run it for every record pay nothing for it.
template <class Step>
bool skipOnError(Step&& step)
{
    try {
        std::forward<Step>(step)();
        return true;
    } catch (...) {
        recordError(std::current_exception());
        return false;
    }
}

// "Stops quietly at the first failure": runs the body; the first failure ends it, is recorded in Err
// and goes no further. Returns true when the body completed.
template <class Body>
bool stopOnError(Body&& body)
{
    return skipOnError(std::forward<Body>(body));
}

} // namespace platform::runtime
