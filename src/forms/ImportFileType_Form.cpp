/*
 * Lets the operator edit two lists of file-name patterns and pick an image type for unrecognised
 * extensions, keeping everything in the controls themselves. ShowDialog fills the controls and
 * waits for the window to close; the getters then read them back, so they are of use after
 * ShowDialog and reflect the edits even when it returned false. Both lists share the same add,
 * remove and read helpers, and the button handlers merely pick which list and text box these work
 * on. The combo's index doubles as the image-type code, with -1 mapped to index 0 on the way in
 * and back on the way out.
 */
#include "forms/ImportFileType_Form.h"

#include "forms/DialogButtons.h"
#include "forms/FormControls_Code.h"
#include "foundation/MsgBox.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The empty key: the position is kept under the window's own name.
const QString kPositionKey;

// The owner becomes the Qt parent, so it deletes the button and no caller has to. The object name
// lets the button be found by name at run time.
QPushButton* makeButton(QWidget* owner, const char* caption, const char* name)
{
    auto* button = new QPushButton(QString::fromUtf8(caption), owner);
    button->setObjectName(QLatin1StringView(name));
    return button;
}
} // namespace

ImportFileType_Form::ImportFileType_Form(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ImportFileType_Form"));
    setWindowTitle(QStringLiteral("Select File Types"));

    fraImportFiles = new QGroupBox(QStringLiteral("Files to Import"), this);
    fraImportFiles->setObjectName(QStringLiteral("fraImportFiles"));
    ImportFiles_ListBox = new QListWidget(fraImportFiles);
    ImportFiles_ListBox->setObjectName(QStringLiteral("ImportFiles_ListBox"));
    ImportFile_TextBox = new QLineEdit(fraImportFiles);
    ImportFile_TextBox->setObjectName(QStringLiteral("ImportFile_TextBox"));
    AddImportFile_Button = makeButton(fraImportFiles, "Add", "AddImportFile_Button");
    RemoveImportFile_Button = makeButton(fraImportFiles, "Remove", "RemoveImportFile_Button");
    lblUnsupportedFileType =
        new QLabel(QStringLiteral("Import files with unrecognised extensions as"), fraImportFiles);
    lblUnsupportedFileType->setObjectName(QStringLiteral("lblUnsupportedFileType"));
    UnsupportedFileType_ComboBox = new QComboBox(fraImportFiles);
    UnsupportedFileType_ComboBox->setObjectName(QStringLiteral("UnsupportedFileType_ComboBox"));
    lblUnsupportedFileType->setBuddy(UnsupportedFileType_ComboBox);
    auto* importGrid = new QGridLayout(fraImportFiles);
    // The list spans rows 0 to 2 beside the text box, Add and Remove, which leaves row 3 free for
    // the unsupported-type label and combo.
    importGrid->addWidget(ImportFiles_ListBox, 0, 0, 3, 1);
    importGrid->addWidget(ImportFile_TextBox, 0, 1);
    importGrid->addWidget(AddImportFile_Button, 1, 1);
    importGrid->addWidget(RemoveImportFile_Button, 2, 1);
    importGrid->addWidget(lblUnsupportedFileType, 3, 0);
    importGrid->addWidget(UnsupportedFileType_ComboBox, 3, 1);

    fraDeleteFiles = new QGroupBox(QStringLiteral("Files to Delete"), this);
    fraDeleteFiles->setObjectName(QStringLiteral("fraDeleteFiles"));
    DeleteFiles_ListBox = new QListWidget(fraDeleteFiles);
    DeleteFiles_ListBox->setObjectName(QStringLiteral("DeleteFiles_ListBox"));
    DeleteFile_TextBox = new QLineEdit(fraDeleteFiles);
    DeleteFile_TextBox->setObjectName(QStringLiteral("DeleteFile_TextBox"));
    AddDeleteFile_Button = makeButton(fraDeleteFiles, "Add", "AddDeleteFile_Button");
    RemoveDeleteFile_Button = makeButton(fraDeleteFiles, "Remove", "RemoveDeleteFile_Button");
    auto* deleteGrid = new QGridLayout(fraDeleteFiles);
    deleteGrid->addWidget(DeleteFiles_ListBox, 0, 0, 3, 1);
    deleteGrid->addWidget(DeleteFile_TextBox, 0, 1);
    deleteGrid->addWidget(AddDeleteFile_Button, 1, 1);
    deleteGrid->addWidget(RemoveDeleteFile_Button, 2, 1);

    Defaults_Button = makeButton(this, "&Defaults", "Defaults_Button");
    const DialogButtons dialogButtons = MakeDialogButtons(this);
    OK_Button = dialogButtons.accept;
    Cancel_Button = dialogButtons.cancel;
    // Index 0 puts Defaults ahead of the buttons that MakeDialogButtons already placed in the row.
    dialogButtons.row->insertWidget(0, Defaults_Button);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fraImportFiles);
    layout->addWidget(fraDeleteFiles);
    layout->addLayout(dialogButtons.row);

    connect(AddImportFile_Button, &QPushButton::clicked, this,
            &ImportFileType_Form::AddImportFile_Button_Click);
    connect(RemoveImportFile_Button, &QPushButton::clicked, this,
            &ImportFileType_Form::RemoveImportFile_Button_Click);
    connect(AddDeleteFile_Button, &QPushButton::clicked, this,
            &ImportFileType_Form::AddDeleteFile_Button_Click);
    connect(RemoveDeleteFile_Button, &QPushButton::clicked, this,
            &ImportFileType_Form::RemoveDeleteFile_Button_Click);
    connect(Defaults_Button, &QPushButton::clicked, this, &ImportFileType_Form::Defaults_Button_Click);
    connect(OK_Button, &QPushButton::clicked, this, &ImportFileType_Form::OK_Button_Click);
    connect(Cancel_Button, &QPushButton::clicked, this, &ImportFileType_Form::Cancel_Button_Click);
    // The position is applied last, when the controls and the layout are in place. The destructor
    // must save under the same key for the next window to find it.
    FormControls_Code::PositionFormFromSettings(*this, kPositionKey, false);
}

ImportFileType_Form::~ImportFileType_Form()
{
    FormControls_Code::SaveFormPosition(*this, kPositionKey);
}

QStringList ImportFileType_Form::DefaultImportFiles()
{
    return {QStringLiteral("*.tif"), QStringLiteral("*.jpg"), QStringLiteral("*.pdf"),
            QStringLiteral("*.bmp"), QStringLiteral("*.gif"), QStringLiteral("*.png")};
}

// Clears before filling, so one window object can be shown repeatedly without patterns piling up.
// The passed patterns go in as they are: the trimming and duplicate check of addFromBox apply to
// typed ones.
bool ImportFileType_Form::ShowDialog(const QStringList& importFiles, const QStringList& deleteFiles,
                                     int32_t unsupportedAs)
{
    ImportFiles_ListBox->clear();
    ImportFiles_ListBox->addItems(importFiles);
    DeleteFiles_ListBox->clear();
    DeleteFiles_ListBox->addItems(deleteFiles);
    ImportFile_TextBox->clear();
    DeleteFile_TextBox->clear();
    UnsupportedFileType_ComboBox->clear();
    // The list index is the image-type code; index 0 stands for -1.
    UnsupportedFileType_ComboBox->addItems(
        {QStringLiteral("(Don't Import)"), QStringLiteral("TIFF"), QStringLiteral("JPEG"),
         QStringLiteral("PDF"), QStringLiteral("BITMAP"), QStringLiteral("GIF"), QStringLiteral("PNG")});
    // For example, -1 selects index 0 "(Don't Import)" and 3 selects "PDF". A code of 7 or more
    // lies beyond the seven entries and leaves the combo without a selection, which
    // ImportUnsupportedAs later reports as -1.
    const int index = unsupportedAs == -1 ? 0 : int(unsupportedAs);
    UnsupportedFileType_ComboBox->setCurrentIndex(index < UnsupportedFileType_ComboBox->count() ? index : -1);
    return ShowModal(*this) == QDialog::Accepted;
}

QStringList ImportFileType_Form::itemsOf(const QListWidget& list)
{
    QStringList items;
    for (int i = 0; i < list.count(); ++i)
        items << list.item(i)->text();
    return items;
}

QStringList ImportFileType_Form::ImportFiles() const
{
    return itemsOf(*ImportFiles_ListBox);
}

QStringList ImportFileType_Form::DeleteFiles() const
{
    return itemsOf(*DeleteFiles_ListBox);
}

// Without a selection currentIndex is -1, so testing for <= 0 covers both that and "(Don't
// Import)". Index 2, "JPEG", comes back as 2.
int32_t ImportFileType_Form::ImportUnsupportedAs() const
{
    const int index = UnsupportedFileType_ComboBox->currentIndex();
    return index <= 0 ? -1 : int32_t(index);
}

// Adds the trimmed text unless it is empty or already listed. The comparison is exact and
// case-sensitive, so "*.TIF" can stand beside "*.tif". The box is emptied in either case, also
// when nothing was added.
void ImportFileType_Form::addFromBox(QListWidget& list, QLineEdit& box)
{
    const QString text = box.text().trimmed();
    if (!text.isEmpty() && !itemsOf(list).contains(text)) list.addItem(text);
    box.clear();
}

// A list can have a current row that is not selected, so both are checked before anything goes.
// takeItem hands ownership of the item to the caller, hence the delete.
void ImportFileType_Form::removeSelected(QListWidget& list)
{
    const int row = list.currentRow();
    if (row >= 0 && list.item(row)->isSelected()) delete list.takeItem(row);
}

void ImportFileType_Form::AddImportFile_Button_Click()
{
    addFromBox(*ImportFiles_ListBox, *ImportFile_TextBox);
}

void ImportFileType_Form::RemoveImportFile_Button_Click()
{
    removeSelected(*ImportFiles_ListBox);
}

void ImportFileType_Form::AddDeleteFile_Button_Click()
{
    addFromBox(*DeleteFiles_ListBox, *DeleteFile_TextBox);
}

void ImportFileType_Form::RemoveDeleteFile_Button_Click()
{
    removeSelected(*DeleteFiles_ListBox);
}

// Resets just the controls; the caller sees the defaults once it reads the getters. The delete
// list becomes empty and unrecognised files go back to "(Don't Import)", while text still in the
// two boxes stays.
void ImportFileType_Form::Defaults_Button_Click()
{
    ImportFiles_ListBox->clear();
    ImportFiles_ListBox->addItems(DefaultImportFiles());
    DeleteFiles_ListBox->clear();
    UnsupportedFileType_ComboBox->setCurrentIndex(0);
}

// An empty import list keeps the window open, so a true result from ShowDialog means at least one
// import pattern. The delete list may be empty. Text typed but not yet added does not count as a
// pattern.
void ImportFileType_Form::OK_Button_Click()
{
    if (ImportFiles_ListBox->count() == 0) {
        MsgBox(QStringLiteral("At least one import file type must be specified!"), MsgBoxStyle::Exclamation,
               QStringLiteral("Incomplete settings"));
        return;
    }
    accept();
}

// Makes ShowDialog return false. The edited lists are not rolled back; the next ShowDialog call
// overwrites them.
void ImportFileType_Form::Cancel_Button_Click()
{
    reject();
}
