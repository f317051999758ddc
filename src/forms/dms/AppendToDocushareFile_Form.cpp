#include "forms/dms/AppendToDocushareFile_Form.h"

#include "connectors/docushare/Docushare_Code.h"
#include "forms/FormControls_Code.h"
#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"
#include "foundation/Trap.h"
#include "platform/dms/docushare/DocuShareClient.h"
#include "settings/JobSettings_Class.h"
#include "settings/RootSettings.h"
#include "settings/VelmoraSettings_Class.h"
#include "foundation/AppError.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kPickerModule = QStringLiteral("AppendToDocushareFile_Form");
const QString kPickerPositionKey = QStringLiteral("AppendToDocuShareFile");
// What an entry carries besides its text: the title and the handle it was listed with.
constexpr int kPickerTitleRole = Qt::UserRole;
constexpr int kPickerHandleRole = Qt::UserRole + 1;

QPushButton* pickerButton(QWidget* owner, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, owner);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

QString pickerCaptionFor(int32_t action)
{
    switch (action) {
    case 0:
        return QStringLiteral("Select DocuShare File to Download:");
    case 1:
        return QStringLiteral("Select DocuShare File to Prepend To:");
    case 4:
        return QStringLiteral("Select DocuShare File to Replace:");
    default:
        return QStringLiteral("Select DocuShare File to Append To:");
    }
}

} // namespace

AppendToDocushareFile_Form::AppendToDocushareFile_Form(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AppendToDocushareFile_Form"));
    txtDSFolder = new QLineEdit(this);
    txtDSFolder->setObjectName(QStringLiteral("txtDSFolder"));
    txtDSFolder->setReadOnly(true);
    cmdDSBrowseFolder = pickerButton(this, "cmdDSBrowseFolder", QStringLiteral("Browse Folder"));
    lblFolderContents = new QLabel(QStringLiteral("Folder Contents:"), this);
    lblFolderContents->setObjectName(QStringLiteral("lblFolderContents"));
    lstDSFolderContents = new QListWidget(this);
    lstDSFolderContents->setObjectName(QStringLiteral("lstDSFolderContents"));
    lstDSFolderContents->setSelectionMode(QAbstractItemView::SingleSelection);
    cmdSelectFile = pickerButton(this, "cmdSelectFile", QStringLiteral("&Select File"));
    cmdClose = pickerButton(this, "cmdClose", QStringLiteral("&Close"));
    // Nothing can be taken before an entry was clicked.
    cmdSelectFile->setEnabled(false);

    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(txtDSFolder, 1);
    folderRow->addWidget(cmdDSBrowseFolder);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdSelectFile);
    buttons->addWidget(cmdClose);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(folderRow);
    layout->addWidget(lblFolderContents);
    layout->addWidget(lstDSFolderContents, 1);
    layout->addLayout(buttons);
    resize(560, 380);

    setWindowTitle(pickerCaptionFor(storedAction()));

    connect(cmdDSBrowseFolder, &QPushButton::clicked, this,
            &AppendToDocushareFile_Form::cmdDSBrowseFolder_Click);
    connect(cmdSelectFile, &QPushButton::clicked, this, &AppendToDocushareFile_Form::cmdSelectFile_Click);
    connect(cmdClose, &QPushButton::clicked, this, &AppendToDocushareFile_Form::cmdClose_Click);
    connect(lstDSFolderContents, &QListWidget::itemClicked, this,
            [this] { cmdSelectFile->setEnabled(true); });
    connect(lstDSFolderContents, &QListWidget::currentItemChanged, this,
            [this](QListWidgetItem* current) { cmdSelectFile->setEnabled(current != nullptr); });
}

AppendToDocushareFile_Form::~AppendToDocushareFile_Form() = default;

int32_t AppendToDocushareFile_Form::storedAction() const
{
    JobSettings_Class* job = RequireSettings().CurrentJob();
    return job ? job->LastDocuShareBrowseAction() : -1;
}

QString AppendToDocushareFile_Form::Pick()
{
    FormControls_Code::PositionFormFromSettings(*this, kPickerPositionKey, false);
    ShowModal(*this);
    TrapQuietlyAndGoOn([this] { FormControls_Code::SaveFormPosition(*this, kPickerPositionKey); });
    return PickedDocuShareFile;
}

void AppendToDocushareFile_Form::cmdDSBrowseFolder_Click()
{
    if (!Trap(kPickerModule, QStringLiteral("cmdDSBrowseFolder_Click"), [this] {
        lstDSFolderContents->clear();
        cmdSelectFile->setEnabled(false);
        std::unique_ptr<DocuShare::Item> collection = DocuShare::NewItemObj();
        if (!collection) {
            Debug_Code::LogError(kPickerModule, QStringLiteral("cmdDSBrowseFolder_Click"),
                                 QStringLiteral("The DocuShare client made no item object"));
            return;
        }
        // A chooser not set to collections could hand back something else: nothing is chosen then.
        if (!collection->setHandle(QStringLiteral("Collection"))) {
            MsgBox(QStringLiteral("The DocuShare client refused the collection chooser: ") + collection->lastError(),
                   MsgBoxStyle::Critical);
            return;
        }
        DropResult(collection->setCustomProp(QStringLiteral("DSSelect Caption"), DocuShare::kPropString,
                                             QStringLiteral("Select a collection folder")),
                   "only the chooser's caption");
        const int32_t result = collection->DSSelect(0);
        if (result == DocuShare::kSelectCancelled) return;
        if (result != DocuShare::kOk) {
            MsgBox(QStringLiteral("objCollectionItem.DSSelect failed with result: ") +
                       QString::number(result),
                   MsgBoxStyle::OKOnly);
            return;
        }
        txtDSFolder->setText(collection->Title());
        ListCollectionFiles(*collection);
    }))
        MsgBox(QStringLiteral("The collection could not be browsed: ") + Err::current().description, MsgBoxStyle::Critical);
}

void AppendToDocushareFile_Form::ListCollectionFiles(DocuShare::Item& collection)
{
    int32_t status = DocuShare::kOk;
    QString refused;
    const QList<Docushare_Code::ListedDocument> documents =
        Docushare_Code::CollectionDocuments(collection, storedAction(), &status, &refused);
    if (status == DocuShare::kNoChildren) return;
    if (status != DocuShare::kOk) {
        MsgBox(QStringLiteral("Failed objChildCollection.DSLoadChildren. Failure = ") +
                   QString::number(status),
               MsgBoxStyle::OKOnly);
        return;
    }
    for (const Docushare_Code::ListedDocument& document : documents) {
        // A title longer than the column shows whole; the entry still yields title and handle.
        auto* entry = new QListWidgetItem(document.title.leftJustified(kTitleWidth) + QStringLiteral(" - ") +
                                              QString::number(document.handle),
                                          lstDSFolderContents);
        entry->setData(kPickerTitleRole, document.title);
        entry->setData(kPickerHandleRole, document.handle);
    }
    if (!refused.isEmpty()) MsgBox(refused, MsgBoxStyle::OKOnly);
}

void AppendToDocushareFile_Form::DisplayRootCollection()
{
    TrapAndGoOn(kPickerModule, QStringLiteral("DisplayRootCollection"), [this] {
        DocuShare::Server* server = Docushare_Code::DocuShareServer();
        std::unique_ptr<DocuShare::Item> root =
            server ? server->CreateObject(QStringLiteral("Server")) : nullptr;
        if (!root) return;
        const int32_t result = root->DSLoadChildren();
        if (result != DocuShare::kOk) {
            MsgBox(QStringLiteral("objRootItem.DSLoadChildren failed with result: ") +
                       QString::number(result),
                   MsgBoxStyle::OKOnly);
            return;
        }
        std::unique_ptr<DocuShare::Enumerator> children = root->EnumObjects(DocuShare::kEnumChildren);
        if (!children) {
            MsgBox(Docushare_Code::UnlistedChildren(*root), MsgBoxStyle::OKOnly);
            return;
        }
        // A child that cannot be read is passed over and told, never taken for the end.
        int unreadable = 0;
        children->Reset();
        while (children->NextPos() != 0) {
            std::unique_ptr<DocuShare::Item> child = children->NextItem();
            if (!child) {
                ++unreadable;
                continue;
            }
            txtDSFolder->setText(child->Title());
            if (child->TypeNum() == DocuShare::kTypeCollection) ListCollectionFiles(*child);
        }
        if (unreadable > 0)
            MsgBox(Docushare_Code::UnreadChildren(root->Title(), unreadable), MsgBoxStyle::OKOnly);
    });
}

void AppendToDocushareFile_Form::cmdSelectFile_Click()
{
    const QListWidgetItem* entry = lstDSFolderContents->currentItem();
    if (!entry || !entry->isSelected()) return; // nothing selected hands over nothing
    PickedDocuShareFile = entry->data(kPickerTitleRole).toString().trimmed() + QStringLiteral(" - ") +
                          QString::number(entry->data(kPickerHandleRole).toInt());
    if (isVisible()) accept();
}

void AppendToDocushareFile_Form::cmdClose_Click()
{
    if (isVisible()) reject();
}
