/*
 * Keeps one current error per thread: raising or trapping an error replaces it, so a handler can
 * still log its number and text once the exception is out of reach.
 */
#include "foundation/AppError.h"

// The UTF-8 copy gives what() a pointer that lives as long as the exception; m_info is declared
// first because m_what is built from it.
AppError::AppError(int32_t number, QString source, QString description)
    : m_info{number, std::move(source), std::move(description)}, m_what(m_info.description.toUtf8())
{
}

namespace Err {
namespace {
thread_local ErrorInfo g_current;
}

void raise(int32_t number, const QString& source, const QString& description)
{
    g_current = ErrorInfo{number, source, description};
    throw AppError(number, source, description);
}

const ErrorInfo& current()
{
    return g_current;
}

void setCurrent(const ErrorInfo& info)
{
    g_current = info;
}

void trap(const std::exception& e)
{
    if (auto* app = dynamic_cast<const AppError*>(&e))
        g_current = app->info();
    else
        g_current = ErrorInfo{0, QString(), QString::fromLocal8Bit(e.what())};
}

void clear()
{
    g_current = ErrorInfo{};
}
} // namespace Err
