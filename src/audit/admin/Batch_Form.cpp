/*
 * Runs the window in which an operator describes a batch, scans or imports its pages and saves the
 * row together with the image. Pages gather in one working file, and the count panel's text
 * records how many the window knows of. The constructor builds the controls and loads lists and
 * scanner; NewBatchMode or EditBatchMode then sets how saving behaves. cmdSaveUpdate_Click checks,
 * writes and releases the batch. Closing goes through Form_QueryUnload and then Form_Unload, which
 * lets go of the batch and tidies the working file.
 */
#include "audit/admin/Batch_Form.h"

#include "audit/admin/BatchWindowHost.h"
#include "audit/admin/Configuration_Form.h"
#include "audit/admin/Processing_Form.h"
#include "audit/library/BatchImage.h"
#include "audit/library/BatchTable_Class.h"
#include "audit/library/DocsGlobals.h"
#include "audit/library/UserTable_Class.h"
#include "capture/ScanImport_Code_Configure.h"
#include "capture/ScanImport_Code_Negotiate.h"
#include "forms/FormControls_Code.h"
#include "forms/KeyFilter.h"
#include "foundation/Common_Functions_Files.h"
#include "foundation/CurrentDocumentState.h"
#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"
#include "foundation/ScreenPointer.h"
#include "foundation/StartupGlobals.h"
#include "foundation/Trap.h"
#include "platform/imaging/ImageFiles.h"
#include "platform/net/RelayConnection.h"
#include "platform/scan/TwainControl.h"
#include "platform/system/FileOps.h"
#include "platform/system/FileSystem.h"
#include "settings/JobSettings_Class.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QStatusBar>
#include <QVBoxLayout>
#include <QWindowStateChangeEvent>

#include <cstring>
#include <limits>

// A QPointer turns null by itself when the window is destroyed, so instance() cannot hand out a
// dangling pointer.
QPointer<Batch_Form> Batch_Form::s_instance;

namespace {
const QString kBatchFormModule = QStringLiteral("Batch_Form");
const QString kBatchFormPositionKey = QStringLiteral("Batch");
// The fixed size of the window: 4790 by 6335 twips.
constexpr int kBatchFormWidth = 4790 / 15;
// Fifteen twips make one pixel at 96 dpi; the integer divisions give 319 by 422 pixels.
constexpr int kBatchFormHeight = 6335 / 15;
const QString kBatchFormNoUser = QStringLiteral("**NOUSER**");

void batchError(const QString& text)
{
    MsgBox(text, MsgBoxStyle::Critical);
}

QString batchFormUserId()
{
    const UserTable_Class* users = Docs().UserTable.get();
    return users ? users->CurrentUserID() : QString();
}

QString batchFormFullName()
{
    // Without a user table the result is a null string, which entryOf takes as a request not to
    // compare names.
    const UserTable_Class* users = Docs().UserTable.get();
    return users ? users->GetFull_Name(users->GetUserIndex(users->CurrentUserID())) : QString();
}

// The double quote, the apostrophe and the vertical bar are refused with a beep; with
// upperCase, a to z are typed as A to Z.
KeyFilterFunction batchNameKeys(bool upperCase)
{
    return [upperCase](int32_t key, QLineEdit& box) -> int32_t {
        if (key == u'"' || key == u'\'' || key == u'|') {
            QApplication::beep();
            return 0;
        }
        if (upperCase && key >= u'a' && key <= u'z') {
            // Upper and lower case letters lie 32 apart, so 98 (b) becomes 66 (B). The capital is
            // inserted here, and returning 0 drops the typed key so that it does not appear as
            // well.
            box.insert(QString(QChar(key - 32)));
            return 0;
        }
        return key;
    };
}

// Digits, TAB and backspace; other keys are refused with a beep.
int32_t batchCountKeys(int32_t key, QLineEdit&)
{
    if ((key >= u'0' && key <= u'9') || key == 8 || key == 9) return key;
    QApplication::beep();
    return 0;
}

} // namespace

Batch_Form::Batch_Form(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Batch_Form"));
    // An accepted close deletes the window through the event loop, not on the spot, so a handler
    // that calls close() may still finish its own work.
    setAttribute(Qt::WA_DeleteOnClose, true);
    setWindowTitle(QApplication::applicationName() + QStringLiteral(" - Batch Details"));
    s_instance = this;
    buildControls();
    Form_Load();
}

Batch_Form::~Batch_Form()
{
    // Covers a window destroyed without having been closed, for instance along with its parent.
    // The trap matters because an exception leaving a destructor would end the program.
    if (!m_unloaded) TrapQuietlyAndGoOn([&] { Form_Unload(); });
}

Batch_Form* Batch_Form::instance()
{
    return s_instance.data();
}

void Batch_Form::buildControls()
{
    auto* details = new QGroupBox(QStringLiteral("Batch Details"), this);
    details->setObjectName(QStringLiteral("fraDetails"));
    auto* form = new QFormLayout(details);
    // Returns the plain QWidget pointer, so callers cast it back to the type they have just
    // created.
    auto named = [](QWidget* w, const char* name) {
        w->setObjectName(QString::fromLatin1(name));
        return w;
    };
    txtName = static_cast<QLineEdit*>(named(new QLineEdit(details), "txtName"));
    txtName->setMaxLength(12);
    txtCount = static_cast<QLineEdit*>(named(new QLineEdit(details), "txtCount"));
    txtCount->setMaxLength(4);
    cboUserFrom = static_cast<QComboBox*>(named(new QComboBox(details), "cboUserFrom"));
    cboQAUser = static_cast<QComboBox*>(named(new QComboBox(details), "cboQAUser"));
    cboUser = static_cast<QComboBox*>(named(new QComboBox(details), "cboUser"));
    txtMessage = static_cast<QLineEdit*>(named(new QLineEdit(details), "txtMessage"));
    txtMessage->setMaxLength(255);
    form->addRow(QStringLiteral("Batch Name:"), txtName);
    form->addRow(QStringLiteral("Batch Page Count:"), txtCount);
    form->addRow(QStringLiteral("Scan User:"), cboUserFrom);
    form->addRow(QStringLiteral("QA User:"), cboQAUser);
    form->addRow(QStringLiteral("Profile User:"), cboUser);
    form->addRow(QStringLiteral("Message:"), txtMessage);

    auto* actions = new QGroupBox(QStringLiteral("Actions"), this);
    actions->setObjectName(QStringLiteral("fraActions"));
    auto* grid = new QGridLayout(actions);
    auto button = [&](const char* name, const QString& caption, const QString& tip) {
        auto* b = new QPushButton(caption, actions);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(tip);
        return b;
    };
    cmdQuickScan = button("cmdQuickScan", QStringLiteral("&Choose Me"),
                          QStringLiteral("Choose my userid in Scan, QA and Profile User lists"));
    cmdSelect =
        button("cmdSelect", QStringLiteral("Se&lect Scanner"), QStringLiteral("Select the scanner source"));
    cmdScanDelete = button("cmdScanDelete", QStringLiteral("S&can"),
                           QStringLiteral("Start the scan Operator Actions window"));
    cmdImport =
        button("cmdImport", QStringLiteral("&Import Image"), QStringLiteral("Import images from a file"));
    chkViewAfterScan = new QCheckBox(QStringLiteral("View After Acquire"), actions);
    chkViewAfterScan->setObjectName(QStringLiteral("chkViewAfterScan"));
    cmdView = button("cmdView", QStringLiteral("&View"), QStringLiteral("View the batch"));
    cmdSaveUpdate = button("cmdSaveUpdate", QStringLiteral("&Save"), QStringLiteral("Save the batch"));
    cmdExit = button("cmdExit", QStringLiteral("E&xit"), QStringLiteral("Close this screen"));
    grid->addWidget(cmdQuickScan, 0, 0);
    grid->addWidget(cmdSelect, 0, 1);
    grid->addWidget(cmdScanDelete, 1, 0);
    grid->addWidget(cmdImport, 1, 1);
    grid->addWidget(chkViewAfterScan, 2, 0, 1, 2);
    grid->addWidget(cmdView, 3, 0);
    grid->addWidget(cmdSaveUpdate, 3, 1);
    grid->addWidget(cmdExit, 4, 1);
    // These start disabled because there are no details and no pages yet. scanImportRule opens
    // Scan and Import; Save and View follow from the field rules, a scan or edit mode.
    cmdScanDelete->setEnabled(false);
    cmdImport->setEnabled(false);
    cmdView->setEnabled(false);
    cmdSaveUpdate->setEnabled(false);

    staStatus = new QStatusBar(this);
    staStatus->setObjectName(QStringLiteral("staStatus"));
    staStatus->setSizeGripEnabled(false);
    m_sourcePanel = new QLabel(staStatus);
    m_sourcePanel->setObjectName(QStringLiteral("staStatus_Source"));
    m_countPanel = new QLabel(staStatus);
    m_countPanel->setObjectName(QStringLiteral("staStatus_Count"));
    staStatus->addWidget(m_sourcePanel, 3);
    staStatus->addWidget(m_countPanel, 2);

    // "Admin" > "Configuration" > "Separator Page": the separator page settings, modal.
    auto* menuBar = new QMenuBar(this);
    menuBar->setObjectName(QStringLiteral("mnuBatchMenus"));
    QMenu* admin = menuBar->addMenu(QStringLiteral("Admin"));
    admin->setObjectName(QStringLiteral("mnuAdmin"));
    QMenu* configuration = admin->addMenu(QStringLiteral("Configuration"));
    configuration->setObjectName(QStringLiteral("mnuConfiguration"));
    mnuSeparatorPage = configuration->addAction(QStringLiteral("Separator Page"));
    mnuSeparatorPage->setObjectName(QStringLiteral("mnuSeparatorPage"));
    connect(mnuSeparatorPage, &QAction::triggered, this, [this] {
        TrapAndGoOn(kBatchFormModule, QStringLiteral("mnuSeparatorPage_Click"), [&] {
            // The form can live on the stack because ShowModal does not return before it is
            // closed.
            Configuration_Form form(this);
            ShowModal(form);
        });
    });

    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(menuBar);
    layout->addWidget(details);
    layout->addWidget(actions);
    layout->addStretch();
    layout->addWidget(staStatus);

    InstallKeyFilter(txtName, batchNameKeys(true));
    InstallKeyFilter(txtMessage, batchNameKeys(false));
    InstallKeyFilter(txtCount, batchCountKeys);
    // eventFilter watches this box for FocusOut, which leads to txtName_LostFocus.
    txtName->installEventFilter(this);

    connect(txtName, &QLineEdit::textChanged, this, [this] { txtName_Change(); });
    connect(txtCount, &QLineEdit::textChanged, this, [this] { txtCount_Change(); });
    connect(txtMessage, &QLineEdit::textChanged, this, [this] {
        if (m_filling) return;
        mbSaved = false;
        editSaveRule();
    });
    connect(cboUserFrom, &QComboBox::currentIndexChanged, this, [this] { editSaveRule(); });
    // The QA and profile users count for scanning and importing as well as for saving, so both
    // rules run when either changes.
    for (QComboBox* list : {cboQAUser, cboUser})
        connect(list, &QComboBox::currentIndexChanged, this, [this] {
            if (m_filling) return;
            editSaveRule();
            scanImportRule();
        });
    connect(cmdQuickScan, &QPushButton::clicked, this, [this] { cmdQuickScan_Click(); });
    connect(cmdSelect, &QPushButton::clicked, this, [this] { cmdSelect_Click(); });
    connect(cmdScanDelete, &QPushButton::clicked, this, [this] { cmdScanDelete_Click(); });
    connect(cmdImport, &QPushButton::clicked, this, [this] { cmdImport_Click(); });
    connect(cmdView, &QPushButton::clicked, this, [this] { cmdView_Click(); });
    connect(cmdSaveUpdate, &QPushButton::clicked, this, [this] { cmdSaveUpdate_Click(); });
    connect(cmdExit, &QPushButton::clicked, this, [this] { cmdExit_Click(); });
}

// Called by the constructor before a mode is chosen. The steps are trapped one by one, so a
// failure with the settings, the user lists or the scanner still leaves a usable window.
void Batch_Form::Form_Load()
{
    mbSaved = true;
    m_firstScan = true;
    m_createdOrRenamed = false;
    m_nameValid = m_editMode;
    TrapQuietlyAndGoOn(
        [&] { FormControls_Code::PositionFormFromSettings(*this, kBatchFormPositionKey, false); });
    // Set after the stored position has been applied, so the fixed size has the last word.
    setFixedSize(kBatchFormWidth, kBatchFormHeight);
    TrapQuietlyAndGoOn([&] {
        fillUserLists();
        // The Scan User step of Choose Me.
        const int mine = entryOf(*cboUserFrom, batchFormUserId(), batchFormFullName());
        // With no match the list keeps the empty choice that fillUserLists left.
        if (mine >= 0) cboUserFrom->setCurrentIndex(mine);
    });
    TrapQuietlyAndGoOn([&] { chkViewAfterScan->setChecked(RequireUserSettings().ViewAfterScan()); });
    Startup().BatchFormLoaded = true;
    // The scanner the main window's scanning control has chosen.
    BatchWindowHost* host = BatchWindows::Host();
    // Becomes true once the scanning control has sources, even if none of them is chosen yet. It
    // stays false without a host, when no sources load, or when one of these calls throws.
    bool scannerKnown = false;
    TrapQuietlyAndGoOn([&] {
        if (!host) return;
        TwainControl& twain = host->BatchTwain();
        if (twain.SourceCount() == 0 && !twain.LoadSources()) return;
        if (ScanImport_Code::IsScannerSelected())
            setSourcePanel(ScanImport_Code::SourceText());
        else if (!twain.CurrentSourceName().isEmpty())
            setSourcePanel(QStringLiteral("Scanner: ") + twain.CurrentSourceName());
        scannerKnown = true;
    });
    if (!scannerKnown) {
        // Holds Scan disabled in scanImportRule, whatever the fields contain, until
        // cmdSelect_Click has chosen a scanner.
        m_twainFailed = true;
        cmdScanDelete->setEnabled(false);
        Debug_Code::LogMessage(
            QStringLiteral("The batch window found no scanning control: Scan stays disabled"),
            Debug_Code::Warning);
    }
}

void Batch_Form::fillUserLists()
{
    const UserTable_Class* users = Docs().UserTable.get();
    if (!users) return;
    // The change handlers return early while this is set, and the rollback restores it even if
    // filling throws.
    const QScopedValueRollback filling(m_filling, true);
    for (QComboBox* list : {cboUserFrom, cboQAUser, cboUser})
        list->clear();
    // The scan and QA lists offer the same people. The name is shown and the id is kept as item
    // data, which is what gets stored.
    for (const auto& [name, id] : UserTable_Class::ListEntries(users->ScanUsers(), users->AdminUsers())) {
        cboUserFrom->addItem(name, id);
        cboQAUser->addItem(name, id);
    }
    for (const auto& [name, id] : UserTable_Class::ListEntries(users->ProfileUsers(), users->AdminUsers()))
        cboUser->addItem(name, id);
    // A combo box selects the first entry added to it when it was empty. Resetting to -1 makes the
    // operator choose, and lbAllValid refuses lists without a choice.
    for (QComboBox* list : {cboUserFrom, cboQAUser, cboUser})
        list->setCurrentIndex(-1);
}

int Batch_Form::entryOf(const QComboBox& list, const QString& userId, const QString& fullName)
{
    // Ids match without regard to case, so ab01 finds AB01, but a full name must match exactly.
    // Only a null name skips that test; an empty one is compared. The first match wins.
    for (int i = 0; i < list.count(); ++i)
        if (list.itemData(i).toString().compare(userId, Qt::CaseInsensitive) == 0 &&
            (fullName.isNull() || list.itemText(i) == fullName))
            return i;
    return -1;
}

QString Batch_Form::chosenUserId(const QComboBox& list)
{
    return list.currentIndex() < 0 ? QString() : list.currentData().toString();
}

void Batch_Form::NewBatchMode()
{
    m_editMode = false;
    m_nameValid = false;
    // A new batch starts from an empty working file: the batch list's Create removed it
    // and refuses a new batch when it cannot, so this only repeats the clean-up.
    TrapQuietlyAndGoOn([&] { Common_Functions::DeleteFileIfExists(workFile()); });
    mbAlreadyQAd = false;
}

// Shows the window, reads the batch into the shared table record, fills the fields from it and
// then remembers them, so that later edits can be told from the loaded state.
void Batch_Form::EditBatchMode(const QString& batchName)
{
    m_editMode = true;
    m_nameValid = true;
    show();
    // Without this, filling the name would run txtName_Change, which could ask the library about a
    // half-filled window.
    const QScopedValueRollback filling(m_filling, true);
    BatchTable_Class& table = RequireBatchTable();
    // Starting from NotRead makes a read that throws count as a failed one.
    BatchRead read = BatchRead::NotRead;
    TrapQuietlyAndGoOn([&] { read = table.GetBatch(batchName); });
    if (read == BatchRead::NotRead) {
        // The record still holds whatever was read before: nothing of it is shown or saved.
        m_editName = batchName;
        batchError(QStringLiteral("The batch ") + batchName +
                   QStringLiteral(" could not be read from the library (") + table.LastFailure() +
                   QStringLiteral(").  Please try again."));
        // Form_Unload tries to release the batch under m_editName, which is why the name was set
        // before closing.
        close();
        return;
    }
    // The library's own spelling of the name is preferred; the caller's name stands in when the
    // record has none.
    m_editName = table.Batch_ID().isEmpty() ? batchName : table.Batch_ID();
    txtName->setText(table.Batch_ID());
    txtCount->setText(table.Pages());
    const UserTable_Class* users = Docs().UserTable.get();
    auto show = [&](QComboBox* list, const QString& userId) {
        if (!users) return;
        const int at = entryOf(*list, userId);
        if (at >= 0) list->setCurrentIndex(at);
    };
    show(cboUserFrom, table.ScannedBy());
    show(cboQAUser, table.QAUser());
    show(cboUser, table.ProfileUser());
    txtMessage->setText(table.Message());
    cmdSaveUpdate->setText(QStringLiteral("&Update"));
    cmdView->setEnabled(true);
    // The remembered values are read back from the controls, not from the record. Text that a
    // control changed or could not show therefore does not count as an edit in batchChanged.
    m_loadedName = txtName->text();
    m_loadedCount = txtCount->text();
    m_loadedScanUser = cboUserFrom->currentText();
    m_loadedQAUser = cboQAUser->currentText();
    m_loadedProfileUser = cboUser->currentText();
    m_loadedMessage = txtMessage->text();
    setCountPanel(QStringLiteral("Pages: ") + txtCount->text());
    // Lifted by hand ahead of the rollback, because scanImportRule does nothing while the window
    // is filling.
    m_filling = false;
    scanImportRule();
    // Must follow scanImportRule, which has just marked the window as unsaved.
    mbSaved = true;
}

// Tells whether the batch could be saved as it stands. The caller's name matters in one case:
// txtName_Change passes txtName because it is about to work out m_nameValid afresh, and the old
// value, false after a taken name, would otherwise block every later correction.
bool Batch_Form::lbAllValid(const QString& vcCalledBy)
{
    if (txtName->text().trimmed().isEmpty() || txtCount->text().isEmpty()) return false;
    if (cboUserFrom->currentIndex() < 0 || cboQAUser->currentIndex() < 0 || cboUser->currentIndex() < 0)
        return false;
    // An empty panel means that no pages are known yet.
    if (countPanel().isEmpty()) return false;
    if (m_editMode && vcCalledBy != QStringLiteral("txtName") && !m_nameValid) return false;
    return true;
}

void Batch_Form::setCountPanel(const QString& text)
{
    m_countPanel->setText(text);
}

QString Batch_Form::countPanel() const
{
    return m_countPanel->text();
}

void Batch_Form::setSourcePanel(const QString& text)
{
    m_sourcePanel->setText(text);
}

QString Batch_Form::sourcePanel() const
{
    return m_sourcePanel->text();
}

void Batch_Form::enableViewAfterScan()
{
    chkViewAfterScan->setEnabled(true);
}

void Batch_Form::setSaveEnabled(bool enabled)
{
    cmdSaveUpdate->setEnabled(enabled);
}

void Batch_Form::setViewEnabled(bool enabled)
{
    cmdView->setEnabled(enabled);
}

bool Batch_Form::viewAfterScan() const
{
    return chkViewAfterScan->isChecked();
}

QString Batch_Form::batchName() const
{
    return txtName->text();
}

int32_t Batch_Form::countPanelPages() const
{
    const QString text = countPanel();
    // Reads the digits after the last space, so "Pages: 12" gives 12. Text without a space is read
    // whole, since -1 + 1 is 0, and an empty or non-numeric text gives 0.
    return text.mid(text.lastIndexOf(u' ') + 1).toInt();
}

bool Batch_Form::batchChanged() const
{
    // Compares with the loaded state instead of noting that something was typed, so undoing an
    // edit by hand disables Update again. The lists are compared by the name they show.
    return txtName->text() != m_loadedName || txtCount->text() != m_loadedCount ||
           cboUserFrom->currentText() != m_loadedScanUser || cboQAUser->currentText() != m_loadedQAUser ||
           cboUser->currentText() != m_loadedProfileUser || txtMessage->text() != m_loadedMessage;
}

void Batch_Form::scanImportRule()
{
    if (m_filling) return;
    // Each run outside filling marks the window as unsaved, so code that wants it to count as
    // saved must set mbSaved after this rule.
    mbSaved = false;
    // The scan user is not asked for here, though lbAllValid needs one before saving.
    const bool filled = !txtName->text().trimmed().isEmpty() && !txtCount->text().isEmpty() &&
                        !cboQAUser->currentText().isEmpty() && !cboUser->currentText().isEmpty();
    cmdImport->setEnabled(filled);
    bool selected = false;
    TrapQuietlyAndGoOn([&] { selected = ScanImport_Code::IsScannerSelected(); });
    // Scan needs a chosen scanner on top of the filled fields, while Import needs the fields
    // alone. If the scanner query throws, selected stays false and Scan stays off.
    cmdScanDelete->setEnabled(filled && selected && !m_twainFailed);
}

void Batch_Form::editSaveRule()
{
    // For a new batch Save is left alone here: txtName_Change and a scan that added pages decide
    // about it.
    if (m_filling || !m_editMode) return;
    cmdSaveUpdate->setEnabled(lbAllValid(QStringLiteral(" ")) && batchChanged());
}

bool Batch_Form::batchExists(const QString& name)
{
    // A lookup that throws reads as a free name. For a new batch a clash can still come to light
    // at the insert, through NameTaken.
    bool exists = false;
    TrapQuietlyAndGoOn([&] { exists = RequireBatchTable().BatchNameExists(name); });
    return exists;
}

// Decides on Save as the name is typed. An empty name turns it off, an edited batch needs a real
// change and a free name, and a new batch needs a free name and all other details.
void Batch_Form::txtName_Change()
{
    if (m_filling) return;
    const QString name = txtName->text().trimmed();
    if (name.isEmpty()) {
        cmdSaveUpdate->setEnabled(false);
        m_nameValid = false;
    } else if (m_editMode) {
        if (!lbAllValid(QStringLiteral("txtName")) || !batchChanged()) {
            cmdSaveUpdate->setEnabled(false);
        } else {
            // The batch's own name is in the library already and must not count as taken. With
            // B100 loaded, typing B1001 asks the library, and going back to B100 does not.
            m_nameValid = name == m_loadedName || !batchExists(name);
            cmdSaveUpdate->setEnabled(m_nameValid);
        }
    } else {
        // lbAllValid also wants a filled count panel, so a free name alone does not enable Save
        // before there are pages.
        m_nameValid = !batchExists(name) && lbAllValid(QStringLiteral(" "));
        cmdSaveUpdate->setEnabled(m_nameValid);
    }
    scanImportRule();
}

void Batch_Form::txtCount_Change()
{
    if (m_filling) return;
    const QString text = txtCount->text();
    if (!text.isEmpty()) {
        bool whole = false;
        const int value = text.toInt(&whole);
        // toInt reports false for text that is not wholly a number, such as 12a. Values above
        // 32767, the 16-bit limit, are refused in the same way.
        if (!whole || value > std::numeric_limits<int16_t>::max()) {
            batchError(
                QStringLiteral("Invalid number, please re-enter.  Page Count must be greater than 0."));
            txtCount->setFocus();
        } else if (value <= 0) {
            batchError(QStringLiteral("Page Count must be greater than 0"));
            {
                // Clearing the box would call this handler again; the flag makes that inner call
                // return. After a typed 0 the rules below then see an empty count and disable Scan
                // and Import.
                const QScopedValueRollback filling(m_filling, true);
                txtCount->clear();
            }
            txtCount->setFocus();
        }
    }
    editSaveRule();
    scanImportRule();
}

void Batch_Form::txtName_LostFocus()
{
    // In edit mode the name is judged by txtName_Change. An unloading window loses focus too, and
    // must not raise this message or take the focus back.
    if (m_editMode || m_unloaded) return;
    const QString name = txtName->text().trimmed();
    if (name.isEmpty() || !batchExists(name)) return;
    batchError(QStringLiteral("A batch by this name already exists.  Please change the batch name."));
    txtName->setFocus();
}

bool Batch_Form::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == txtName && event->type() == QEvent::FocusOut && isVisible())
        TrapQuietlyAndGoOn([&] { txtName_LostFocus(); });
    // The event is passed on, since the box still has to handle its own loss of focus.
    return QWidget::eventFilter(watched, event);
}

void Batch_Form::cmdQuickScan_Click()
{
    setEnabled(false);
    const QString id = batchFormUserId();
    const QString name = batchFormFullName();
    // Each new choice fires the list's change signal, so the button rules run without being called
    // here. A list that does not offer this user keeps its choice.
    for (QComboBox* list : {cboUserFrom, cboQAUser, cboUser}) {
        const int at = entryOf(*list, id, name);
        if (at >= 0) list->setCurrentIndex(at);
    }
    setEnabled(true);
}

void Batch_Form::cmdSelect_Click()
{
    const ScreenPointer::Scope hourglass(ScreenPointer::Hourglass);
    Startup().ScannerChanged = true;
    setEnabled(false);
    BatchWindowHost* host = BatchWindows::Host();
    TrapAndGoOn(kBatchFormModule, QStringLiteral("cmdSelect_Click"), [&] {
        // When no scanner is chosen, the panel, the failure flag and the buttons stay as they
        // were.
        if (!host || !ScanImport_Code::SelectScanner(host->BatchTwain())) return;
        host->EnableFirstScanMenu();
        setSourcePanel(QStringLiteral("Scanner: ") + ScanImport_Code::GetCurrentScannerName());
        // Cleared before the rule runs, because scanImportRule keeps Scan disabled while it is
        // set.
        m_twainFailed = false;
        scanImportRule();
        raise();
        activateWindow();
    });
    setEnabled(true);
}

QString Batch_Form::workFile() const
{
    // Stays empty when the user settings cannot give the path. The path is asked for on each call
    // and not kept.
    QString file;
    TrapQuietlyAndGoOn([&] { file = RequireUserSettings().TempFilePath(0); });
    return file;
}

QString Batch_Form::batchImagePath(const QString& name) const
{
    return BatchImage::CurrentPath(name);
}

// Scans further pages into the working file, then judges the result by comparing the page counts
// from before and after. View and Save follow that comparison, not the scan's return value.
void Batch_Form::cmdScanDelete_Click()
{
    const ScreenPointer::Scope hourglass(ScreenPointer::Hourglass);
    const QString name = txtName->text().trimmed();
    if (name.isEmpty()) {
        batchError(QStringLiteral("Please enter a batch name"));
        txtName->setFocus();
        return;
    }
    BatchWindowHost* host = BatchWindows::Host();
    if (!host) return;
    mbSaved = false;
    // The main window's document takes the batch name at the first scan, and cmdView_Click later
    // loads the image under it. A completed save sets the flag again for the next batch.
    if (m_firstScan) {
        host->BatchDocument().mcBatchName = name;
        m_firstScan = false;
    }
    const int32_t before = countPanel().isEmpty() ? 0 : countPanelPages();
    int32_t pages = 1;
    if (!txtCount->text().isEmpty()) {
        const int32_t expected = txtCount->text().toInt();
        // Asks only for what is still to come: with a count of 10 and "Pages: 4" in the panel, 6
        // pages are requested. An empty panel asks for all 10, and an empty count box leaves the
        // default of 1.
        pages = countPanel().isEmpty() || before <= 0 ? expected : expected - before;
    }
    // What the scan added is counted from the working file below: a scan that stopped on an
    // error added fewer pages (or none), and the buttons follow the count.
    TrapAndGoOn(kBatchFormModule, QStringLiteral("cmdScanDelete_Click"),
                [&] {
                    DropResult(host->ShowJobActions(QStringLiteral("APPEND"), -1, pages),
                               "what the scan added is counted from the working file");
                });
    const QString work = workFile();
    JobSettings_Class* job = CurrentJobIfLoaded();
    // When a job is loaded and its setting does not close the scanner after a scan, the session is
    // closed here and the main window loads the working file.
    if (job && !job->CloseTwainAfterScan()) {
        TrapQuietlyAndGoOn([&] {
            host->BatchTwain().CloseSession();
            host->LoadBatchImage(work, name);
            host->BatchDocument().mbChanged = true;
        });
    }
    // Stays 0 when the file is absent or cannot be read, which then counts as nothing added.
    int32_t now = 0;
    TrapQuietlyAndGoOn([&] {
        if (FileSystem::FileExists(work)) now = ImageFiles::pageCount(work);
    });
    if (now > before) {
        cmdView->setEnabled(true);
        if (chkViewAfterScan->isChecked()) {
            TrapQuietlyAndGoOn([&] {
                // A main window that shows pages already keeps its view; only an empty one is
                // started at page 1.
                if (!host->MainWindowShowsPages()) host->DisplayBatchDocument(work, 1);
                host->ShowMainWindow(false);
                host->SetSourceStatus(sourcePanel());
            });
            // Locked for the rest of this batch. A completed save unlocks it, as does
            // enableViewAfterScan.
            chkViewAfterScan->setEnabled(false);
        } else {
            host->HideMainWindow();
        }
        cmdSaveUpdate->setEnabled(true);
        m_firstScan = false;
    } else if (!cmdView->isEnabled()) {
        // Reached when this scan added nothing and View was off before it. If View was on, pages
        // from earlier are still there and the buttons are left alone.
        cmdView->setEnabled(false);
        cmdSaveUpdate->setEnabled(false);
        host->HideMainWindow();
    }
}

void Batch_Form::cmdImport_Click()
{
    if (BatchWindowHost* host = BatchWindows::Host())
        TrapAndGoOn(kBatchFormModule, QStringLiteral("cmdImport_Click"), [&] { host->ImportImages(); });
}

void Batch_Form::cmdView_Click()
{
    BatchWindowHost* host = BatchWindows::Host();
    if (!host) return;
    TrapAndGoOn(kBatchFormModule, QStringLiteral("cmdView_Click"), [&] {
        CurrentDocumentState& doc = host->BatchDocument();
        // mbViewing is raised before the image loads. Without mbAlreadyQAd it keeps the value it
        // had, as nothing here lowers it.
        if (mbAlreadyQAd) doc.mbViewing = true;
        host->LoadBatchImage(workFile(), doc.mcBatchName);
        host->ShowMainWindow(false);
        host->SetSourceStatus(sourcePanel());
    });
}

// Stores the image of a new batch; an edited batch has its image written by WriteHeld together
// with the row. False means the image was not stored, with the reason in the log, and the caller
// then looks after the pages.
bool Batch_Form::copyBatchImage(const QString& name)
{
    const QString work = workFile();
    const QString image = batchImagePath(name);
    if (!BatchImage::PagesOpen(work)) {
        Debug_Code::LogError(kBatchFormModule, QStringLiteral("cmdSaveUpdate_Click"),
                             QStringLiteral("There are no pages in the working file to store as ") + image);
        return false;
    }
    // The copy goes to a new file beside the image and replaces it only when complete.
    if (const int err = FileOps::copyOver(work, image)) {
        Debug_Code::LogError(
            kBatchFormModule, QStringLiteral("cmdSaveUpdate_Click"),
            QStringLiteral("Cannot write %1: %2").arg(image, QString::fromLocal8Bit(strerror(err))));
        return false;
    }
    return true;
}

void Batch_Form::clearForNextBatch()
{
    // The emptied fields run their rules: Scan, Import Image and Save wait for the next
    // batch's details.
    txtName->clear();
    // The scan user is left chosen, so a run of batches by one person needs only the other fields.
    txtCount->clear();
    txtMessage->clear();
    setCountPanel(QString());
    cboQAUser->setCurrentIndex(-1);
    cboUser->setCurrentIndex(-1);
}

void Batch_Form::forgetGonePages()
{
    // Save is disabled below, so closing the window does not ask about changes although they count
    // as unsaved. Name, count and users stay filled for the next attempt.
    mbSaved = false;
    batchError(QStringLiteral("The pages of this batch are no longer open, so nothing was saved.  Please "
                              "Import Image or Scan the batch again."));
    // The window no longer counts pages it does not have: Scan asks for the whole batch,
    // and Save and View wait for pages.
    setCountPanel(QString());
    cmdView->setEnabled(false);
    cmdSaveUpdate->setEnabled(false);
}

// Works in a fixed order: checks that write nothing, the page in view, the row and image, the
// release and the clean-up. Every early return leaves m_saveCompleted false, which tells
// Form_QueryUnload to keep the window open.
void Batch_Form::cmdSaveUpdate_Click()
{
    m_saveCompleted = false;
    const ScreenPointer::Scope hourglass(ScreenPointer::Hourglass);
    if (!m_editMode && countPanel().isEmpty()) {
        batchError(QStringLiteral("You have not scanned anything.  Please scan a document or Exit."));
        return;
    }
    // Nothing is written for pages that are no longer there (every page deleted in the main
    // window): the row would be a batch without an image in every workstation's list.
    if (!BatchImage::PagesOpen(workFile())) {
        forgetGonePages();
        return;
    }
    // A panel of "Pages: 9" against a typed count of 10 stops the save here, before anything is
    // written.
    if (!countPanel().isEmpty() && countPanelPages() != txtCount->text().toInt()) {
        batchError(QStringLiteral("Batch Page Count does not match the number of pages actually scanned.  ") +
                   QStringLiteral("Please check the Batch Page Count and the scanned images."));
        txtCount->setFocus();
        return;
    }
    // Starts as false, so settings that cannot be read forbid the combination. With mbAlreadyQAd
    // set, the rule does not apply.
    bool scanUserCanQA = false;
    TrapQuietlyAndGoOn([&] { scanUserCanQA = RequireUserSettings().ScanUserCanQA(); });
    if (cboQAUser->currentText() == cboUserFrom->currentText() && !scanUserCanQA && !mbAlreadyQAd) {
        batchError(QStringLiteral(
            "The scan user is not permitted to QA their own scans.  Please select another QA user."));
        cboQAUser->setFocus();
        return;
    }
    const QString name = txtName->text().trimmed();
    // What the library's relay could not bring back would empty the batch list on every
    // workstation: such a name or message is not stored, whatever way it reached the box.
    for (const auto& [box, what] : {std::pair{txtName, QStringLiteral("batch name")},
                                    std::pair{txtMessage, QStringLiteral("message")}}) {
        // The name is tested trimmed, as it will be stored, and the message exactly as typed.
        const QString refusal = RelayProtocol::ValueRefusal(box == txtName ? name : box->text());
        if (refusal.isEmpty()) continue;
        batchError(QStringLiteral("The %1 cannot be stored in the library: %2. Please change the %1.")
                       .arg(what, refusal));
        box->setFocus();
        return;
    }
    // The name names the batch's image in the batch folder.
    if (!name.isEmpty() && !BatchImage::NameRefusal(name).isEmpty()) {
        batchError(BatchImage::NameRefusalMessage(name) + QStringLiteral(" Please change the batch name."));
        txtName->setFocus();
        return;
    }
    // A row of the name is this program's own only when an earlier Save made it and could
    // not read back that it had (its reply lost): the Save goes on with it. Any other row
    // of the name, a batch this user holds elsewhere or here included, is another batch.
    const bool nameInUse = !m_editMode && batchExists(name);
    // If the question throws, the answer stays false and the name is treated as taken.
    bool ownRow = false;
    if (nameInUse) TrapQuietlyAndGoOn([&] { ownRow = RequireBatchTable().OwnUnconfirmedRow(name); });
    // Needed twice: here, and after Create, since another workstation can insert the same name
    // between this check and the insert.
    const QString nameTaken = QStringLiteral(
        "A batch by this name has just been created by another person. Please change the batch name.");
    if (nameInUse && !ownRow) {
        batchError(nameTaken);
        txtName->setFocus();
        return;
    }
    // Set ahead of the work; the failed writes below set it back to false.
    mbSaved = true;
    if (name.isEmpty()) return;

    BatchWindowHost* host = BatchWindows::Host();
    // The working file is what gets stored, so changes in a visible main window must reach it
    // first.
    if (host && host->MainWindowVisible() && !host->SaveImageForBatch()) {
        // The working file would be stored without the page in view: nothing is written.
        mbSaved = false;
        batchError(
            QStringLiteral("The batch could not be saved: the pages in view could not be written to ") +
            workFile());
        return;
    }
    BatchTable_Class& table = RequireBatchTable();
    table.setBatch_ID(name);
    // The stored page count is the panel's number of known pages, not the text of the count box.
    table.setPages(QString::number(countPanelPages()));
    table.setScannedBy(chosenUserId(*cboUserFrom));
    table.setQAUser(chosenUserId(*cboQAUser));
    table.setProfileUser(chosenUserId(*cboUser));
    table.setMessage(txtMessage->text());
    bool written = false;
    // Why the library did not take the write, when it said.
    QString refusal;
    // Edit mode writes the row and then the image as the batch's holder, in one road.
    bool editImageStored = false;
    if (m_editMode) {
        table.setInUseBy(batchFormUserId());
        table.setoldbatchname(QString());
        // The old name is passed on only for a rename. m_createdOrRenamed then leaves the release
        // and the refresh of the batch list to Form_Unload.
        if (name != m_editName) {
            table.setoldbatchname(m_editName);
            m_createdOrRenamed = true;
        }
        // Asked again because writing the page in view came after the first check. Without pages
        // the default image step is passed along with the row.
        const bool pagesOpen = BatchImage::PagesOpen(workFile());
        if (!pagesOpen)
            Debug_Code::LogError(kBatchFormModule, QStringLiteral("cmdSaveUpdate_Click"),
                                 QStringLiteral("There are no pages in the working file to store as ") +
                                     batchImagePath(name));
        HeldBatchWrite held;
        // A write that raised wrote nothing it can vouch for: the batch is not saved, with why.
        if (!Trap(kBatchFormModule, QStringLiteral("cmdSaveUpdate_Click"), [&] {
                held = table.WriteHeld(name, false, false,
                                       pagesOpen ? BatchImageStep{BatchImageStep::Replace, workFile(), QString()}
                                                 : BatchImageStep{});
            })) {
            held = HeldBatchWrite{};
            held.reason = Err::current().description;
        }
        // Row and image are judged separately. A row can be written while its image is not; the
        // save then goes on, and the pages are set aside further down.
        written = held.rowWritten();
        refusal = held.reason;
        editImageStored = pagesOpen && held.outcome == HeldBatchWrite::Written;
        if (held.outcome == HeldBatchWrite::ImageNotWritten)
            Debug_Code::LogError(kBatchFormModule, QStringLiteral("cmdSaveUpdate_Click"),
                                 QStringLiteral("Cannot write %1: %2").arg(held.image, held.reason));
        if (written) {
            // A renamed batch is the main window's under its new name too: its close lets
            // go of the row as it is now called.
            if (BatchWindowHost* renamedHost = BatchWindows::Host())
                TrapQuietlyAndGoOn([&] {
                    CurrentDocumentState& doc = renamedHost->BatchDocument();
                    if (doc.mcBatchName.compare(m_editName, Qt::CaseInsensitive) == 0) doc.mcBatchName = name;
                });
            // Changed only now, as the comparison above needs the old name. From here on
            // Form_Unload releases the batch under its new name.
            m_editName = name;
        }
    } else {
        // The new row is made held by this user here until its image is in the batch
        // folder: nobody opens a batch whose image is not there yet, and a retry finds its
        // own row.
        table.setInUseBy(batchFormUserId());
        table.setQA_Complete(QStringLiteral("N"));
        table.setoldbatchname(QString());
        // A Create that throws counts as not written.
        written = TrapOr(kBatchFormModule, QStringLiteral("cmdSaveUpdate_Click"), false,
                         [&] { return table.Create(); });
        // Off once the insert has been tried; the failure paths below turn it on again for another
        // attempt.
        cmdSaveUpdate->setEnabled(false);
        if (written) m_createdOrRenamed = true;
        if (!written && table.NameTaken()) {
            mbSaved = false;
            batchError(nameTaken);
            cmdSaveUpdate->setEnabled(true);
            txtName->setFocus();
            return;
        }
    }
    if (!written) {
        // The pages stay in the working file for another try. A refused insert has told
        // the operator already; an update refused for its name says nothing by itself.
        mbSaved = false;
        if (m_editMode)
            batchError(refusal.isEmpty() ? QStringLiteral("The batch ") + name +
                                               QStringLiteral(" could not be written to the library.")
                                         : BatchTable_Class::NotWrittenMessage(name, refusal));
        cmdSaveUpdate->setEnabled(true);
        return;
    }
    // A lock the library did not let go is said; the batch stays held here until the window
    // closes (which tries again) or an administrator unlocks it.
    const auto release = [&] {
        bool released = false;
        TrapQuietlyAndGoOn([&] { released = table.ReleaseBatch(name, false); });
        if (!released)
            batchError(QStringLiteral("The batch ") + name +
                       QStringLiteral(" was saved, but the library did not let its lock go (") +
                       table.LastFailure() + QStringLiteral(")."));
    };
    // This is the path of a plain edit: the row is released and its line in the list updated in
    // place. A renamed batch is released when the window closes, and a new one further down, after
    // its image has been dealt with.
    if (!m_createdOrRenamed) {
        release();
        if (Processing_Form* list = Processing_Form::instance())
            TrapQuietlyAndGoOn([&] { list->lxUpdateCurrentRow(); });
    }
    if (host)
        TrapQuietlyAndGoOn([&] {
            host->HideMainWindow();
            host->ClearMainWindow();
        });
    chkViewAfterScan->setEnabled(true);
    cmdView->setEnabled(false);
    // Pages stored with the batch leave the working file: the next batch's scan adds to
    // whatever it holds, which would then be saved as that batch's.
    bool workFileStuck = false;
    // An edited batch's image was handled with its row, so copyBatchImage runs for new batches
    // alone.
    if (m_editMode ? editImageStored : copyBatchImage(name)) {
        const QString work = workFile();
        workFileStuck = !Common_Functions::RemoveFileOrName(kBatchFormModule, QStringLiteral("cmdSaveUpdate_Click"), work);
    } else {
        // The batch row is written, its image is not. The working file is emptied by the
        // next batch and by this window's close: the pages go to a file of their own.
        QString kept;
        const bool keptAside = BatchImage::KeepUnstoredPages(workFile(), name, &kept);
        // The working file is then the one place that holds these pages, and the flag stops
        // Form_Unload from deleting it.
        if (!keptAside) m_keepWorkFile = true;
        batchError(QStringLiteral("The batch image could not be written as ") + batchImagePath(name) +
                   (keptAside ? QStringLiteral(".  The scanned pages are kept in ") + kept
                              : QStringLiteral(".  The scanned pages stay in ") + workFile()));
    }
    // The new batch is let go once its image is where the others look for it.
    if (!m_editMode) release();
    // Emptying the fields runs the rules, which mark the window as unsaved again. The empty name
    // also disables Save, so closing afterwards raises no question.
    clearForNextBatch();
    m_firstScan = true;
    // Set before either close() below, so that a save started from the closing question is seen as
    // done.
    m_saveCompleted = true;
    if (workFileStuck) {
        // No next batch is scanned onto the saved one's pages: the window closes, and the
        // batch list's Create tries the working file again.
        const QString text = QStringLiteral("The batch ") + name +
                             QStringLiteral(" was saved, but its pages could not be removed from the working "
                                            "file ") +
                             workFile() +
                             QStringLiteral(".  No new batch can be started until it is removed.  Please "
                                            "check the file and folder permissions.");
        Debug_Code::LogError(kBatchFormModule, QStringLiteral("cmdSaveUpdate_Click"), text);
        batchError(text);
        close();
        return;
    }
    // An edit is finished with its one batch, while a new-batch window stays open for the next
    // name.
    if (m_editMode) {
        close();
        return;
    }
    txtName->setFocus();
}

void Batch_Form::cmdExit_Click()
{
    const ScreenPointer::Scope hourglass(ScreenPointer::Hourglass);
    // The check box is remembered by way of this button; closing the window by other means does
    // not store it.
    TrapQuietlyAndGoOn([&] { RequireUserSettings().setViewAfterScan(chkViewAfterScan->isChecked()); });
    close();
}

void Batch_Form::EndSession()
{
    // Makes Form_QueryUnload skip its question, so the close does not wait for an answer.
    m_endingSession = true;
    close();
}

// Returns true to keep the window open. Cancel does that, and so does Yes when the save did not
// complete; No closes without saving.
bool Batch_Form::Form_QueryUnload()
{
    TrapQuietlyAndGoOn([&] { FormControls_Code::SaveFormPosition(*this, kBatchFormPositionKey); });
    // There is nothing to ask when all is saved, or when Save is disabled and a Yes could not be
    // carried out.
    if (m_endingSession || mbSaved || !cmdSaveUpdate->isEnabled()) return false;
    const int answer = MsgBox(QStringLiteral("Do you want to save the changes you made to this batch?"),
                              MsgBoxStyle::YesNoCancel | MsgBoxStyle::Information);
    if (answer == MsgBoxResult::Cancel) return true;
    if (answer == MsgBoxResult::Yes) {
        cmdSaveUpdate_Click();
        // An update that completed has closed the window already.
        return !m_saveCompleted;
    }
    return false;
}

void Batch_Form::closeEvent(QCloseEvent* event)
{
    // The unload has run already, so a further close is accepted without repeating it.
    if (m_unloaded) {
        event->accept();
        return;
    }
    // If the question itself throws, the fallback of false lets the window close.
    const bool keep = TrapOr(kBatchFormModule, QStringLiteral("Form_QueryUnload"), false,
                             [this] { return Form_QueryUnload(); });
    if (keep) {
        event->ignore();
        return;
    }
    // The question can lead to a save, which may itself call close(); an unload that ran in the
    // meantime must not run twice.
    if (m_unloaded) {
        event->accept();
        return;
    }
    event->accept();
    Form_Unload();
}

void Batch_Form::Form_Unload()
{
    // Set first, so that the destructor, a further close or the name box losing focus finds the
    // window already unloaded.
    m_unloaded = true;
    m_nameValid = false;
    Startup().BatchFormLoaded = false;
    mbAlreadyQAd = false;
    Processing_Form* list = Processing_Form::instance();
    if (list) list->setEnabled(true);
    // Taken as a plain pointer: without a batch table the release is skipped and the rest of the
    // unload still runs.
    BatchTable_Class* table = Docs().BatchTable.get();
    // The batch (under its new name after a rename) is let go once; a lock the library did
    // not let go is said. A holder that could not be read is let go all the same.
    if (table && !m_editName.isEmpty() && (m_editMode || m_createdOrRenamed))
        TrapQuietlyAndGoOn([&] {
            bool notRead = false;
            // A created or renamed batch is released without asking who holds it. Otherwise
            // BatchIsLocked runs first and fills notRead, which the last operand then reads, so
            // the order of the three matters.
            if (m_createdOrRenamed || table->BatchIsLocked(m_editName, kBatchFormNoUser, &notRead) || notRead)
                DropResult(table->ReleaseOrSay(m_editName), "ReleaseOrSay tells the operator itself");
        });
    if (m_createdOrRenamed) {
        // The whole list is read again, because a new or renamed batch changes more than the
        // current row.
        if (list) TrapQuietlyAndGoOn([&] { list->RefreshBatchList(false); });
        m_createdOrRenamed = false;
    }
    TrapQuietlyAndGoOn([&] { FormControls_Code::SaveFormPosition(*this, kBatchFormPositionKey); });
    // The main window may have the working file loaded, so it closes its document before that file
    // is deleted below.
    if (BatchWindowHost* host = BatchWindows::Host()) TrapQuietlyAndGoOn([&] { host->UnloadMainWindow(); });
    if (m_keepWorkFile)
        Debug_Code::LogMessage(QStringLiteral("The working file ") + workFile() +
                                   QStringLiteral(" stays: it holds pages whose batch image was not written"),
                               Debug_Code::Warning);
    else
        TrapQuietlyAndGoOn([&] { Common_Functions::DeleteFileIfExists(workFile()); });
    // Cleared only if it still points here, as a newer window may have taken its place.
    if (s_instance == this) s_instance.clear();
}

void Batch_Form::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Outside batch mode the list does not follow this window.
    if (event->type() != QEvent::WindowStateChange || !Startup().IsBatchMode) return;
    // The batch list goes down and comes back with this window.
    Processing_Form* list = Processing_Form::instance();
    if (!list) return;
    // Minimising takes the list along. Returning to normal size restores the list only if it is
    // minimised, and a maximised or full-screen window leaves it as it is.
    if (isMinimized())
        list->showMinimized();
    else if (!(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) && list->isMinimized())
        list->showNormal();
}
