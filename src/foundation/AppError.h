#pragma once
// The error a procedure raises to its caller, and the "current error" that an
// error trap logs when it has no text of its own (Debug_Code::LogError).

#include <QString>
#include <cstdint>
#include <exception>

struct ErrorInfo
{
    int32_t number = 0;
    QString source;
    QString description;
};

class AppError : public std::exception
{
public:
    AppError(int32_t number, QString source, QString description);
    const ErrorInfo& info() const { return m_info; }
    int32_t number() const { return m_info.number; }
    const QString& source() const { return m_info.source; }
    const QString& description() const { return m_info.description; }
    const char* what() const noexcept override { return m_what.constData(); }

private:
    ErrorInfo m_info;
    QByteArray m_what;
};

namespace Err {
// Error numbers shared across the program.
constexpr int32_t RefusedOperation = -100001; // refused assignment or unsupported operation
constexpr int32_t ShareMissing = -100000;     // MakeDirectoryTree: drive or share missing
constexpr int32_t DivisionByZero = 11;
constexpr int32_t FileNotFound = 53;
constexpr int32_t PermissionDenied = 70;
constexpr int32_t PathNotFound = 76;
constexpr int32_t InvalidProcedureCall = 5;
constexpr int32_t TypeMismatch = 13;
constexpr int32_t Overflow = 6;
constexpr int32_t OutOfMemory = 7;
constexpr int32_t SubscriptOutOfRange = 9;
constexpr int32_t FileAlreadyExists = 58;
constexpr int32_t DiskFull = 61;
constexpr int32_t PathFileAccessError = 75;
constexpr int32_t KeyAlreadyUsed = 457;
constexpr int32_t RegExpSyntaxError = 5017;

// Throws an AppError after recording it as the current error.
[[noreturn]] void raise(int32_t number, const QString& source, const QString& description);
// The error last raised or trapped on this thread.
const ErrorInfo& current();
void setCurrent(const ErrorInfo& info);
// Records a caught exception as the current error (AppError keeps its number; others get 0).
void trap(const std::exception& e);
void clear();
} // namespace Err
