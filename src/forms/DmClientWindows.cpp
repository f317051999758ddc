/*
 * Builds two modal dialogs and offers them to the DM client through one ClientWindows object. Each
 * constructor copies the data it is given into widgets, and the answer is read back from those
 * widgets once ShowModal has returned. A cancelled dialog comes back as false or 0, so a document
 * number of 0 means "no document" throughout. InstallDmClientWindows registers the object with the
 * client.
 */
#include "forms/DmClientWindows.h"

#include "forms/DialogButtons.h"
#include "foundation/MsgBox.h"

#include <QApplication>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QLineEdit* readOnlyBox(QWidget* owner, const QString& name, const QString& text)
{
    // The Qt parent owns the box and deletes it, so the form's plain pointers need no cleanup.
    auto* box = new QLineEdit(text, owner);
    box->setObjectName(name);
    box->setReadOnly(true);
    return box;
}

} // namespace

DmProfile_Form::DmProfile_Form(const HummingbirdDm::ProfileFormData& data, bool readOnly, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("DmProfile_Form"));
    setWindowTitle(readOnly ? QStringLiteral("Document Profile") : QStringLiteral("New Document Profile"));
    auto* form = new QFormLayout;
    txtLibrary = readOnlyBox(this, QStringLiteral("txtLibrary"), data.library);
    form->addRow(QStringLiteral("Library"), txtLibrary);
    txtApplicationId = readOnlyBox(this, QStringLiteral("txtApplicationId"), data.applicationId);
    form->addRow(QStringLiteral("Application"), txtApplicationId);
    // A document number of 0 shows as an empty box, not as "0".
    txtDocumentNumber = readOnlyBox(this, QStringLiteral("txtDocumentNumber"),
                                    data.documentNumber ? QString::number(data.documentNumber) : QString());
    form->addRow(QStringLiteral("Document Number"), txtDocumentNumber);
    for (const auto& [name, value] : data.attributes) {
        auto* box = new QLineEdit(value, this);
        box->setObjectName(QStringLiteral("txt_") + name);
        box->setReadOnly(readOnly);
        form->addRow(name, box);
        // The edit and its name are appended in the same pass, so index i means the same attribute
        // in both lists; attributes() relies on this.
        txtAttributes << box;
        m_names << name;
    }
    const DialogButtons buttons = MakeDialogButtons(this);
    OK_Button = buttons.accept;
    Cancel_Button = buttons.cancel;
    // A read-only form keeps only its accept button. Escape still rejects it, and EditProfile then
    // returns false.
    Cancel_Button->setVisible(!readOnly);
    connect(OK_Button, &QPushButton::clicked, this, &QDialog::accept);
    connect(Cancel_Button, &QPushButton::clicked, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons.row);
    setMinimumWidth(420);
}

// Pairs each name with the current text of its edit, so unchanged attributes are returned too.
QList<std::pair<QString, QString>> DmProfile_Form::attributes() const
{
    QList<std::pair<QString, QString>> list;
    for (int i = 0; i < m_names.size(); ++i)
        list.append({m_names[i], txtAttributes[i]->text()});
    return list;
}

DmOpen_Dialog::DmOpen_Dialog(const QString& library, const QList<HummingbirdDm::DocumentChoice>& documents,
                             QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("DmOpen_Dialog"));
    setWindowTitle(QStringLiteral("Open Document"));
    lblLibrary = new QLabel(QStringLiteral("Library: ") + library, this);
    lblLibrary->setObjectName(QStringLiteral("lblLibrary"));
    lstDocuments = new QTreeWidget(this);
    lstDocuments->setObjectName(QStringLiteral("lstDocuments"));
    lstDocuments->setRootIsDecorated(false);
    lstDocuments->setHeaderLabels(
        {QStringLiteral("Document Number"), QStringLiteral("Document Name"), QStringLiteral("Version")});
    for (const HummingbirdDm::DocumentChoice& d : documents) {
        auto* item = new QTreeWidgetItem(
            lstDocuments, {QString::number(d.documentNumber), d.name, QString::number(d.version)});
        // The number is kept as data beside the shown text, so lookups need not parse the column
        // or depend on the row order.
        item->setData(0, Qt::UserRole, d.documentNumber);
    }
    lstDocuments->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    const DialogButtons buttons =
        MakeDialogButtons(this, QStringLiteral("&Open"), QStringLiteral("Open_Button"));
    Open_Button = buttons.accept;
    Cancel_Button = buttons.cancel;
    // No row is selected yet; the selection handler below enables the button.
    Open_Button->setEnabled(false);
    connect(lstDocuments, &QTreeWidget::itemSelectionChanged, this,
            [this] { Open_Button->setEnabled(selectedDocument() != 0); });
    // A double click bypasses the Open button, so it repeats the check: a row numbered 0 can be
    // selected but never accepted.
    connect(lstDocuments, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (selectedDocument() != 0) accept();
    });
    connect(Open_Button, &QPushButton::clicked, this, [this] {
        if (selectedDocument() != 0) accept();
    });
    connect(Cancel_Button, &QPushButton::clicked, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblLibrary);
    layout->addWidget(lstDocuments);
    layout->addLayout(buttons.row);
    resize(520, 360);
}

// The first matching row wins. Making it current also selects it, which enables Open through the
// selection signal; without a match the earlier selection stays.
bool DmOpen_Dialog::selectDocument(int32_t number)
{
    for (int i = 0; i < lstDocuments->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = lstDocuments->topLevelItem(i);
        if (item->data(0, Qt::UserRole).toInt() == number) {
            lstDocuments->setCurrentItem(item);
            return true;
        }
    }
    return false;
}

int32_t DmOpen_Dialog::selectedDocument() const
{
    // Asks for the selected rows, not the current one, because a row can be current without being
    // selected.
    const QList<QTreeWidgetItem*> selected = lstDocuments->selectedItems();
    return selected.isEmpty() ? 0 : selected.front()->data(0, Qt::UserRole).toInt();
}

namespace {

class DmClientWindows final : public HummingbirdDm::ClientWindows
{
public:
    [[nodiscard]] bool EditProfile(HummingbirdDm::ProfileFormData& data, bool readOnly) override
    {
        DmProfile_Form form(data, readOnly, QApplication::activeWindow());
        if (ShowModal(form) != QDialog::Accepted) return false;
        // Only the attributes are copied back, and only after an accepted edit; a cancelled form
        // leaves data untouched.
        if (!readOnly) data.attributes = form.attributes();
        return true;
    }
    int32_t ChooseDocument(const QString& library,
                           const QList<HummingbirdDm::DocumentChoice>& documents) override
    {
        DmOpen_Dialog dialog(library, documents, QApplication::activeWindow());
        if (ShowModal(dialog) != QDialog::Accepted) return 0;
        // The dialog is closed but still exists here, so its selection can be read.
        return dialog.selectedDocument();
    }
};

} // namespace

void InstallDmClientWindows()
{
    // Static, so the address handed over stays valid after this function returns; a second call
    // registers the same object.
    static DmClientWindows windows;
    HummingbirdDm::SetClientWindows(&windows);
}
