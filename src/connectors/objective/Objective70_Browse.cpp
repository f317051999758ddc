// The Objective browse button of a ZDX field (both versions), and the log-on of the index panel
// when a ZDX of integration type Objective 7.0 is selected.

#include "connectors/objective/Objective63_Code.h"
#include "connectors/objective/Objective70_Code.h"

#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"
#include "foundation/ScreenPointer.h"
#include "foundation/Trap.h"
#include "settings/RootSettings.h"
#include "settings/Upload_Class.h"
#include "settings/VelmoraSettings_Class.h"
#include "settings/ZDX_Class.h"
#include "settings/ZDX_Field_Class.h"
#include "settings/ZDX_Fields_Collection.h"

namespace Objective70_Code {

namespace {

const QString kBrowseModule = QStringLiteral("Objective70_Code");

// Null until SetBrowseWindows is called; returning a reference lets the setter replace the pointer
// held in the static.
BrowseWindows*& browseWindows()
{
    static BrowseWindows* windows = nullptr;
    return windows;
}

// Closes the 6.3 connection a browse opened, on every way out.
struct LogOff63
{
    // Set only once the 6.3 log-on has succeeded, so a refused log-on or a 7.0 browse does not run
    // the 6.3 log-off.
    bool on = false;
    ~LogOff63()
    {
        if (on) Objective63_Code::DisconnectObjective63();
    }
};

} // namespace

// Keeps the bare pointer and takes no ownership: the object has to stay alive until it is replaced
// here, for instance by null.
void SetBrowseWindows(BrowseWindows* windows)
{
    browseWindows() = windows;
}

std::optional<QString> BrowseObjective(int32_t fieldIndex, QWidget* owner)
{
    ScreenPointer::Scope hourglass;
    ZDX_Class* zdx = nullptr;
    ZDX_Fields_Collection::FieldPtr field;
    const bool ready = Trap(kBrowseModule, QStringLiteral("BrowseObjective"), [&] {
        VelmoraSettings_Class* root = SettingsIfLoaded();
        zdx = root ? root->CurrentZDX() : nullptr;
        if (zdx) field = zdx->Fields().item_index(fieldIndex);
    });
    if (!ready || !zdx || !field) return std::nullopt;

    const QString version = zdx->ObjectiveVersion();
    LogOff63 logOff;
    if (version == QLatin1String("6.3")) {
        if (!Objective63_Code::ConnectObjective63(zdx->ObjectiveServer(), zdx->ObjectivePort(), zdx->ObjectiveUserid(),
                                                  zdx->ObjectivePassword())) {
            MsgBox(Objective63_Code::Objective63ErrorText(), MsgBoxStyle::OKOnly);
            return std::nullopt;
        }
        logOff.on = true;
    } else if (version == QLatin1String("7.0")) {
        // Local copies, because ConnectObjective70 takes both by reference and may fill them from
        // the login dialog; they are not written back to the ZDX here.
        QString user = zdx->ObjectiveUserid();
        QString password = zdx->ObjectivePassword();
        if (!ConnectObjective70(zdx->ObjectiveServer(), zdx->ObjectivePort(), user, password)) {
            MsgBox(ObjectiveErrorText(), MsgBoxStyle::OKOnly);
            return std::nullopt;
        }
    } else {
        return std::nullopt;
    }

    BrowseWindows* windows = browseWindows();
    QString chosen;
    switch (field->ObjectiveBrowseButtonType()) {
    case 1:
        if (windows) chosen = windows->browseFolders(owner, fieldIndex, version);
        break;
    case 2:
    case 3:
        if (windows) chosen = windows->browseGroupsOrUsers(owner, fieldIndex, version);
        break;
    case 4:
        if (version == QLatin1String("6.3"))
            MsgBox(QStringLiteral("Workflow browsing not available with Objective 6.3!"), MsgBoxStyle::Critical);
        else if (windows)
            chosen = windows->browseWorkflows(owner, fieldIndex);
        break;
    default: break;
    }
    // A cancelled window, no installed windows and an unknown browse type all arrive here as an
    // empty string; nullopt keeps the caller from blanking the field.
    if (chosen.isEmpty()) return std::nullopt;
    return chosen;
}

void LogonForCurrentZdx()
{
    VelmoraSettings_Class* root = SettingsIfLoaded();
    if (!root) return;
    QString server, port, user, password;
    ZDX_Class* zdx = root->CurrentZDX();
    // A named ZDX decides alone: if it is not Objective 7.0, the upload type is not consulted.
    if (zdx && !zdx->name().isEmpty()) {
        if (zdx->EDRMSIntegrationType() != QLatin1String("Objective") ||
            zdx->ObjectiveVersion() != QLatin1String("7.0"))
            return;
        server = zdx->ObjectiveServer();
        port = zdx->ObjectivePort();
        user = zdx->ObjectiveUserid();
        password = zdx->ObjectivePassword();
    } else {
        Upload_Class* upload = root->CurrentUpload();
        if (!upload || upload->name().isEmpty() || upload->EDRMSTab() != QLatin1String("Objective70")) return;
        server = upload->Objective70Server();
        port = upload->Objective70Port();
        user = upload->Objective70Userid();
        password = upload->Objective70Password();
    }
    if (!ConnectObjective70(server, port, user, password))
        Debug_Code::LogMessage(ObjectiveErrorText(), Debug_Code::Error);
}

} // namespace Objective70_Code
