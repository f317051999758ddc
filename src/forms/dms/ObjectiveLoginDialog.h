#pragma once
// The Objective 7.0 login dialog: the password window in login mode, installed at start-up as
// the connector's login dialog.

namespace ObjectiveLoginDialog {

void Install();

} // namespace ObjectiveLoginDialog
