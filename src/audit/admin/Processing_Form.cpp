#include "audit/admin/Processing_Form.h"

#include "audit/library/DocsGlobals.h"
#include "audit/library/UserTable_Class.h"
#include "foundation/Debug_Code.h"
#include "foundation/StartupGlobals.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QStringList>
#include <QVBoxLayout>

QPointer<Processing_Form> Processing_Form::s_instance;

namespace {
// The roles the library's VELMORA groups give the current user, in the groups' order.
QString rolesText(const UserTable_Class* users)
{
    if (!users) return QStringLiteral("(not known)");
    QStringList roles;
    if (users->IsAdministrator()) roles << QStringLiteral("administrator");
    if (users->IsScanUser()) roles << QStringLiteral("scanning");
    if (users->IsProfileUser()) roles << QStringLiteral("profiling");
    if (users->IsViewUser()) roles << QStringLiteral("viewing");
    return roles.isEmpty() ? QStringLiteral("(none)") : roles.join(QStringLiteral(", "));
}

QString userText(const UserTable_Class* users)
{
    if (!users) return QStringLiteral("(not known)");
    const QString id = users->CurrentUserID();
    const QString name = users->GetFull_Name(users->GetUserIndex(id));
    return name.isEmpty() ? id : name + QStringLiteral(" (") + id + u')';
}
} // namespace

Processing_Form::Processing_Form(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Processing_Form"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowTitle(QApplication::applicationName() + QStringLiteral(" - Batches"));
    s_instance = this;

    lblNotice = new QLabel(
        QStringLiteral("The list of the library's batches and the batch commands come with a later version "
                       "of Velmora."),
        this);
    lblNotice->setObjectName(QStringLiteral("lblNotice"));
    lblNotice->setWordWrap(true);
    const DocsGlobals& docs = Docs();
    lblLibrary = new QLabel(QStringLiteral("Library: ") + docs.TarvixLibraryName, this);
    lblLibrary->setObjectName(QStringLiteral("lblLibrary"));
    lblUser = new QLabel(QStringLiteral("User: ") + userText(docs.UserTable.get()), this);
    lblUser->setObjectName(QStringLiteral("lblUser"));
    lblRoles = new QLabel(QStringLiteral("Roles: ") + rolesText(docs.UserTable.get()), this);
    lblRoles->setObjectName(QStringLiteral("lblRoles"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblNotice);
    layout->addSpacing(8);
    layout->addWidget(lblLibrary);
    layout->addWidget(lblUser);
    layout->addWidget(lblRoles);
    layout->addStretch();
    resize(480, 200);
}

Processing_Form::~Processing_Form() = default;

Processing_Form* Processing_Form::instance()
{
    return s_instance.data();
}

void Processing_Form::closeEvent(QCloseEvent* event)
{
    // The batch window is the program's window in the batch modes: closing it ends the
    // program.
    event->accept();
    Debug_Code::LogMessage(QStringLiteral("The batch window closes: the program ends"), Debug_Code::Info);
    Globals_Code::EndProcess(0);
}
