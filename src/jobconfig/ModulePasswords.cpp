/*
 * Reads and writes the module passwords and the module state of the user settings through one
 * table of modules. A module is protected by its bit in the state or by a password of its own, and
 * the bit is tested first.
 */
#include "jobconfig/ModulePasswords.h"

namespace ModulePasswords {

const std::array<ModuleEntry, ModuleCount>& Modules()
{
    using U = UserSettings_Class;
    // EntryOf uses the enum value as the index, so the rows must stand in the order of Module.
    static const std::array<ModuleEntry, ModuleCount> modules{{
        {Module::Jobs, "Job User", "Job && Job Button Password", U::Key_ScanPassword, 1},
        {Module::ZDX, "ZDX User", "ZDX Password", U::Key_ZDXPassword, 4},
        {Module::Upload, "Upload User", "Upload Password", U::Key_UploadPassword, 16},
        {Module::Routing, "Routing User", "Routing Password", U::Key_RoutingPassword, 64},
        {Module::Reporting, "Reporting User", "Audit Reporting Password", U::Key_ReportingPassword, 256},
    }};
    return modules;
}

const ModuleEntry& EntryOf(Module module)
{
    return Modules()[static_cast<size_t>(module)];
}

QString Password(UserSettings_Class& user, Module module)
{
    return user.value(EntryOf(module).key).toString();
}

void setPassword(UserSettings_Class& user, Module module, const QString& password)
{
    user.setValue(EntryOf(module).key, password);
}

// A set bit wins over a password that is still stored for the module.
Protection ProtectionOf(UserSettings_Class& user, Module module)
{
    if ((user.ModuleState() & EntryOf(module).useAdminBit) != 0) return Protection::UseAdmin;
    return Password(user, module).isEmpty() ? Protection::None : Protection::SeparatePassword;
}

bool PasswordInUse(UserSettings_Class& user, Module module)
{
    if ((user.ModuleState() & EntryOf(module).useAdminBit) != 0) return !user.AdminPassword().isEmpty();
    return !Password(user, module).isEmpty();
}

// Expects chosen in the order of Module. The state is built from 0, so Jobs and Upload on "Use
// Admin" give 1 + 16 = 17.
void ApplyProtections(UserSettings_Class& user, const std::array<Protection, ModuleCount>& chosen)
{
    int32_t state = 0;
    for (const ModuleEntry& entry : Modules()) {
        const Protection protection = chosen[static_cast<size_t>(entry.module)];
        // A module on "Separate Password" keeps the password it has; a new one must be stored with
        // setPassword.
        if (protection != Protection::SeparatePassword) setPassword(user, entry.module, QString());
        if (protection == Protection::UseAdmin) state += entry.useAdminBit;
    }
    user.setModuleState(state);
}

} // namespace ModulePasswords
