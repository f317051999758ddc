#pragma once
// The one error trap of the program: a procedure that logs its errors and goes on runs
// the trapped work through Trap. An error the work raises becomes the current error
// (Err::current) and is logged at ERROR as "module.procedure: description: number"
// (Debug_Code::LogError); the caller then carries on with what Trap returned.
//
//     if (!Trap(kModule, QStringLiteral("Save"), [&] { writeSections(); })) return false;
//     return TrapOr(kModule, QStringLiteral("Load"), false, [&] { return loadAll(); });
//
// A procedure that does more than log when it fails (restores a state first, shows a
// message, raises to its caller) keeps its own catch.

#include "foundation/AppError.h"
#include "foundation/Debug_Code.h"

#include <QString>
#include <exception>
#include <type_traits>
#include <utility>

namespace TrapDetail {
// Records the exception in flight as the current error; anything that is not a
// std::exception becomes error 0 "Unknown error".
inline void recordCurrent() noexcept
{
    try {
        throw;
    } catch (const std::exception& e) {
        Err::trap(e);
    } catch (...) {
        Err::setCurrent(ErrorInfo{0, QString(), QStringLiteral("Unknown error")});
    }
}
} // namespace TrapDetail

// Runs fn; true when it completed. When it raised, the error is logged under module and
// procedure and false is returned. The caller acts on a false: around a step of a delivery,
// a save or a store it is that document's or that window's failure.
template <typename Fn> [[nodiscard]] bool Trap(const QString& module, const QString& procedure, Fn&& fn)
{
    try {
        std::forward<Fn>(fn)();
        return true;
    } catch (...) {
        TrapDetail::recordCurrent();
        Debug_Code::LogError(module, procedure);
        return false;
    }
}

// Runs fn and returns its result; when it raised, the error is logged under module and
// procedure and fallback is returned.
template <typename T, typename Fn>
[[nodiscard]] std::decay_t<T> TrapOr(const QString& module, const QString& procedure, T&& fallback, Fn&& fn)
{
    try {
        return std::forward<Fn>(fn)();
    } catch (...) {
        TrapDetail::recordCurrent();
        Debug_Code::LogError(module, procedure);
        return std::forward<T>(fallback);
    }
}

// Runs fn for a step whose failure the procedure logs and passes over: showing a state,
// an optional note, a clean-up that leaves nothing wrong behind. Never for a step of a
// delivery, a save or a store, whose failure is the document's or the window's (Trap).
template <typename Fn> void TrapAndGoOn(const QString& module, const QString& procedure, Fn&& fn)
{
    static_cast<void>(Trap(module, procedure, std::forward<Fn>(fn))); // logged; the procedure goes on
}

// Marks a result dropped on purpose; why says to the reader what makes the drop safe.
template <typename T> constexpr void DropResult(T&& /*result*/, const char* /*why*/) noexcept {}

// Runs fn and passes over an error it raises without logging it (the error still
// becomes the current error). True when fn completed; the caller acts on a false.
template <typename Fn> [[nodiscard]] bool TrapQuietly(Fn&& fn)
{
    try {
        std::forward<Fn>(fn)();
        return true;
    } catch (...) {
        TrapDetail::recordCurrent();
        return false;
    }
}

// TrapQuietly for a step whose failure harms nothing and needs no word (a caption, a
// control's state, a clean-up of something no one reads again). Never for a step of a
// delivery, a save or a store.
template <typename Fn> void TrapQuietlyAndGoOn(Fn&& fn)
{
    static_cast<void>(TrapQuietly(std::forward<Fn>(fn))); // the procedure goes on
}
