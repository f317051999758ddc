// The Upload Admin window's upload types: choosing one and loading it into the controls,
// New and Copy, Apply and OK, the destination choice, the second ODBC pass and the
// field-name source of the input-field selectors.
#include "upload/admin/Upload_Form.h"

#include "forms/ItemDelete.h"
#include "forms/ItemNamePrompt.h"

#include "connectors/common/ConnectorFieldLists.h"
#include "connectors/common/UploadGlobals.h"
#include "forms/Dialog_Class.h"
#include "forms/FormControls_Code.h"
#include "forms/Form_Code_KeyFilters.h"
#include "forms/KeyFilter.h"
#include "foundation/Common_Functions_Files.h"
#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"
#include "foundation/ScreenPointer.h"
#include "foundation/Trap.h"
#include "platform/system/FileSystem.h"
#include "settings/ItemNameRules.h"
#include "settings/RootSettings.h"
#include "settings/Upload_Class.h"
#include "settings/Uploads_Collection.h"
#include "settings/UserSettings_Class.h"
#include "settings/VelmoraSettings_Class.h"
#include "settings/ZDX_Class.h"
#include "settings/ZDX_Collection.h"
#include "settings/ZDX_Field_Class.h"
#include "settings/ZDX_Fields_Collection.h"
#include "upload/VelmoraArchiver_Code.h"
#include "upload/admin/Upload_FormSupport.h"
#include "zdx/designer/ZDXDesignerGlobals.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QGridLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QThread>

#include <algorithm>
#include <optional>

using namespace UploadFormSupport;

namespace {

// Both the first entry of the source list and the value put into the upload when no ZDX is used.
// Load_Upload compares stored values with it, so a changed text would make older settings look
// like a ZDX that no longer exists.
const QString kNoZdx = QStringLiteral("(None)");

// The entries of the selectors beyond the ZDX's columns.
QString fieldEntry(int position)
{
    return QStringLiteral("(Field ") + QString::number(position) + u')';
}

// A binding step trapped and logged under the window's routine.
SettingsBinding::Guard uploadStep(const QString& proc)
{
    // The routine's name is copied into the step, which may be called after this function has
    // returned.
    return [proc](const std::function<void()>& step) { TrapAndGoOn(kUploadFormModule, proc, step); };
}

// A save's binding steps: a step that raised is logged and the save goes on with the next
// control, but the save as a whole then reports that not everything was stored.
SettingsBinding::Guard uploadSaveStep(const QString& proc, bool& allStored)
{
    // allStored is held by reference, so the caller's variable must outlive the returned guard. It
    // is lowered and not raised here, so one failed control among many is still seen at the end.
    return [proc, &allStored](const std::function<void()>& step) {
        if (!Trap(kUploadFormModule, proc, step)) allStored = false;
    };
}

// The reason of the save or delete just tried, for the operator: the error it raised, or
// what it means when the settings file was simply not written.
QString uploadNotStoredReason()
{
    // Reads the error state as it stands now, so callers clear it before the save or delete they
    // want explained.
    const QString described = Err::current().description.trimmed();
    return described.isEmpty() ? QStringLiteral("the settings file was not written") : described;
}

} // namespace

// Joins the controls to the routines. The combo boxes use activated, which answers the operator
// and not setCurrentIndex; code that selects an entry therefore calls the matching routine itself,
// as SelectUploadType and SelectDestination do.
void Upload_Form::connectControls()
{
    connect(cmbUploadTypes, &QComboBox::activated, this, [this] { cmbUploadTypes_Click(); });
    connect(cmbEDRMSType, &QComboBox::activated, this, [this] { cmbEDRMSType_Click(); });
    connect(FieldNameSource_ComboBox, &QComboBox::activated, this, [this] { FieldNameSource_Click(); });
    // toggled also answers setChecked, so ticking the box while an upload is loaded runs the same
    // routine as the operator's click.
    connect(SecondaryODBCUpload_CheckBox, &QCheckBox::toggled, this,
            [this] { SecondaryODBCUpload_CheckBox_Click(); });
    connect(Switch_button, &QPushButton::clicked, this, [this] { Switch_button_Click(); });
    connect(New_Button, &QPushButton::clicked, this, [this] { AddUpload(QString()); });
    connect(Copy_Button, &QPushButton::clicked, this, [this] { AddUpload(cmbUploadTypes->currentText()); });
    connect(Delete_Button, &QPushButton::clicked, this, [this] { Delete_Button_Click(); });
    // Apply keeps the window open either way; a save that did not happen is told by Apply itself.
    connect(cmdApply, &QPushButton::clicked, this,
            [this] { DropResult(ApplyUploadSettings(), "Apply tells the operator itself"); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(cmdShow, &QPushButton::clicked, this, [this] { cmdShow_Click(); });
    connect(cmdClear, &QPushButton::clicked, this, [this] { cmdClear_Click(); });
    // The row number is copied into each handler; a reference to i would be dead by the time a
    // button is pressed.
    for (int i = 0; i < cmdClearFields.size(); ++i)
        connect(cmdClearFields[i], &QPushButton::clicked, this, [this, i] { cmdClearFields_Click(i); });
    connect(cmdInsertField, &QPushButton::clicked, this, [this] { cmdInsertField_Click(); });
    connect(cmdRun, &QPushButton::clicked, this, [this] { cmdRun_Click(); });
    // Raises a request and nothing more; the run has to look at the flag. cmdRun_Click lowers it
    // again.
    connect(cmdStop, &QPushButton::clicked, this, [this] { m_stopRequested = true; });
    connect(cmdReverseFile, &QPushButton::clicked, this, [this] { cmdReverseFile_Click(); });
    connect(cmdViewLog, &QPushButton::clicked, this, [this] { cmdViewLog_Click(); });
    connect(cmdExplorer, &QPushButton::clicked, this, [this] { cmdExplorer_Click(); });
    connect(cmdInputBrowse, &QPushButton::clicked, this, [this] { cmdInputBrowse_Click(); });
    connect(CmdViewFile, &QPushButton::clicked, this, [this] { CmdViewFile_Click(); });
    connect(BrowseDisc_Button, &QPushButton::clicked, this, [this] { BrowseDisc_Button_Click(); });

    // The SQL statement and copy-to boxes each make "+" insert into them when they get the
    // focus.
    for (QWidget* box :
         {static_cast<QWidget*>(txtODBCSQLStatement), static_cast<QWidget*>(txtODBCCopyToPath)})
        box->installEventFilter(this);

    // Key filters: digits only in the length boxes, the port, the archive size and the delay.
    const auto digitsOnly = [](int32_t key, QLineEdit&) { return Form_Code::FilterKeyDigits(key, true); };
    QList<QLineEdit*> digitBoxes = {txtObjective63Port, Archive_Max_Size_Textbox, txtDelayInterval};
    for (const QList<QLineEdit*>* lengths :
         {&txtDSFieldLength, &txtDominoFieldLength, &txtTRIMFieldLength, &txtPowerDOCSFieldLength,
          &txtObjective63FieldLength, &txtWorkSite8XFieldLength})
        digitBoxes += *lengths;
    for (QLineEdit* box : digitBoxes)
        InstallKeyFilter(box, digitsOnly);
    // A name box that is not editable has no line edit to filter.
    for (QComboBox* name : cmbDSFieldName)
        if (name->lineEdit())
            InstallKeyFilter(name->lineEdit(), [](int32_t key, QLineEdit&) {
                return Form_Code::FilterKeyNoDoubleQuote(key, true);
            });

    // DocuShare rows: a title row takes a fixed type; a type sets its length.
    for (int row = 2; row < kMappingRows; ++row) {
        QComboBox* name = cmbDSFieldName[row];
        QComboBox* type = cmbDSFieldType[row];
        QLineEdit* length = txtDSFieldLength[row];
        connect(name, &QComboBox::editTextChanged, this, [type, length](const QString& text) {
            // Case and surrounding spaces do not matter: " title " sets the type String with
            // length 80 and locks the type. A missing "String" entry falls back to entry 0.
            if (text.trimmed().toUpper() == QLatin1String("TITLE")) {
                type->setCurrentIndex(std::max(type->findText(QStringLiteral("String")), 0));
                type->setEnabled(false);
                // Set by hand, because choosing the type in code does not raise activated and so
                // does not reach the length rule below.
                length->setText(QStringLiteral("80"));
            } else {
                // Another name frees the type but keeps the type and length the row has.
                type->setEnabled(true);
            }
        });
        // A chosen type replaces the length by its usual one, for example 10 for Date and 20 for
        // Float. A type not listed here leaves the length as it is.
        connect(type, &QComboBox::activated, this, [type, length] {
            const QString t = type->currentText();
            if (t == QLatin1String("Boolean"))
                length->setText(QStringLiteral("1"));
            else if (t == QLatin1String("Currency") || t == QLatin1String("Date") ||
                     t == QLatin1String("Integer") || t == QLatin1String("Menu"))
                length->setText(QStringLiteral("10"));
            else if (t == QLatin1String("Float"))
                length->setText(QStringLiteral("20"));
            else if (t == QLatin1String("Email") || t == QLatin1String("String") || t == QLatin1String("URL"))
                length->setText(QStringLiteral("80"));
        });
    }
    // A DocuShare name chosen from the list that DocuShare fixes takes the type String.
    const QStringList docuShareNames = ConnectorFieldLists::FieldNames(QStringLiteral("DocuShare"));
    for (int row = 2; row < kMappingRows; ++row) {
        QComboBox* name = cmbDSFieldName[row];
        QComboBox* type = cmbDSFieldType[row];
        // Choosing an entry changes the edit text first and raises activated afterwards, so the
        // lock set here outlasts the enabling done by the text handler above.
        connect(name, &QComboBox::activated, this, [name, type, docuShareNames] {
            const QString chosen = name->currentText();
            const bool fixed = !chosen.isEmpty() && docuShareNames.contains(chosen, Qt::CaseInsensitive);
            if (fixed) type->setCurrentIndex(std::max(type->findText(QStringLiteral("String")), 0));
            type->setEnabled(!fixed);
        });
    }
    // clicked does not answer setChecked, so loading an upload keeps its stored folder or file
    // name; the operator's click replaces the name of row 1 whether it ticks or unticks.
    connect(chkUseDSFileInstead, &QCheckBox::clicked, this,
            [this] { cmbDSFieldName[1]->setEditText(QStringLiteral("DocuShare Folder/File")); });

    // Meridio rows: a row without a name takes no type, length or flag; some names fix
    // their type.
    for (int row = 2; row < kMappingRows; ++row) {
        QComboBox* name = MeridioFieldName_ComboBox[row];
        QComboBox* type = MeridioFieldType_ComboBox[row];
        QLineEdit* length = MeridioFieldLength_TextBox[row];
        QCheckBox* mandatory = MeridioMandatoryField_CheckBox[row];
        // One rule serves both signals below: choosing from the list and any change of the text,
        // including one made while an upload is loaded. The row's controls are captured as
        // pointers, since the loop's variables end with each pass.
        const auto apply = [name, type, length, mandatory] {
            const bool named = !name->currentText().trimmed().isEmpty();
            for (QWidget* w : {static_cast<QWidget*>(type), static_cast<QWidget*>(length),
                               static_cast<QWidget*>(mandatory)})
                w->setEnabled(named);
            // Controls that can no longer be edited are also emptied, so a row without a name does
            // not keep a type, length or flag the operator cannot reach.
            if (!named) {
                type->setCurrentIndex(type->count() > 0 ? 0 : -1);
                length->clear();
                mandatory->setChecked(false);
                return;
            }
            const QString upper = name->currentText().trimmed().toUpper();
            QString fixedType;
            if (upper == QLatin1String("FOLDER ID") || upper == QLatin1String("CATEGORY ID") ||
                upper == QLatin1String("RECORD CONTAINER ID"))
                fixedType = QStringLiteral("Integer");
            else if (upper == QLatin1String("AUTHOR") || upper == QLatin1String("COMMENT") ||
                     upper == QLatin1String("KEYWORD IDS"))
                fixedType = QStringLiteral("String");
            // "author" gives String and "Folder ID" gives Integer, whatever the case; the type is
            // then locked. Other names leave fixedType empty and the type free. The length is not
            // changed by this.
            if (!fixedType.isEmpty()) type->setCurrentIndex(std::max(type->findText(fixedType), 0));
            type->setEnabled(fixedType.isEmpty());
        };
        connect(name, &QComboBox::activated, this, apply);
        connect(name, &QComboBox::editTextChanged, this, apply);
    }
}

// Remembers which text box a field token goes into. The target stays when the focus leaves, and
// the event is passed on so that the box still takes the focus normally.
bool Upload_Form::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn &&
        (watched == txtODBCSQLStatement || watched == txtODBCCopyToPath)) {
        cmdInsertField->setEnabled(true);
        m_tokenTarget = static_cast<QWidget*>(watched);
    }
    return QDialog::eventFilter(watched, event);
}

// ---- Restriction and showing ------------------------------------------------------------

void Upload_Form::ShowRestricted(int32_t mode)
{
    // Limits the window to what the mode allows and then opens it. Mode 0 ties the operator to the
    // current upload unless that is "_Default"; modes 1 and 2 take away changing the settings, and
    // 2 still lets another type be chosen. Other values restrict nothing.
    m_restriction = mode;
    TrapAndGoOn(kUploadFormModule, QStringLiteral("ShowRestricted"), [&] {
        if (mode == 0) {
            if (RequireUserSettings().LastUploadName() != QLatin1String("_Default")) {
                cmbUploadTypes->setEnabled(false);
                New_Button->setVisible(false);
                Copy_Button->setVisible(false);
                Delete_Button->setVisible(false);
            }
        } else if (mode == 1 || mode == 2) {
            // Hidden and not merely disabled, because cmbUploadTypes_Click and Load_Upload enable
            // these buttons again whenever a type is loaded.
            for (QWidget* w : {static_cast<QWidget*>(New_Button), static_cast<QWidget*>(Copy_Button),
                               static_cast<QWidget*>(Delete_Button), static_cast<QWidget*>(cmdApply),
                               static_cast<QWidget*>(cmdOK)})
                w->setVisible(false);
            for (QWidget* w :
                 {static_cast<QWidget*>(MoreOptions_Frame), static_cast<QWidget*>(FieldNameSource_Label),
                  static_cast<QWidget*>(FieldNameSource_ComboBox), static_cast<QWidget*>(cmdClear),
                  static_cast<QWidget*>(fraInputFields)})
                w->setEnabled(false);
            for (QGroupBox* frame : fraEDRMSType)
                frame->setEnabled(false);
            cmbUploadTypes->setEnabled(mode == 2);
        }
    });
    // Outside the trapped step above, so the window opens even if a restriction could not be set.
    TrapQuietlyAndGoOn([&] { ShowModal(*this); });
}

// Announces the window in the shared state and lines up the rows, which AlignInputFields cannot do
// before the window is visible.
void Upload_Form::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    UploadState().DialogVisible = true;
    m_setDialogVisible = true;
    AlignInputFields();
}

void Upload_Form::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    // The shared flag is lowered only if this window raised it, so hiding a window that was not
    // shown does not clear what another one set.
    if (m_setDialogVisible) UploadState().DialogVisible = false;
    m_setDialogVisible = false;
}

// Accepting and rejecting both end here, which makes it the one place for keeping the position.
void Upload_Form::done(int result)
{
    if (!m_positionSaved) {
        // Marked before the attempt, so a second call does not save again, even after a failure.
        m_positionSaved = true;
        // Only the window's place on the screen: a failure to keep it is logged and passed over.
        TrapAndGoOn(kUploadFormModule, QStringLiteral("Form_Unload"),
                    [&] { FormControls_Code::SaveFormPosition(*this, kUploadPositionKey); });
    }
    QDialog::done(result);
}

void Upload_Form::cmdOK_Click()
{
    // A refused or failed save keeps the window open with the edits on screen.
    if (ApplyUploadSettings()) accept();
}

// ---- Choosing an upload type --------------------------------------------------------------

void Upload_Form::SelectUploadType(const QString& name)
{
    // The search ignores case. An unknown name leaves both the selection and the loaded settings
    // as they were.
    const int index = cmbUploadTypes->findText(name, Qt::MatchFixedString);
    if (index < 0) return;
    cmbUploadTypes->setCurrentIndex(index);
    cmbUploadTypes_Click();
}

// Makes the chosen type current: preview away, name recorded, settings loaded into the controls,
// and the choice saved. Code that changes the selection must call this itself.
void Upload_Form::cmbUploadTypes_Click()
{
    const QString proc = QStringLiteral("cmbUploadTypes_Click");
    const ScreenPointer::Scope busy;
    for (QPushButton* b : {New_Button, Copy_Button, Delete_Button, cmdOK, cmdApply})
        b->setEnabled(true);
    // Must come before the loading. Hidden later, the preview would put the previous type's kept
    // ODBC texts over those of the new one.
    HidePreview();
    const QString name = cmbUploadTypes->currentText();
    TrapAndGoOn(kUploadFormModule, proc, [&] {
        UserSettings_Class& user = RequireUserSettings();
        // Load_Upload asks the settings for the current upload and uses its name argument for
        // messages, so the choice is recorded before it runs.
        user.setLastUploadName(name);
        VelmoraArchiver_Code::ResetArchiveStore();
    });
    Load_Upload(name);
    // The type chosen last opens first next time; one the settings file did not take is logged
    // (the type itself and its settings are not touched by it).
    if (!TrapOr(kUploadFormModule, proc, false, [&] { return RequireUserSettings().Save(); }))
        Debug_Code::LogError(kUploadFormModule, proc,
                             QStringLiteral("The upload type chosen last (") + name +
                                 QStringLiteral(") was not stored in the settings file"));
    // Apply is hidden in restriction modes 1 and 2, and nothing is visible during RunHidden; the
    // focus is then left where it is.
    if (cmdApply->isVisible() && cmdApply->isEnabled()) cmdApply->setFocus();
}

// Rebuilds the list with "(None)" at entry 0, which FieldNameSource_Click relies on, followed by
// the ZDXs that write neither XML nor a custom format.
void Upload_Form::FillFieldNameSourceList()
{
    FieldNameSource_ComboBox->clear();
    FieldNameSource_ComboBox->addItem(kNoZdx);
    QStringList names;
    for (const auto& zdx : RequireUserSettings().ZDXS().items()) {
        // Trapped for each ZDX, so one that raises an error is left out and the others are still
        // offered.
        TrapQuietlyAndGoOn([&] {
            if (!zdx->OutputZDXAsXML() && !zdx->OutputZDXAsCustomFormat()) names << zdx->name();
        });
    }
    // Sorted before "(None)" could be mixed in: the names go behind it, with upper and lower case
    // treated alike.
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    FieldNameSource_ComboBox->addItems(names);
}

// Fills the window from the current upload. The order matters: field-name source and selectors,
// options, panels, destination, and last the second pass, since selecting a destination can untick
// it. Most steps are trapped apart, so one failure does not stop the rest.
void Upload_Form::Load_Upload(const QString& name)
{
    const QString proc = QStringLiteral("Load_Upload");
    const ScreenPointer::Scope busy;
    Upload_Class* upload = TrapOr(kUploadFormModule, proc, static_cast<Upload_Class*>(nullptr),
                                  [&] { return RequireSettings().CurrentUpload(); });
    if (!upload) {
        Debug_Code::LogMessage(QStringLiteral("Upload type ") + name + QStringLiteral(" cannot be loaded"),
                               Debug_Code::Warning);
        // Nothing is touched, so the controls still show the type loaded before.
        return;
    }
    // A type whose section cannot be read is shown with what could be read, and said: an Apply
    // then would store defaults over what the file holds.
    if (!TrapOr(kUploadFormModule, proc, false, [&] { return upload->isLoaded() || upload->Load(); }))
        MsgBox(QStringLiteral("The settings of upload type ") + name +
                   QStringLiteral(" could not be read in full; check them before you apply them."),
               MsgBoxStyle::Exclamation);
    // The field-name source.
    TrapAndGoOn(kUploadFormModule, proc, [&] {
        FillFieldNameSourceList();
        const QString source = upload->MapInputFieldNamesTo();
        // Entry 0 serves three cases: no source stored, "(None)" stored, and a ZDX that is gone.
        // Only the last is told to the operator, and FieldNameSource_Click then puts "(None)" into
        // the upload in memory.
        int index = 0;
        if (!source.isEmpty() && RequireUserSettings().ZDXS().Contains(source)) {
            index = std::max(FieldNameSource_ComboBox->findText(source, Qt::MatchFixedString), 0);
        } else if (!source.isEmpty() && source != kNoZdx) {
            MsgBox(QStringLiteral("The ZDX '") + source +
                       QStringLiteral("' no longer exists.  Input field names will return to the default"),
                   MsgBoxStyle::OKOnly, QStringLiteral("Velmora"));
        }
        FieldNameSource_ComboBox->setCurrentIndex(index);
    });
    // Setting the index in code does not run this. It has to be called even for entry 0, because
    // it fills the selectors and loads their stored choices.
    FieldNameSource_Click();
    // Options and the input file.
    SettingsBinding::LoadAll(m_optionBindings, *upload, uploadStep(proc));
    // The destination panels.
    LoadEDRMSData(*upload);
    TrapAndGoOn(kUploadFormModule, proc, [&] {
        // The previous type's second pass took "ODBC" out of the list: put it back first, so
        // that an ODBC type can be shown.
        SecondaryODBCUpload_CheckBox->setChecked(false);
        const QString destination = DestinationOfStoredTab(upload->EDRMSTab());
        // A stored destination that is not recognised, or not in the list, leaves the one now
        // selected.
        if (!destination.isEmpty()) SelectDestination(destination);
    });
    // The second pass and the files; a change of "2nd Upload" acts as its click.
    TrapAndGoOn(kUploadFormModule, proc, [&] {
        // Comes after the destination, because choosing ODBC unticks the box. A change here takes
        // "ODBC" out of the list or puts it back through the toggled handler.
        SecondaryODBCUpload_CheckBox->setChecked(upload->ODBCRunAsSecondUpload());
        KeepUploadFile_CheckBox->setChecked(upload->KeepUploadFile());
        SingleLogFile_CheckBox->setChecked(upload->SingleLogFile());
    });
    for (QPushButton* b : {cmdOK, cmdApply, New_Button, Copy_Button, Delete_Button})
        b->setEnabled(true);
}

// Loads the panel bindings without regard to the panel on screen, so the operator can change the
// destination without loading the upload again.
void Upload_Form::LoadEDRMSData(Upload_Class& upload)
{
    SettingsBinding::LoadAll(m_panelBindings, upload, uploadStep(QStringLiteral("LoadEDRMSData")));
    SetArchiveDocumentRow();
}

// ---- The input-field selectors ------------------------------------------------------------

void Upload_Form::FieldNameSource_Click()
{
    // Records the chosen source in the upload, rebuilds the selectors with its field names and
    // selects the stored fields again. Changes made in the selectors but not yet applied give way
    // to the upload's values.
    const QString proc = QStringLiteral("FieldNameSource_Click");
    Upload_Class* upload = TrapOr(kUploadFormModule, proc, static_cast<Upload_Class*>(nullptr),
                                  [&] { return RequireSettings().CurrentUpload(); });
    // Stays empty when there is no source or it cannot be read; the selectors then offer numbered
    // entries alone.
    QStringList zdxNames;
    TrapAndGoOn(kUploadFormModule, proc, [&] {
        const QString chosen = FieldNameSource_ComboBox->currentText();
        const bool none = FieldNameSource_ComboBox->currentIndex() <= 0;
        if (upload) upload->setMapInputFieldNamesTo(none ? kNoZdx : chosen);
        if (none) return;
        auto zdx = RequireUserSettings().ZDXS().Item(chosen);
        if (!zdx) return;
        // A ZDX already in memory is used as it is unless the designer reported a change.
        if (!zdx->isLoaded() || ZDXDesigner().ZDXChangedForUpload) {
            // A ZDX that cannot be read offers no field names: the selectors show the numbered
            // fields only, and the log says why.
            if (!zdx->Load()) {
                Debug_Code::LogError(kUploadFormModule, proc,
                                     QStringLiteral("The ZDX ") + chosen +
                                         QStringLiteral(" could not be read; its field names are not offered"));
                return;
            }
            // Lowered after a successful load only, so a ZDX that could not be read is tried again
            // next time.
            ZDXDesigner().ZDXChangedForUpload = false;
        }
        // These five take positions 1 to 5, so the first field of the ZDX is input field 6. The
        // selectors work by position, and a changed order would shift the meaning of stored
        // mappings.
        zdxNames << QStringLiteral("(File Path)") << QStringLiteral("(Operator Name)")
                 << QStringLiteral("(Date Processed)") << QStringLiteral("(Time Processed)")
                 << QStringLiteral("(Pages Processed)");
        for (const auto& field : zdx->Fields())
            zdxNames << field->Name();
    });
    // Runs after a failure as well, since it is outside the trapped step; the selectors are not
    // left with the names of another source.
    FillInputFieldLists(zdxNames);
    if (upload) SettingsBinding::LoadAll(m_selectorBindings, *upload, uploadStep(proc));
}

// Builds lists in which an entry's index is its input field number, with the blank entry 0 for no
// field.
void Upload_Form::FillInputFieldLists(const QStringList& zdxNames)
{
    QStringList entries{QString()};
    entries += zdxNames;
    // The numbering goes on where the names end. Five fixed names and three ZDX fields make 9
    // entries with the blank one, so "(Field 9)" to "(Field 99)" follow. From 99 names on, nothing
    // is added.
    for (int k = static_cast<int>(entries.size()); k <= 99; ++k)
        entries << fieldEntry(k);
    for (QComboBox* selector : cmbInputFieldList) {
        selector->clear();
        selector->addItems(entries);
    }
}

// Makes a position beyond the standard list selectable. For position 101, a list of 100 entries
// gets "(Field 100)" and "(Field 101)"; a list already long enough is unchanged.
void Upload_Form::ExtendInputFieldLists(int32_t position)
{
    for (QComboBox* selector : cmbInputFieldList)
        while (selector->count() <= position)
            selector->addItem(fieldEntry(selector->count()));
}

// ---- The destination ------------------------------------------------------------------------

void Upload_Form::SelectDestination(const QString& text)
{
    const int index = cmbEDRMSType->findText(text, Qt::MatchFixedString);
    // "ODBC" is not found while a second pass has it out of the list, which is why Load_Upload
    // unticks that box first.
    if (index < 0) return;
    cmbEDRMSType->setCurrentIndex(index);
    cmbEDRMSType_Click();
}

void Upload_Form::cmbEDRMSType_Click()
{
    // Shows the panel of the selected destination and the controls that go with it, then lines up
    // the rows. It always returns to the main pass.
    TrapAndGoOn(kUploadFormModule, QStringLiteral("cmbEDRMSType_Click"), [&] {
        const QString destination = cmbEDRMSType->currentText();
        const bool odbc = destination == QLatin1String("ODBC");
        // Must be reset before the box is unticked below: its handler would otherwise take the
        // second pass as still shown and switch panels once more.
        m_odbcSwitched = false;
        ShowFrame(FrameOfDestination(destination));
        // The ODBC texts name their fields by token, so the selectors and their Clear button have
        // no use there.
        fraInputFields->setVisible(!odbc);
        cmdClear->setVisible(!odbc);
        // This also enables Run and Stop again after a preview whose check failed.
        for (QWidget* w : {static_cast<QWidget*>(fraInputFile), static_cast<QWidget*>(fraInputFields),
                           static_cast<QWidget*>(cmdRun), static_cast<QWidget*>(cmdStop),
                           static_cast<QWidget*>(cmdViewLog), static_cast<QWidget*>(cmdExplorer),
                           static_cast<QWidget*>(cmdOK), static_cast<QWidget*>(cmdApply)})
            w->setEnabled(true);
        // The second ODBC pass is an addition to another destination, so it is off and locked when
        // ODBC is the destination itself.
        if (odbc) SecondaryODBCUpload_CheckBox->setChecked(false);
        SecondaryODBCUpload_CheckBox->setEnabled(!odbc);
        FieldNameSource_Label->setVisible(true);
        FieldNameSource_ComboBox->setVisible(true);
    });
    AlignInputFields();
}

// Leaves the one matching panel visible. A number that fits no panel, such as -1, hides them all,
// and ShownFrame then answers -1.
void Upload_Form::ShowFrame(int32_t frame)
{
    TrapAndGoOn(kUploadFormModule, QStringLiteral("HideFrames"), [&] {
        for (int i = 0; i < fraEDRMSType.size(); ++i)
            fraEDRMSType[i]->setVisible(i == frame);
    });
}

// Each input-field selector sits level with the mapping row it feeds. The shown panel's
// connection boxes push its rows down by a height of their own, and its rows may be taller
// than the selectors, so the two grids are spaced and moved to meet: the one with the
// shorter rows is spaced out, then the higher one moved down.
void Upload_Form::AlignInputFields()
{
    // Positions are meaningless before the window is laid out; showEvent calls this again once it
    // is visible.
    if (!isVisible() || cmbInputFieldList.isEmpty()) return;
    const int32_t frame = ShownFrame();
    QList<QWidget*> names;
    for (const MappingFamily& f : m_families) {
        if (f.frame != frame) continue;
        // A family names its rows either by combo boxes or by line edits. A panel without a family
        // leaves the list empty, and the routine ends below.
        if (f.names)
            for (QComboBox* box : *f.names) names << box;
        else if (f.nameBoxes)
            for (QLineEdit* box : *f.nameBoxes) names << box;
    }
    auto* selectors = qobject_cast<QGridLayout*>(fraInputFields->layout());
    auto* mapping = frame >= 0 ? qobject_cast<QGridLayout*>(fraEDRMSType[frame]->layout()) : nullptr;
    // The last row both sides have: 12 mapping rows and 10 selectors give 9. Below 1 there is no
    // distance between rows to compare, and the division by last further down would fail at 0.
    const int last = std::min<int>(names.size(), cmbInputFieldList.size()) - 1;
    if (!selectors || !mapping || last < 1) return;
    // Back to each grid's own spacing first, so that switching panels starts afresh.
    for (QGridLayout* grid : {selectors, mapping}) {
        // The first visit stores the grid's original margin and spacing and later visits restore
        // them. Without this, the additions below would pile up with each change of panel.
        const auto own = m_ownGridSpacing.constFind(grid);
        if (own == m_ownGridSpacing.constEnd()) {
            m_ownGridSpacing.insert(grid, {grid->contentsMargins().top(), grid->verticalSpacing()});
        } else {
            QMargins margins = grid->contentsMargins();
            margins.setTop(own->first);
            grid->setContentsMargins(margins);
            grid->setVerticalSpacing(own->second);
        }
    }
    // The two grids have different parents, so tops are compared in the window's coordinates.
    const auto top = [this](QWidget* control) { return control->mapTo(this, QPoint()).y(); };
    // Each frame's grid is the top layout of its frame: laid out after the window's own.
    const auto settle = [this, selectors, mapping] {
        layout()->activate();
        selectors->activate();
        mapping->activate();
    };
    // The restored spacing has to take effect before anything is measured.
    settle();
    // The difference in height between the two columns, shared over the gaps. If 9 gaps take 306
    // pixels in the panel and 270 in the selectors, pitch is 4 and the selectors get 4 more each.
    // A negative pitch widens the panel's grid instead.
    const int pitch = ((top(names[last]) - top(names[0])) -
                       (top(cmbInputFieldList[last]) - top(cmbInputFieldList[0]))) / last;
    QGridLayout* shorter = pitch > 0 ? selectors : mapping;
    shorter->setVerticalSpacing(shorter->verticalSpacing() + std::abs(pitch));
    // The new spacing can move the first rows too, so the offset is measured after another layout.
    settle();
    const int offset = top(names[0]) - top(cmbInputFieldList[0]);
    // The larger y lies lower. With the panel's first row at 150 and the first selector at 110,
    // the offset is 40 and the selectors' top margin grows by 40.
    QGridLayout* higher = offset > 0 ? selectors : mapping;
    QMargins margins = higher->contentsMargins();
    margins.setTop(margins.top() + std::abs(offset));
    higher->setContentsMargins(margins);
    settle();
}

// Uses isHidden because isVisible is false for every panel until the window itself is shown;
// loading and RunHidden need the answer before that.
int32_t Upload_Form::ShownFrame() const
{
    for (int i = 0; i < fraEDRMSType.size(); ++i)
        if (!fraEDRMSType[i]->isHidden()) return i;
    return -1;
}

// True for the destination ODBC and for a second pass switched in, which are served by the same
// panel.
bool Upload_Form::OdbcFrameShown() const
{
    return ShownFrame() == kOdbcFrame;
}

// Names the destination whose settings are on screen, which differs from the list while the second
// pass is switched in.
QString Upload_Form::ShownDestination() const
{
    return OdbcFrameShown() ? QStringLiteral("ODBC") : cmbEDRMSType->currentText();
}

void Upload_Form::SecondaryODBCUpload_CheckBox_Click()
{
    TrapAndGoOn(kUploadFormModule, QStringLiteral("SecondaryODBCUpload_CheckBox_Click"), [&] {
        const bool ticked = SecondaryODBCUpload_CheckBox->isChecked();
        // Unticking while the second pass is on screen goes back to the main destination first, as
        // Switch_button is disabled next and could not do it.
        if (!ticked && m_odbcSwitched) Switch_button_Click();
        Switch_button->setEnabled(ticked);
        const int odbc = cmbEDRMSType->findText(QStringLiteral("ODBC"));
        if (ticked) {
            // With a second pass, ODBC cannot also be the main destination. The entry is kept if
            // it is the selected one, since removing it would change the selection.
            if (odbc >= 0 && cmbEDRMSType->currentIndex() != odbc) cmbEDRMSType->removeItem(odbc);
        } else if (odbc < 0) {
            int at = 0;
            // Finds the alphabetical place, assuming the list is sorted: between "DocuShare" and
            // "TRIM" it stops at 1. If no entry sorts later, "ODBC" goes to the end.
            while (at < cmbEDRMSType->count() &&
                   cmbEDRMSType->itemText(at).compare(QStringLiteral("ODBC"), Qt::CaseInsensitive) < 0)
                ++at;
            cmbEDRMSType->insertItem(at, QStringLiteral("ODBC"));
        }
    });
}

void Upload_Form::Switch_button_Click()
{
    // The preview belongs to the panel on screen, and PreviewFile and cmdShow_Click judge by that
    // panel, so it goes before the panel changes.
    HidePreview();
    m_odbcSwitched = !m_odbcSwitched;
    // The list is not touched by switching, so it still tells which panel to return to.
    ShowFrame(m_odbcSwitched ? kOdbcFrame : FrameOfDestination(cmbEDRMSType->currentText()));
    FieldNameSource_Label->setVisible(!m_odbcSwitched);
    FieldNameSource_ComboBox->setVisible(!m_odbcSwitched);
    AlignInputFields();
}

// ---- New and Copy ---------------------------------------------------------------------------

void Upload_Form::AddUpload(const QString& copyFromName)
{
    const QString proc = QStringLiteral("AddUpload");
    QString added;
    // Held outside the trapped step, so the failure is told after the busy pointer in it has
    // ended.
    QString notAdded;
    TrapAndGoOn(kUploadFormModule, proc, [&] {
        Uploads_Collection& uploads = RequireUserSettings().Uploads();
        // An empty copyFromName means New and proposes nothing; Copy proposes a name derived from
        // the source and the names in use.
        const QString proposal = copyFromName.isEmpty()
                                     ? QString()
                                     : ItemNameRules::ProposeCopyName(copyFromName, uploads.names());
        const QString name = ItemNamePrompt::AskNewItemName(
            this, QStringLiteral("Enter a Upload Type name for these settings"),
            QStringLiteral("Save Upload Type As"), proposal, QStringLiteral("Upload"), uploads.names(),
            [](const QString& typed) {
                // Answering true refuses the typed name. The comparison ignores case and
                // surrounding spaces, so " _email " is refused too.
                const QString reserved = typed.trimmed().toUpper();
                if (reserved != QLatin1String("_EMAIL") && reserved != QLatin1String("__NONE")) return false;
                MsgBox(typed + QStringLiteral(" is a reserved name. It may not be used.\r\n") +
                           QStringLiteral("Please enter a different name for the Upload Type"),
                       MsgBoxStyle::Critical);
                return true;
            });
        if (name.isEmpty()) return;
        const ScreenPointer::Scope busy;
        Err::clear(); // the reason told is this save's, never an earlier error's
        if (!uploads.AddNew(name, copyFromName)) {
            // Not in the settings file: not in the list either, and the type shown stays.
            notAdded = uploadNotStoredReason();
            // The upload may have reached the collection before the write failed. It is taken out
            // again so that memory and file agree.
            if (uploads.Contains(name))
                DropResult(uploads.Remove(name, false), "taking it out of memory writes nothing");
            added = name;
            return;
        }
        cmbUploadTypes->addItem(name);
        cmbUploadTypes->setCurrentIndex(cmbUploadTypes->count() - 1);
        // Loads the new type into the controls, as selecting it in code does not.
        cmbUploadTypes_Click();
    });
    if (!notAdded.isEmpty()) SettingsBinding::TellNotSaved(QStringLiteral("Upload ") + added, notAdded);
}

void Upload_Form::Delete_Button_Click()
{
    // Read before the confirmation and used for the removal and the message alike.
    const QString name = cmbUploadTypes->currentText();
    if (!ItemDelete::ConfirmItemDelete(QStringLiteral("upload type"), name)) return;
    const QString proc = QStringLiteral("Delete_Button_Click");
    bool removed = false;
    {
        const ScreenPointer::Scope busy;
        Err::clear(); // the reason told is this delete's, never an earlier error's
        // A delete that was not written leaves the upload in the collection and in the list.
        removed = TrapOr(kUploadFormModule, proc, false,
                         [&] { return RequireUserSettings().Uploads().Remove(name, true); });
    }
    // The list is changed only after the settings file was, so a failed delete leaves the window
    // as it was.
    if (!removed) {
        SettingsBinding::TellNotSaved(QStringLiteral("Upload ") + name, uploadNotStoredReason(), true);
        return;
    }
    TrapAndGoOn(kUploadFormModule, proc, [&] {
        const ScreenPointer::Scope busy;
        const int at = cmbUploadTypes->currentIndex();
        cmbUploadTypes->removeItem(at);
        // Goes to the entry before the deleted one: deleting entry 3 selects 2, and deleting entry
        // 0 selects the new entry 0.
        cmbUploadTypes->setCurrentIndex(std::max(0, at - 1));
        cmbUploadTypes_Click();
    });
}

// ---- Apply ----------------------------------------------------------------------------------

bool Upload_Form::ApplyUploadSettings()
{
    // Moves the controls into the upload and writes it. True means both worked in full, which
    // cmdOK_Click needs before closing; on false the operator has been told.
    const QString proc = QStringLiteral("ApplyUploadSettings");
    // Held as an optional so the busy pointer can be ended early, before a message box waits for
    // the operator.
    std::optional<ScreenPointer::Scope> busy(std::in_place);
    QThread::msleep(100);
    // The check is for the panels with input-field selectors; the ODBC panel does not use them. It
    // comes before any setting is stored, so a refusal changes nothing.
    if (!OdbcFrameShown() && cmbInputFieldList[0]->currentIndex() <= 0) {
        busy.reset();
        MsgBox(QStringLiteral(
                   "The FilePath mapping cannot be left blank!\r\nIt would normally be set to Field 1 or "
                   "[File Path]"),
               MsgBoxStyle::Critical);
        return false;
    }
    Upload_Class* upload = TrapOr(kUploadFormModule, proc, static_cast<Upload_Class*>(nullptr),
                                  [&] { return RequireSettings().CurrentUpload(); });
    if (!upload) {
        busy.reset();
        SettingsBinding::TellNotSaved(QStringLiteral("Upload ") + cmbUploadTypes->currentText(),
                                      QStringLiteral("the upload type is not loaded"));
        return false;
    }
    // The preview puts a row's values in the boxes: the boxes' own texts come back first.
    HidePreview();
    // A text the settings file cannot hold is refused before anything is stored, naming its
    // box; every edit stays on screen.
    if (SettingsBinding::RefuseUnstorableBox(this, {}, [&](QWidget*) { busy.reset(); })) return false;
    // One control that fails does not stop the others, and the upload is still written; this
    // remembers that the result is incomplete.
    bool allStored = true;
    SettingsBinding::SaveAll(m_optionBindings, *upload, uploadSaveStep(proc, allStored));
    if (!Trap(kUploadFormModule, proc, [&] {
            upload->setODBCRunAsSecondUpload(SecondaryODBCUpload_CheckBox->isChecked());
            upload->setKeepUploadFile(KeepUploadFile_CheckBox->isChecked());
            upload->setSingleLogFile(SingleLogFile_CheckBox->isChecked());
        }))
        allStored = false;
    SettingsBinding::SaveAll(m_selectorBindings, *upload, uploadSaveStep(proc, allStored));
    // Takes the list's choice and not the visible panel, so applying from the second pass keeps
    // the main destination.
    if (!Trap(kUploadFormModule, proc, [&] { upload->setEDRMSTab(cmbEDRMSType->currentText()); }))
        allStored = false;
    SettingsBinding::SaveAll(m_panelBindings, *upload, uploadSaveStep(proc, allStored));
    // Comes after the panel bindings, because it reads the archive path from the upload and should
    // see the values just applied.
    WriteArchiveFolderAndSearchFiles(*upload);
    Err::clear(); // the reason told is this save's, never an earlier error's
    const bool saved = TrapOr(kUploadFormModule, proc, false, [&] { return upload->Save(); });
    if (saved && allStored) return true;
    // A failed write has priority and gives its own reason; the other text applies when the file
    // was written but a control's value is missing from it.
    const QString reason = saved ? QStringLiteral("a setting could not be taken from its control")
                                 : uploadNotStoredReason();
    Debug_Code::LogError(kUploadFormModule, proc,
                         QStringLiteral("Upload ") + upload->name() + QStringLiteral(" was not saved: ") + reason);
    busy.reset();
    SettingsBinding::TellNotSaved(QStringLiteral("Upload ") + upload->name(), reason);
    return false;
}

void Upload_Form::WriteArchiveFolderAndSearchFiles(Upload_Class& upload)
{
    // Prepares the archiver's folders. The two steps are trapped apart, so a failure of the first
    // does not keep the second from running, and neither changes whether the settings count as
    // saved.
    const QString proc = QStringLiteral("ApplyUploadSettings");
    TrapAndGoOn(kUploadFormModule, proc, [&] {
        const QString disc = upload.VelmArchiveDiscPath();
        if (disc.isEmpty() || cmbEDRMSType->currentText() != QLatin1String("Velmora Archiver")) return;
        Common_Functions::MakeDirectoryTree(disc, true);
        // Looks for the folder itself after trying to create it. A missing folder is told, but the
        // settings are saved all the same.
        if (!FileSystem::FolderExists(disc))
            MsgBox(QStringLiteral("Invalid Velmora Archiver output directory specified!\r\nMissing folder ") +
                       disc,
                   MsgBoxStyle::Critical);
    });
    TrapAndGoOn(kUploadFormModule, proc, [&] {
        if (!UsePrivateSearchFiles_CheckBox->isChecked()) return;
        const QString folder = VelmoraArchiver_Code::PrivateSearchFilesFolder(upload);
        // An existing folder is left alone, so an operator's own changes to the search files are
        // not overwritten by a later Apply, and the notice below is not repeated.
        if (FileSystem::FolderExists(folder)) return;
        MsgBox(QStringLiteral(
                   "Please Note: Any changes (e.g. logo, captions, layout) made by you to the private "
                   "search files we provide are done so at your own risk. We accept no responsibility "
                   "or liability for loss or damages caused by any changes that you make. We reserve the "
                   "right to modify our search files and code at any time without notifying you."),
               MsgBoxStyle::Exclamation);
        Common_Functions::MakeDirectoryTree(folder, true);
        if (VelmoraArchiver_Code::CopySearchFiles(
                folder, FileSystem::BuildPath(RequireSettings().ApplicationPath(), "Archiver")))
            MsgBox(QStringLiteral("Private Search Files created in ") + folder);
        else
            MsgBox(QStringLiteral("The Private Search Files could not all be copied into ") + folder +
                       QStringLiteral("; the debug log names each one."),
                   MsgBoxStyle::Exclamation);
    });
}
