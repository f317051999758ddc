/*
 * Gives Objective70_Code a callback that asks the operator for a user name and password in a new
 * Password_Form and reports whether they were entered.
 */
#include "forms/dms/ObjectiveLoginDialog.h"

#include "connectors/objective/Objective70_Code.h"
#include "forms/Password_Form.h"
#include "foundation/AppError.h"
#include "foundation/MsgBox.h"
#include "foundation/Trap.h"

#include <QLineEdit>

namespace ObjectiveLoginDialog {

void Install()
{
    Objective70_Code::SetLoginDialog([](QString* user, QString* password) {
        Password_Form form;
        DropResult(form.EnterPassword(QString(), QLatin1String(Password_Form::LoginModeMarker),
                                      QStringLiteral("Enter Objective Login & Password"), 3),
                   "UserCancelled below carries the answer");
        if (form.UserCancelled()) return false;
        // Either pointer may be null, and its value is then left out. After a cancel neither
        // output has been touched.
        if (user) *user = form.User_Textbox->text();
        if (password) *password = form.Password_TextBox->text();
        return true;
    });
}

} // namespace ObjectiveLoginDialog
