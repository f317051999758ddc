#pragma once
// The administrator password and the five module passwords of the user settings: which
// module each protects, how a module is protected, and the rewrite of the module state
// when the operator has chosen a protection per module.

#include "settings/UserSettings_Class.h"

#include <QString>

#include <array>
#include <cstdint>

namespace ModulePasswords {

enum class Module { Jobs, ZDX, Upload, Routing, Reporting };
inline constexpr int ModuleCount = 5;

enum class Protection { None, UseAdmin, SeparatePassword };

struct ModuleEntry
{
    Module module;
    const char* userName;  // as the password window shows it ("Job User")
    const char* frameName; // the frame caption of the password settings ("ZDX Password")
    int key;               // the UserSettings_Class key of its password
    int32_t useAdminBit;   // its bit of ModuleState
};

// The five modules in the order the password settings show them.
const std::array<ModuleEntry, ModuleCount>& Modules();
const ModuleEntry& EntryOf(Module module);

inline constexpr const char* AdminUserName = "Admin";
// The bits a module state may hold; a rewrite drops every other.
inline constexpr int32_t AllUseAdminBits = 1 | 4 | 16 | 64 | 256;

QString Password(UserSettings_Class& user, Module module);
void setPassword(UserSettings_Class& user, Module module, const QString& password);

// "Use Admin" when the module's bit is set, else "Separate Password" when its password is
// not blank, else "None".
Protection ProtectionOf(UserSettings_Class& user, Module module);

// The module asks a password before it opens unrestricted: on "Use Admin" when the
// administrator password is set, otherwise when the module's own password is set.
[[nodiscard]] bool PasswordInUse(UserSettings_Class& user, Module module);

// Stores the chosen protections: a module not on "Separate Password" loses its password,
// and the module state becomes the bits of the modules on "Use Admin" (nothing else).
// The settings are not saved here.
void ApplyProtections(UserSettings_Class& user, const std::array<Protection, ModuleCount>& chosen);

} // namespace ModulePasswords
