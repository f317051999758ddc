// The job editor's destinations: the integration-type, ZDX-type and upload-type lists of
// the Output tab, the "Advanced" button and tabs 7 to 12 (TRIM, ODMA, DOCS, DocuShare,
// FTP, e-mail). The document-management tabs show and store their settings; connecting to
// those systems is the upload's work.

#include "forms/Job_Form.h"

#include "forms/JobTabGrid.h"
#include "foundation/MsgBox.h"
#include "foundation/Trap.h"
#include "jobconfig/IntegrationTypeRules.h"
#include "jobconfig/OutputFileTypeRule.h"
#include "settings/JobSettings_Class.h"
#include "settings/NamedCollection.h"
#include "settings/RootSettings.h"
#include "settings/Uploads_Collection.h"
#include "settings/UserSettings_Class.h"
#include "settings/VelmoraSettings_Class.h"
#include "settings/ZDX_Class.h"
#include "settings/ZDX_Collection.h"

#include <QListWidget>
#include <QTabWidget>

namespace {
using J = JobSettings_Class;
using TR = JobControlBinding::TextRule;

// Starts a fresh grid row and puts the Close button on it. The index only makes the object name
// unique, for instance cmdCloseAdvanced_4 on the TRIM tab, and does not follow the tab number. The
// click is connected later, by buildDestinationTabs.
QPushButton* closeButton(JobTabGrid& g, int index)
{
    g.newRow();
    return g.button(QStringLiteral("cmdCloseAdvanced_") + QString::number(index), QStringLiteral("&Close"));
}
} // namespace

// Builds tabs 7 to 12 block by block, gathers their Close buttons, then connects these and
// registers the bindings. The member pointers set here are used by the click handlers and by
// loadDestinations and saveDestinations, so this has to run before any of them.
void Job_Form::buildDestinationTabs()
{
    // Each tab's Close button is collected here so that one loop after the last tab can give them
    // all the same behaviour.
    QList<QPushButton*> closers;
    {
        JobTabGrid g(addTab(7, QStringLiteral("TRIM"), QStringLiteral("TRIM Output Settings")), 2);
        txtTRIMDatabase = g.box(QStringLiteral("txtTRIMDatabase"), QStringLiteral("Database:"));
        txtTRIMLogin = g.box(QStringLiteral("txtTRIMLogin"), QStringLiteral("Login:"));
        txtTRIMPassword = g.box(QStringLiteral("txtTRIMPassword"), QStringLiteral("Passwd:"));
        txtTRIMPassword->setEchoMode(QLineEdit::Password);
        txtTRIMDefaultRecordType = g.box(QStringLiteral("txtTRIMDefaultRecordType"), QStringLiteral("Default Record Type"));
        g.wide();
        chkForceNewRecordInTrim =
            g.check(QStringLiteral("chkForceNewRecordInTrim"), QStringLiteral("Force Save As New Record In TRIM Only"));
        chkUseOCRFile = g.check(QStringLiteral("chkUseOCRFile"), QStringLiteral("Save OCR text as a separate file"));
        txtTRIMNotesAttribute = g.box(QStringLiteral("txtTRIMNotesAttribute"), QStringLiteral("TRIM OCR Field Name:"));
        g.wide();
        chkRemoveCRLF = g.check(QStringLiteral("chkRemoveCRLF"), QStringLiteral("Remove CRLF From OCR Text Field Input Data"));
        g.wide();
        chkOverWriteOCRText = g.check(QStringLiteral("chkOverWriteOCRText"),
                                      QStringLiteral("Overwrite Existing OCR Text Field Content (WARNING: don't tick this "
                                                     "unless you have setup your own user defined field!)"));
        closers << closeButton(g, 4);
        g.finish();
        // Text saved to a separate file does not go into a TRIM field, so ticking the box disables
        // the field name and the overwrite option. The signal also fires when loading a job
        // changes the tick, which keeps the two controls in step without extra code in
        // loadDestinations.
        connect(chkUseOCRFile, &QCheckBox::toggled, this, [this](bool on) {
            txtTRIMNotesAttribute->setEnabled(!on);
            chkOverWriteOCRText->setEnabled(!on);
        });
    }
    {
        JobTabGrid g(addTab(8, QStringLiteral("ODMA"), QStringLiteral("ODMA Interface Output Settings")), 1);
        g.wide();
        lstODMADestinations = g.put(new QListWidget(g.frame()));
        lstODMADestinations->setObjectName(QStringLiteral("lstODMADestinations"));
        lstODMADestinations->setMaximumHeight(120);
        g.wide();
        txtODMADestination = g.box(QStringLiteral("txtODMADestination"), QStringLiteral("Selected ODMA Destination"));
        closers << closeButton(g, 5);
        g.finish();
    }
    {
        JobTabGrid g(addTab(9, QStringLiteral("DOCS"), QStringLiteral("DOCS Output Settings")), 2);
        txtProfileAPPNAME = g.box(QStringLiteral("txtProfileAPPNAME"), QStringLiteral("APP_ID"));
        g.newRow();
        chkProfileHIDEFORM = g.check(QStringLiteral("chkProfileHIDEFORM"), QStringLiteral("Hide DOCS Profile Form"));
        txtProfileDOCNAME = g.box(QStringLiteral("txtProfileDOCNAME"), QStringLiteral("DOCNAME"));
        txtProfileAUTHOR_ID = g.box(QStringLiteral("txtProfileAUTHOR_ID"), QStringLiteral("AUTHOR_ID"));
        txtProfileTYPIST_ID = g.box(QStringLiteral("txtProfileTYPIST_ID"), QStringLiteral("TYPIST_ID"));
        txtProfileTYPE_ID = g.box(QStringLiteral("txtProfileTYPE_ID"), QStringLiteral("TYPE_ID"));
        txtProfileSTORAGE = g.box(QStringLiteral("txtProfileSTORAGE"), QStringLiteral("STORAGE"));
        closers << closeButton(g, 0);
        g.finish();
    }
    {
        JobTabGrid g(addTab(10, QStringLiteral("Docushare"), QStringLiteral("DocuShare Output Settings")), 2);
        txtDocuShareServerURL = g.box(QStringLiteral("txtDocuShareServerURL"), QStringLiteral("DocuShare Server:"));
        txtDocuShareUser = g.box(QStringLiteral("txtDocuShareUser"), QStringLiteral("DocuShare User:"));
        txtDocuSharePassword = g.box(QStringLiteral("txtDocuSharePassword"), QStringLiteral("DocuShare Password:"));
        txtDocuSharePassword->setEchoMode(QLineEdit::Password);
        txtDocuShareObjectType = g.box(QStringLiteral("txtDocuShareObjectType"), QStringLiteral("Object Type"));
        txtDefaultDocuShareCollection =
            g.box(QStringLiteral("txtDefaultDocuShareCollection"), QStringLiteral("Docushare Collection"));
        g.wide();
        fraDocuShareCustom = g.put(new QGroupBox(QStringLiteral("EDRMS Integration"), g.frame()));
        fraDocuShareCustom->setObjectName(QStringLiteral("fraDocuShareCustom"));
        // The rows take fraDocuShareCustom as their parent and lay themselves out inside it, so
        // the group box must already exist at this point.
        buildDocuShareCustomRows();
        g.wide();
        ChkDocuShareAutoSave = g.check(QStringLiteral("ChkDocuShareAutoSave"),
                                       QStringLiteral("Press the EDRMS upload button automatically when DocuShare profile "
                                                      "form loads"));
        closers << closeButton(g, 1);
        g.finish();
    }
    {
        JobTabGrid g(addTab(11, QStringLiteral("FTP"), QStringLiteral("FTP Output Settings")), 2);
        txtFTPServer = g.box(QStringLiteral("txtFTPServer"), QStringLiteral("FTP Server:"));
        txtFTPPort = g.box(QStringLiteral("txtFTPPort"), QStringLiteral("Port:"));
        txtFTPUser = g.box(QStringLiteral("txtFTPUser"), QStringLiteral("FTP User:"));
        txtFTPPassword = g.box(QStringLiteral("txtFTPPassword"), QStringLiteral("FTP Password:"));
        txtFTPPassword->setEchoMode(QLineEdit::Password);
        FTPFolder_TextBox = g.box(QStringLiteral("FTPFolder_TextBox"), QStringLiteral("FTP Folder:"));
        closers << closeButton(g, 2);
        g.finish();
    }
    {
        JobTabGrid g(addTab(12, QStringLiteral("Email"), QStringLiteral("Email Output Settings")), 1);
        txtEmailTo = g.box(QStringLiteral("txtEmailTo"), QStringLiteral("To:"));
        txtEmailCC = g.box(QStringLiteral("txtEmailCC"), QStringLiteral("CC:"));
        txtEmailSubject = g.box(QStringLiteral("txtEmailSubject"), QStringLiteral("Subject:"));
        txtEmailBody = g.box(QStringLiteral("txtEmailBody"), QStringLiteral("Message:"));
        chkAutoSendEmail = g.check(QStringLiteral("chkAutoSendEmail"),
                                   QStringLiteral("Automatically Send Using These Default Settings"));
        closers << closeButton(g, 3);
        g.finish();
    }
    // The list is only a picker. Clicking an entry copies it into the text box, and the text box
    // is what the binding stores, so a destination can also be typed when the list is empty.
    connect(lstODMADestinations, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { txtODMADestination->setText(item->text()); });
    // Close only goes back to the tab at index 4. It neither saves nor discards what was entered
    // and leaves the advanced tab visible; the values reach the job through saveDestinations.
    for (QPushButton* close : closers)
        connect(close, &QPushButton::clicked, this, [this] { Scan_SSTab->setCurrentIndex(4); });

    // Each binding ties one control to one job key, and loading and saving then walk this list.
    // The e-mail boxes use the QuotesRemoved rule, the other texts Trimmed. Three boxes are left
    // out on purpose of their special handling in loadDestinations and saveDestinations: the
    // APP_ID, the DocuShare object type and the FTP port. The custom property rows have their own
    // pair of methods as well.
    m_bindings << BindText(txtTRIMDatabase, J::Key_TRIMDatabaseName, TR::Trimmed)
               << BindText(txtTRIMLogin, J::Key_TRIMLogin, TR::Trimmed)
               << BindText(txtTRIMPassword, J::Key_TRIMPassword, TR::Trimmed)
               << BindText(txtTRIMDefaultRecordType, J::Key_TRIMDefaultRecordType, TR::Trimmed)
               << BindCheck(chkForceNewRecordInTrim, J::Key_ForceNewRecordInTRIM)
               << BindCheck(chkUseOCRFile, J::Key_TRIMUseOCRFile)
               << BindText(txtTRIMNotesAttribute, J::Key_TRIMNotesAttribute, TR::Trimmed)
               << BindCheck(chkRemoveCRLF, J::Key_RemoveCRLF) << BindCheck(chkOverWriteOCRText, J::Key_OverWriteOCRText)
               << BindText(txtODMADestination, J::Key_ODMADestination, TR::Trimmed)
               << BindCheck(chkProfileHIDEFORM, J::Key_ProfileHIDEFORM)
               << BindText(txtProfileDOCNAME, J::Key_ProfileDOCNAME, TR::Trimmed)
               << BindText(txtProfileAUTHOR_ID, J::Key_ProfileAUTHOR_ID, TR::Trimmed)
               << BindText(txtProfileTYPIST_ID, J::Key_ProfileTYPIST_ID, TR::Trimmed)
               << BindText(txtProfileTYPE_ID, J::Key_ProfileTYPE_ID, TR::Trimmed)
               << BindText(txtProfileSTORAGE, J::Key_ProfileSTORAGE, TR::Trimmed)
               << BindText(txtDocuShareServerURL, J::Key_DocuShareServerURL, TR::Trimmed)
               << BindText(txtDocuShareUser, J::Key_DocuShareUser, TR::Trimmed)
               << BindText(txtDocuSharePassword, J::Key_DocuSharePassword, TR::Trimmed)
               << BindText(txtDefaultDocuShareCollection, J::Key_DefaultDocuShareCollection, TR::Trimmed)
               << BindCheck(ChkDocuShareAutoSave, J::Key_DocuShareAutoSave)
               << BindText(txtFTPServer, J::Key_FTPServer, TR::Trimmed)
               << BindText(txtFTPUser, J::Key_FTPUser, TR::Trimmed)
               << BindText(txtFTPPassword, J::Key_FTPPassword, TR::Trimmed)
               << BindText(FTPFolder_TextBox, J::Key_FTPFolder, TR::Trimmed)
               << BindText(txtEmailTo, J::Key_EmailTo, TR::QuotesRemoved)
               << BindText(txtEmailCC, J::Key_EmailCC, TR::QuotesRemoved)
               << BindText(txtEmailSubject, J::Key_EmailSubject, TR::QuotesRemoved)
               << BindText(txtEmailBody, J::Key_EmailBody, TR::QuotesRemoved)
               << BindCheck(chkAutoSendEmail, J::Key_AutoSendEmail);
}

// Applies the rules of the chosen integration type to the form and, when a job is being edited, to
// m_edit. It first puts the controls into a neutral state and then lets the effect restrict them,
// so that locks left by the previously chosen type do not linger. loadDestinations calls it too,
// so it must work without a user click.
void Job_Form::lstIntegrationType_Click()
{
    TrapAndGoOn(QStringLiteral("Job_Form"), QStringLiteral("lstIntegrationType_Click"), [&] {
        const QString text = lstIntegrationType->currentText();
        const JobEditorRules::IntegrationTypeEffect effect = JobEditorRules::IntegrationTypeEffectOf(text);
        // Neutral state before the rules apply: Advanced is off until a tab is known to exist, and
        // auto naming is unlocked in case the previous type had locked it.
        cmdAdvancedOptions->setEnabled(false);
        chkAutoNaming->setEnabled(true);
        VelmoraSettings_Class* root = SettingsIfLoaded();
        if (effect.zdxLists) {
            ZDX_ComboBox->setEnabled(true);
            Upload_ComboBox->setEnabled(true);
            // Other types put a blank entry at the top of this list, and it has to go again when
            // ZDX types become selectable. For example, a list of blank, "_Bypass" and "A" becomes
            // "_Bypass" and "A". The count is tested first because an empty list has no entry 0.
            if (ZDX_ComboBox->count() > 0 && ZDX_ComboBox->itemText(0).isEmpty()) ZDX_ComboBox->removeItem(0);
            ZDX_Class* current = root ? root->CurrentZDX() : nullptr;
            const QString currentName = current ? current->name() : QString();
            const QString stored = m_edit ? m_edit->ZDXName() : QString();
            // A job without a stored ZDX type gets the current one preselected. If there is no
            // current one either, the name is empty, findText returns -1 and nothing is selected.
            // MatchFixedString makes the search ignore case.
            if (stored.isEmpty()) {
                ZDX_ComboBox->setCurrentIndex(ZDX_ComboBox->findText(currentName, Qt::MatchFixedString));
                AllowChangeOfZDX_CheckBox->setEnabled(true);
            } else if (root && root->UserSettings().ZDXS().Contains(stored)) {
                ZDX_ComboBox->setCurrentIndex(ZDX_ComboBox->findText(stored, Qt::MatchFixedString));
                AllowChangeOfZDX_CheckBox->setEnabled(true);
            } else {
                MsgBox(QStringLiteral("The ZDX type <") + stored +
                           QStringLiteral("> used by this jobtype does not exist.  Defaulting to the current ZDX type <") +
                           (root ? root->UserSettings().LastZDXName() : QString()) + QStringLiteral(">"),
                       MsgBoxStyle::Critical);
                // The replacement is written into the edited job as well, so that the next run of
                // this handler starts from the new name and not from the missing one.
                if (m_edit) m_edit->setZDXName(currentName);
                ZDX_ComboBox->setCurrentIndex(ZDX_ComboBox->findText(currentName, Qt::MatchFixedString));
                AllowChangeOfZDX_CheckBox->setEnabled(false);
            }
        } else {
            ZDX_ComboBox->setEnabled(false);
            AllowChangeOfZDX_CheckBox->setEnabled(false);
            // A blank entry is added and selected so that currentText is empty and
            // saveDestinations stores no ZDX name for these types. The test prevents a second
            // blank when the user moves between two types that both do without ZDX.
            if (ZDX_ComboBox->count() == 0 || !ZDX_ComboBox->itemText(0).isEmpty()) ZDX_ComboBox->insertItem(0, QString());
            ZDX_ComboBox->setCurrentIndex(0);
            Upload_ComboBox->setEnabled(false);
            // Index 0 is the blank entry that loadDestinations puts at the head of the upload
            // list, so this means no upload type.
            Upload_ComboBox->setCurrentIndex(0);
        }
        chkDeleteAfterSave->setEnabled(true);
        ImportFromEDRMS_CheckBox->setEnabled(false);
        // The edited job learns of the new type at once, not only on saving. m_edit may be null,
        // hence the test here and at the other places that use it.
        if (m_edit) m_edit->setIntegrationTypeFull(text);
        // A negative advancedTab means that the type has no settings tab; cmdAdvancedOptions_Click
        // uses the same convention.
        cmdAdvancedOptions->setEnabled(effect.advancedTab >= 0);
        using D = JobEditorRules::IntegrationTypeEffect::DeleteAfterSave;
        // There are three cases. Enabled leaves the tick as it is and the box usable, TickedLocked
        // ticks and disables it, and any other value unticks and disables it.
        if (effect.deleteAfterSave != D::Enabled) {
            chkDeleteAfterSave->setChecked(effect.deleteAfterSave == D::TickedLocked);
            chkDeleteAfterSave->setEnabled(false);
        }
        ImportFromEDRMS_CheckBox->setEnabled(effect.importFromEdrms);
        // A locked type always names its files automatically, so the box is ticked and then
        // disabled. Line order matters only against the neutral state above, which would otherwise
        // unlock it again.
        if (effect.autoNamingLocked) {
            chkAutoNaming->setChecked(true);
            chkAutoNaming->setEnabled(false);
        }
        if (effect.uncompressedColourTiffs && m_edit) m_edit->setUseUncompressedColourTIFS(true);
        // The record type and the force-new option are shown only for the type whose code is
        // TRIM50. Hiding them does not take them out of the bindings, so their values are still
        // loaded and saved.
        const bool trimContext = effect.code == QLatin1String("TRIM50");
        chkForceNewRecordInTrim->setVisible(trimContext);
        txtTRIMDefaultRecordType->setVisible(trimContext);
        // The caption has no member pointer and is found by its object name, "lbl" followed by the
        // name of the box. Renaming the box would therefore leave the caption unaffected by this
        // switch; a failed search is simply skipped.
        if (QWidget* label = FraJobSettings[7]->findChild<QLabel*>(QStringLiteral("lbltxtTRIMDefaultRecordType")))
            label->setVisible(trimContext);
    });
}

// Opens the settings tab of the selected integration type, after adjusting the tab to that type.
// The tab number comes from the same rule that enabled the button.
void Job_Form::cmdAdvancedOptions_Click()
{
    const QString text = lstIntegrationType->currentText();
    const int tab = JobEditorRules::IntegrationTypeEffectOf(text).advancedTab;
    if (tab < 0) return;
    if (tab == 7)
        txtTRIMDatabase->setToolTip(
            text == QLatin1String("TRIM Context")
                ? QStringLiteral("Enter the ID of the TRIM Context Database you want to login to (e.g. 45, TD, PD)")
                : QStringLiteral("Enter the Name of the TRIM Captura database you want to login to (e.g. DEMODB)"));
    if (tab == 9) {
        // Several types can lead to the DOCS tab, but the form option and the profile fields are
        // shown for this one type only. The comparison uses the displayed text, so it must match
        // the list entry exactly. Hidden fields keep their values.
        const bool dm = text == QLatin1String("Hummingbird DM 4.0/5.0/6.0");
        for (QWidget* w : std::initializer_list<QWidget*>{chkProfileHIDEFORM, txtProfileDOCNAME, txtProfileAUTHOR_ID,
                                                          txtProfileTYPIST_ID, txtProfileTYPE_ID, txtProfileSTORAGE})
            w->setVisible(dm);
    }
    if (tab == 10) fraDocuShareCustom->setVisible(true);
    if (tab == 8) {
        // The list is queried afresh each time the tab is opened, so it is emptied first to avoid
        // duplicates. Without a query function it stays empty, and on an error the message is
        // shown and nothing is added.
        lstODMADestinations->clear();
        if (m_odmaSystems) {
            QString error;
            const QStringList systems = m_odmaSystems(&error);
            if (!error.isEmpty())
                MsgBox(error);
            else
                for (const QString& system : systems) {
                    // The first empty name ends the list: "A", an empty name and "B" would add
                    // only "A".
                    if (system.isEmpty()) break;
                    lstODMADestinations->addItem(system);
                }
        }
    }
    // The tab may still be hidden, so it is made visible before it is selected.
    Scan_SSTab->setTabVisible(tab, true);
    Scan_SSTab->setCurrentIndex(tab);
}

// Lays out three rows for custom DocuShare properties: name, type, length, default values with an
// add and a remove button, and the mandatory tick. The widgets are appended to member lists whose
// index is the row number, which is also the index passed to the job's DocushareCustom settings.
void Job_Form::buildDocuShareCustomRows()
{
    auto* grid = new QGridLayout(fraDocuShareCustom);
    // The position in this list is the grid column. The two empty headings stand over the + and -
    // buttons and get no label.
    const QStringList headings = {QStringLiteral("Property Name"),
                                  QStringLiteral("Type"),
                                  QStringLiteral("Length"),
                                  QStringLiteral("Default Values"),
                                  QString(),
                                  QString(),
                                  QStringLiteral("Mandatory")};
    for (int c = 0; c < headings.size(); ++c)
        if (!headings[c].isEmpty()) grid->addWidget(new QLabel(headings[c], fraDocuShareCustom), 0, c);
    const QStringList types = {QStringLiteral("Boolean"), QStringLiteral("Currency"),
                               QStringLiteral("Date"),    QStringLiteral("Email"),
                               QStringLiteral("Float"),   QStringLiteral("Integer"),
                               QStringLiteral("Menu"),    QStringLiteral("String")};
    // Gives every widget of a row its own object name, such as txtCustomName_1 for the second row.
    const auto named = [](QWidget* w, const QString& name, int i) {
        w->setObjectName(name + u'_' + QString::number(i));
        return w;
    };
    for (int i = 0; i < 3; ++i) {
        auto* name = new QLineEdit(fraDocuShareCustom);
        auto* type = new QComboBox(fraDocuShareCustom);
        type->addItems(types);
        auto* length = new QLineEdit(fraDocuShareCustom);
        length->setMaximumWidth(60);
        auto* defaults = new QComboBox(fraDocuShareCustom);
        defaults->setEditable(true);
        // Pressing Enter in the box must not add an entry; values join the list only through the +
        // button.
        defaults->setInsertPolicy(QComboBox::NoInsert);
        defaults->setMinimumWidth(140);
        auto* add = new QPushButton(QStringLiteral("+"), fraDocuShareCustom);
        auto* remove = new QPushButton(QStringLiteral("-"), fraDocuShareCustom);
        for (QPushButton* b : {add, remove})
            b->setMaximumWidth(32);
        auto* mandatory = new QCheckBox(fraDocuShareCustom);
        int c = 0;
        // The order of this list sets the columns, 0 to 5. Row 0 holds the headings, so property i
        // sits in grid row i + 1. After the loop c is 6, the column of the mandatory tick.
        for (QWidget* w :
             std::initializer_list<QWidget*>{named(name, QStringLiteral("txtCustomName"), i),
                                             named(type, QStringLiteral("cmbCustomType"), i),
                                             named(length, QStringLiteral("txtCustomLength"), i),
                                             named(defaults, QStringLiteral("cmbCustomDefaults"), i),
                                             named(add, QStringLiteral("cmdAddToList"), i),
                                             named(remove, QStringLiteral("cmdDeleteFromList"), i)})
            grid->addWidget(w, i + 1, c++);
        grid->addWidget(named(mandatory, QStringLiteral("chkMandatoryCustomField"), i), i + 1, c,
                        Qt::AlignHCenter);
        // All seven lists grow together, once per row, so that the same index reaches the same row
        // in each. Loading and saving depend on this.
        txtCustomName << name;
        cmbCustomType << type;
        txtCustomLength << length;
        cmbCustomDefaults << defaults;
        cmdAddToList << add;
        cmdDeleteFromList << remove;
        chkMandatoryCustomField << mandatory;
        // The combo pointer is captured by value because the local variable is gone by the time
        // the button is clicked. Empty text is ignored.
        connect(add, &QPushButton::clicked, this, [defaults] {
            const QString text = defaults->currentText();
            if (!text.isEmpty()) defaults->addItem(text);
        });
        connect(remove, &QPushButton::clicked, this, [defaults] {
            const int at = defaults->currentIndex();
            if (at >= 0 && !defaults->currentText().isEmpty()) defaults->removeItem(at);
        });
    }
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(3, 1);
}

// Fills the three rows from the job. It can also change the job, by tidying the stored default
// values.
void Job_Form::loadDocuShareCustomRows(JobSettings_Class& job)
{
    for (int i = 0; i < 3; ++i) {
        txtCustomName[i]->setText(job.DocushareCustomName(i));
        const int type = cmbCustomType[i]->findText(job.DocushareCustomType(i), Qt::MatchFixedString);
        // An empty or unknown type selects entry 0, which is "Boolean".
        cmbCustomType[i]->setCurrentIndex(job.DocushareCustomType(i).isEmpty() || type < 0 ? 0 : type);
        txtCustomLength[i]->setText(job.DocushareCustomLength(i));
        QString values = job.DocushareCustomDefaults(i);
        // A closing semicolon would yield an extra blank entry when split. "A;B;" becomes "A;B"
        // and so gives two entries, and the shortened text is written back to the job.
        if (values.endsWith(u';')) {
            values.chop(1);
            job.setDocushareCustomDefaults(values, i);
        }
        cmbCustomDefaults[i]->clear();
        // Splitting an empty string would give one empty entry, so such a property leaves the list
        // empty.
        if (!values.isEmpty()) cmbCustomDefaults[i]->addItems(values.split(u';'));
        chkMandatoryCustomField[i]->setChecked(job.MandatoryDocushareCustomField(i));
    }
}

// Writes the three rows to the job, in the form that loadDocuShareCustomRows reads back.
void Job_Form::saveDocuShareCustomRows(JobSettings_Class& job)
{
    for (int i = 0; i < 3; ++i) {
        const QString name = txtCustomName[i]->text().trimmed();
        job.setDocushareCustomName(name, i);
        // A row counts only if it has a name. Without one, whatever else was entered is replaced
        // by neutral values: type String, length 0, no defaults and not mandatory.
        if (name.isEmpty()) {
            job.setDocushareCustomType(QStringLiteral("String"), i);
            job.setDocushareCustomLength(QStringLiteral("0"), i);
            job.setDocushareCustomDefaults(QString(), i);
            job.setMandatoryDocushareCustomField(false, i);
            continue;
        }
        job.setDocushareCustomType(cmbCustomType[i]->currentText().trimmed(), i);
        job.setDocushareCustomLength(txtCustomLength[i]->text().trimmed(), i);
        // Only entries in the drop-down list are stored, joined by semicolons, so "A" and "B"
        // become "A;B". Text typed into the box but not added with + is not included.
        QStringList values;
        for (int v = 0; v < cmbCustomDefaults[i]->count(); ++v)
            values << cmbCustomDefaults[i]->itemText(v);
        job.setDocushareCustomDefaults(values.join(u';'), i);
        job.setMandatoryDocushareCustomField(chkMandatoryCustomField[i]->isChecked(), i);
    }
}

// Shows a job's destinations. The order matters: the lists are filled first, then the integration
// type is selected and its rules applied, and only then are the job's own choices set, since the
// rules would otherwise overwrite them.
void Job_Form::loadDestinations(JobSettings_Class& job)
{
    // m_bindings is shared with controls outside these tabs, so a binding is used only if its
    // control lies within frame 7 to 12.
    for (int frame = 7; frame <= 12; ++frame)
        for (const JobControlBinding& b : m_bindings)
            if (b.control && FraJobSettings[frame]->isAncestorOf(b.control)) b.load(job);
    txtDocuShareObjectType->setText(job.DocuShareObjectType());
    loadDocuShareCustomRows(job);
    if (VelmoraSettings_Class* root = SettingsIfLoaded())
        txtProfileAPPNAME->setText(root->BatchMode ? root->UserSettings().ProfileAppName()
                                                   : job.ProfileAppName());
    if (VelmoraSettings_Class* root = SettingsIfLoaded()) {
        txtFTPPort->setText(job.FTPPort());
        // Clearing also removes any blank first entry. The list now starts with "_Bypass", and the
        // click handler adds the blank again if the type needs it.
        ZDX_ComboBox->clear();
        ZDX_ComboBox->addItem(QStringLiteral("_Bypass"));
        ZDX_ComboBox->addItems(root->UserSettings().ZDXS().names());
        Upload_ComboBox->clear();
        Upload_ComboBox->addItem(QString());
        Upload_ComboBox->addItems(root->UserSettings().Uploads().names());
    }
    // The integration type before the ZDX and upload lists.
    lstIntegrationType->setCurrentIndex(std::max(0, lstIntegrationType->findText(job.IntegrationTypeFull())));
    // The direct call applies the rules even when the index did not change, for instance when two
    // jobs of the same type are loaded one after the other.
    lstIntegrationType_Click();
    if (lstIntegrationType->currentText() == QLatin1String("ZDX")) {
        // The job's own names replace what the rules selected. A ZDX name not in the list leaves
        // that selection standing, while an unknown upload name falls back to the blank entry.
        const int zdx = ZDX_ComboBox->findText(job.ZDXName(), Qt::MatchFixedString);
        if (!job.ZDXName().isEmpty() && zdx >= 0) ZDX_ComboBox->setCurrentIndex(zdx);
        const int upload = Upload_ComboBox->findText(job.UploadName(), Qt::MatchFixedString);
        Upload_ComboBox->setCurrentIndex(std::max(0, upload));
    }
    // Allowing a change of ZDX type makes sense only for a job that names one, so without a name
    // the box is both unticked and disabled. With a name it is enabled only while the ZDX list is.
    const bool named = !job.ZDXName().isEmpty();
    AllowChangeOfZDX_CheckBox->setEnabled(named && ZDX_ComboBox->isEnabled());
    AllowChangeOfZDX_CheckBox->setChecked(named && job.AllowChangeOfZDX());
    // The stored tick is restored after the rules have run. For "None" and for types that lock
    // auto naming, the state set by the rules stays.
    if (lstIntegrationType->currentText() != QLatin1String("None") &&
        !JobEditorRules::IntegrationTypeEffectOf(lstIntegrationType->currentText()).autoNamingLocked)
        chkDeleteAfterSave->setChecked(job.DeleteAfterSave());
}

// Collects the destinations back into the job, bound controls first and then the values that need
// a default or go to another place. It also writes to the user's settings: the last ZDX type and,
// in batch mode, the application name.
void Job_Form::saveDestinations(JobSettings_Class& job)
{
    for (int frame = 7; frame <= 12; ++frame)
        for (const JobControlBinding& b : m_bindings)
            if (b.control && FraJobSettings[frame]->isAncestorOf(b.control)) b.save(job);
    job.setIntegrationTypeFull(lstIntegrationType->currentText());
    const QString objectType = txtDocuShareObjectType->text().trimmed();
    // An empty object type is stored as "Document", so the job always holds one.
    job.setDocuShareObjectType(objectType.isEmpty() ? QStringLiteral("Document") : objectType);
    saveDocuShareCustomRows(job);
    // The application name is the user's in batch mode, else the job's.
    const QString appName = txtProfileAPPNAME->text().trimmed().toUpper();
    if (VelmoraSettings_Class* root = SettingsIfLoaded(); root && root->BatchMode)
        root->UserSettings().setProfileAppName(appName);
    else
        job.setProfileAppName(appName);
    // An empty port box is stored as 21, the standard FTP control port.
    job.setFTPPort(txtFTPPort->text().trimmed().isEmpty() ? QStringLiteral("21") : txtFTPPort->text().trimmed());
    job.setZDXName(ZDX_ComboBox->currentText());
    job.setUploadName(Upload_ComboBox->currentText());
    // Types without ZDX show the blank entry, and skipping it keeps the user's last ZDX type from
    // being erased by such a job.
    if (!ZDX_ComboBox->currentText().isEmpty())
        if (UserSettings_Class* user = UserSettingsIfLoaded()) user->setLastZDXName(ZDX_ComboBox->currentText());
    // The text flags follow the output made, now that the type is settled.
    JobEditorRules::SettleTextOutputFlags(job);
}
