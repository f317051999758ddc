// ZDX_Form: the tabs, and the control-to-property table that Load_ZDX, SaveZDX and
// ZDX_NeedsSaving run over.
#include "zdx/designer/ZDX_Form.h"

#include "foundation/MsgBox.h"
#include "foundation/Trap.h"
#include "platform/imaging/PageView.h"
#include "settings/RootSettings.h"
#include "settings/Uploads_Collection.h"
#include "settings/UserSettings_Class.h"
#include "settings/VelmoraSettings_Class.h"
#include "settings/ZDX_Class.h"
#include "settings/ZDX_Fields_Collection.h"
#include "zdx/designer/ZDXDesignerGlobals.h"
#include "zdx/designer/ZDX_CustomisedOutput_Form.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStackedLayout>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
// Passed to Trap, TrapOr, TrapAndGoOn and Err::raise, so a failure in this part of the form is
// reported under the form's own module name together with the procedure name.
const QString kSettingsModule = QStringLiteral("ZDX_Form");

// Creates a widget and sets its Qt object name in one step. Callers pass nullptr as parent and put
// the widget into a layout, which gives it a parent, and so an owner, once that layout belongs to
// a widget. A control that is created but never laid out would have no owner.
template <typename W> W* named(QWidget* parent, const char* name)
{
    auto* w = new W(parent);
    w->setObjectName(QLatin1String(name));
    return w;
}
// The caption follows Qt's ampersand rule: a single one marks a shortcut letter, and a doubled one
// is shown as one character.
QCheckBox* check(const char* name, const char* caption)
{
    auto* box = named<QCheckBox>(nullptr, name);
    box->setText(QString::fromUtf8(caption));
    return box;
}
// Password mode only masks what is drawn. text() still returns the real characters, so a masked
// box can be bound, saved and compared like a plain one.
QLineEdit* textBox(const char* name, bool password = false)
{
    auto* box = named<QLineEdit>(nullptr, name);
    if (password) box->setEchoMode(QLineEdit::Password);
    return box;
}
QGroupBox* frame(const QString& name, const QString& caption)
{
    auto* box = new QGroupBox(caption);
    box->setObjectName(name);
    return box;
}
// The entry of the list that shows the stored name (letter case ignored), empty when none.
QString listValueFor(const QComboBox& list, const QString& name)
{
    // Entry 0 counts as no choice, so an index of 0 gives the same empty result as -1. With the
    // entries "", "Scan", "Mail", a stored "MAIL" is found at 2 and comes back as "Mail", in the
    // list's own spelling. A stored "Fax" is not found and comes back empty.
    const int index = name.isEmpty() ? -1 : list.findText(name, Qt::MatchFixedString);
    return index <= 0 ? QString() : list.itemText(index);
}
} // namespace

// Builds the type list, the tabs and the button row, and connects the signals last. The order
// matters: EDRMS_ComboBox and UseCustom_Button are created inside buildEdrmsTab and
// buildOutputTab, so connecting them before the tabs exist would use pointers that are not yet
// set. It is meant to run once per form, since Tab_Frame, ServerFrames and m_bindings are appended
// to and not emptied here.
void ZDX_Form::buildWindow()
{
    auto* top = new QVBoxLayout(this);

    ZDX_Frame = frame(QStringLiteral("ZDX_Frame"), QStringLiteral("Select/Modify ZDX Type"));
    auto* listRow = new QHBoxLayout(ZDX_Frame);
    listRow->addWidget(new QLabel(QStringLiteral("Available ZDX Types:")));
    ZDX_ComboBox = named<QComboBox>(nullptr, "ZDX_ComboBox");
    ZDX_ComboBox->setMinimumWidth(220);
    listRow->addWidget(ZDX_ComboBox, 1);
    New_Button = named<QPushButton>(nullptr, "New_Button");
    New_Button->setText(QStringLiteral("New"));
    Copy_Button = named<QPushButton>(nullptr, "Copy_Button");
    Copy_Button->setText(QStringLiteral("Copy"));
    Delete_Button = named<QPushButton>(nullptr, "Delete_Button");
    Delete_Button->setText(QStringLiteral("Delete"));
    for (QPushButton* b : {New_Button, Copy_Button, Delete_Button})
        listRow->addWidget(b);
    top->addWidget(ZDX_Frame);

    ZDX_SSTab = named<QTabWidget>(nullptr, "ZDX_SSTab");
    // The slots are reserved first because the tab builders assign by fixed number and not in tab
    // order. EDRMS is the second tab but fills slot 5, while Output fills slot 3 and Viewer slot
    // 4. Without the placeholders those assignments would run past the end of the list.
    for (int i = 0; i < 6; ++i)
        Tab_Frame << nullptr;
    ZDX_SSTab->addTab(buildTemplateTab(), QStringLiteral(" Template "));
    ZDX_SSTab->addTab(buildEdrmsTab(), QStringLiteral("EDRMS"));
    ZDX_SSTab->addTab(buildFieldsTab(), QStringLiteral("Fields"));
    ZDX_SSTab->addTab(buildGroupsTab(), QStringLiteral("Groups"));
    ZDX_SSTab->addTab(buildOutputTab(), QStringLiteral("Output"));
    ZDX_SSTab->addTab(buildViewerTab(), QStringLiteral("Viewer"));
    top->addWidget(ZDX_SSTab, 1);

    auto* buttons = new QHBoxLayout;
    // The stretch takes the spare width, which keeps the three buttons at the right edge.
    buttons->addStretch(1);
    Save_Button = named<QPushButton>(nullptr, "Save_Button");
    Save_Button->setText(QStringLiteral("&OK"));
    Apply_Button = named<QPushButton>(nullptr, "Apply_Button");
    Apply_Button->setText(QStringLiteral("&Apply"));
    Cancel_Button = named<QPushButton>(nullptr, "Cancel_Button");
    Cancel_Button->setText(QStringLiteral("&Cancel"));
    for (QPushButton* b : {Save_Button, Apply_Button, Cancel_Button}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    top->addLayout(buttons);

    // activated is emitted only when the operator picks an entry, so code that sets the current
    // index of this list does not start a switch to another ZDX.
    connect(ZDX_ComboBox, &QComboBox::activated, this, [this] { ZDX_ComboBox_Click(); });
    // An empty name asks AddZDX for a new ZDX with no model, while Copy passes the name of the
    // current one. Copy does nothing when no ZDX is chosen.
    connect(New_Button, &QPushButton::clicked, this, [this] { AddZDX(QString()); });
    connect(Copy_Button, &QPushButton::clicked, this, [this] {
        if (ZDX_Class* current = zdx()) AddZDX(current->name());
    });
    connect(Delete_Button, &QPushButton::clicked, this, [this] { Delete_Button_Click(); });
    connect(Apply_Button, &QPushButton::clicked, this, [this] {
        DropResult(ApplyChanges(), "Apply has told the operator what was not saved; the window stays open");
    });
    // OK closes the window only when ApplyChanges succeeds. After a failure the window stays open
    // with the operator's values still in it, as it does after Apply.
    connect(Save_Button, &QPushButton::clicked, this, [this] {
        if (ApplyChanges()) accept();
    });
    connect(Cancel_Button, &QPushButton::clicked, this, [this] { Cancel_Button_Click(); });
    // Unlike activated, currentIndexChanged also fires when code changes the index, so the server
    // frame follows a change made by Load_ZDX too. It stays silent when the index is set to the
    // value it already has.
    connect(EDRMS_ComboBox, &QComboBox::currentIndexChanged, this, [this] { EDRMS_ComboBox_Click(); });
    connect(UseCustom_Button, &QPushButton::clicked, this, [this] {
        TrapAndGoOn(kSettingsModule, QStringLiteral("UseCustom_Button_Click"), [&] {
            // The editor lives on the stack, and ShowModal is expected to return only when it is
            // closed. zdx() is asked again afterwards, and the format label is refreshed whether
            // or not the editor was accepted.
            ZDX_CustomisedOutput_Form editor(this);
            ShowModal(editor);
            if (ZDX_Class* z = zdx()) showOutputFormatName(*z);
        });
    });
}

// Creates the controls first, then groups them into server frames through a local table, and
// finally adds them to m_bindings. EDRMS_ComboBox itself gets no binding, because its first entry
// stands for an empty stored value. Load_ZDX, SaveZDX and ZDX_NeedsSaving each handle it by name.
QWidget* ZDX_Form::buildEdrmsTab()
{
    QGroupBox* box = frame(QStringLiteral("Tab_Frame_5"), QStringLiteral("EDRMS Settings"));
    Tab_Frame[5] = box;
    auto* layout = new QVBoxLayout(box);
    auto* row = new QFormLayout;
    EDRMS_ComboBox = named<QComboBox>(nullptr, "EDRMS_ComboBox");
    row->addRow(QStringLiteral("EDRMS Integration:"), EDRMS_ComboBox);
    layout->addLayout(row);

    DocuShareServer_TextBox = textBox("DocuShareServer_TextBox");
    DocuShareLogin_TextBox = textBox("DocuShareLogin_TextBox");
    DocuSharePassword_TextBox = textBox("DocuSharePassword_TextBox", true);
    MeridioServer_TextBox = textBox("MeridioServer_TextBox");
    MeridioUser_TextBox = textBox("MeridioUser_TextBox");
    MeridioPassword_TextBox = textBox("MeridioPassword_TextBox", true);
    MeridioAllowPlainHttp_CheckBox = check("MeridioAllowPlainHttp_CheckBox", "Allow plain HTTP");
    ObjectiveServer_TextBox = textBox("ObjectiveServer_TextBox");
    ObjectivePort_TextBox = textBox("ObjectivePort_TextBox");
    ObjectiveLogin_TextBox = textBox("ObjectiveLogin_TextBox");
    ObjectivePassword_TextBox = textBox("ObjectivePassword_TextBox", true);
    ObjectiveVersion_ComboBox = named<QComboBox>(nullptr, "ObjectiveVersion_ComboBox");
    TRIMDatabase_TextBox = textBox("TRIMDatabase_TextBox");
    WorkSite8XServer_TextBox = textBox("WorkSite8XServer_TextBox");
    WorkSite8XLogin_TextBox = textBox("WorkSite8XLogin_TextBox");
    WorkSite8XPassword_TextBox = textBox("WorkSite8XPassword_TextBox", true);
    WorkSite8XDatabase_TextBox = textBox("WorkSite8XDatabase_TextBox");

    // The five server frames take one place; the EDRMS list shows one of them.
    const struct
    {
        // The order of this table is a contract with EDRMS_ComboBox: the frame at position i is
        // shown for list index i + 1. Inserting or moving a frame means changing the order of the
        // list entries in the same way, or the wrong server settings appear.
        const char* name;
        const char* caption;
        QList<QPair<const char*, QWidget*>> rows;
    } frames[] = {
        {"DocuShare_Frame",
         "DocuShare Server Settings",
         {{"Server URL:", DocuShareServer_TextBox},
          {"Login:", DocuShareLogin_TextBox},
          {"Password:", DocuSharePassword_TextBox}}},
        {"Meridio_Frame",
         "Meridio Server Settings",
         {{"Server:", MeridioServer_TextBox},
          {"User:", MeridioUser_TextBox},
          {"Password:", MeridioPassword_TextBox},
          {"", MeridioAllowPlainHttp_CheckBox}}},
        {"Objective_Frame",
         "Objective Server Settings",
         {{"Server:", ObjectiveServer_TextBox},
          {"Port:", ObjectivePort_TextBox},
          {"Login:", ObjectiveLogin_TextBox},
          {"Password:", ObjectivePassword_TextBox},
          {"Version:", ObjectiveVersion_ComboBox}}},
        {"TRIM_Frame", "TRIM Context Server Settings", {{"Database:", TRIMDatabase_TextBox}}},
        {"WorkSite_Frame",
         "WorkSite Server Settings",
         {{"Server:", WorkSite8XServer_TextBox},
          {"Login:", WorkSite8XLogin_TextBox},
          {"Password:", WorkSite8XPassword_TextBox},
          {"Database:", WorkSite8XDatabase_TextBox}}},
    };
    auto* stackHolder = new QWidget;
    auto* stack = new QStackedLayout(stackHolder);
    // In StackAll mode the layout gives each frame the same area and leaves visibility to
    // setVisible, which EDRMS_ComboBox_Click uses. In the default StackOne mode the layout would
    // tie what is shown to its own current index, which this form does not set.
    stack->setStackingMode(QStackedLayout::StackAll);
    for (const auto& f : frames) {
        QGroupBox* server = frame(QLatin1String(f.name), QLatin1String(f.caption));
        auto* form = new QFormLayout(server);
        // An empty label, as for the plain HTTP box, keeps the control in the field column. The
        // check box carries its own caption.
        for (const auto& [label, control] : f.rows)
            form->addRow(QLatin1String(label), control);
        server->setVisible(false);
        stack->addWidget(server);
        // Keeps the frames in table order, so that EDRMS_ComboBox_Click can reach them by
        // position.
        ServerFrames << server;
    }
    layout->addWidget(stackHolder);
    layout->addStretch(1);

    // Each entry ties a control to a stored key, and the same entry serves loading, saving and the
    // comparison. A new plain control therefore needs one line here and no change in those three
    // methods. The DocuShare entries ask for the Trimmed text rule, while the other text entries
    // use the default one.
    m_bindings += {
        SettingsBinding::Text(DocuShareServer_TextBox, ZDX_Class::Key_DocuShareServerURL,
                              SettingsBinding::TextRule::Trimmed),
        SettingsBinding::Text(DocuShareLogin_TextBox, ZDX_Class::Key_DocuShareUserid,
                              SettingsBinding::TextRule::Trimmed),
        SettingsBinding::Text(DocuSharePassword_TextBox, ZDX_Class::Key_DocuSharePassword,
                              SettingsBinding::TextRule::Trimmed),
        SettingsBinding::Text(MeridioServer_TextBox, ZDX_Class::Key_MeridioServer),
        SettingsBinding::Text(MeridioUser_TextBox, ZDX_Class::Key_MeridioUser),
        SettingsBinding::Text(MeridioPassword_TextBox, ZDX_Class::Key_MeridioPassword),
        SettingsBinding::Check(MeridioAllowPlainHttp_CheckBox, ZDX_Class::Key_MeridioAllowPlainHttp),
        SettingsBinding::Text(ObjectiveServer_TextBox, ZDX_Class::Key_ObjectiveServer),
        SettingsBinding::Text(ObjectivePort_TextBox, ZDX_Class::Key_ObjectivePort),
        SettingsBinding::Text(ObjectiveLogin_TextBox, ZDX_Class::Key_ObjectiveUserid),
        SettingsBinding::Text(ObjectivePassword_TextBox, ZDX_Class::Key_ObjectivePassword),
        SettingsBinding::ListText(ObjectiveVersion_ComboBox, ZDX_Class::Key_ObjectiveVersion),
        SettingsBinding::Text(TRIMDatabase_TextBox, ZDX_Class::Key_TRIMDatabaseName),
        SettingsBinding::Text(WorkSite8XServer_TextBox, ZDX_Class::Key_WorkSite8XServer),
        SettingsBinding::Text(WorkSite8XLogin_TextBox, ZDX_Class::Key_WorkSite8XUserid),
        SettingsBinding::Text(WorkSite8XPassword_TextBox, ZDX_Class::Key_WorkSite8XPassword),
        SettingsBinding::Text(WorkSite8XDatabase_TextBox, ZDX_Class::Key_WorkSite8XDatabase),
    };
    return box;
}

// Lays out four groups in a two by two grid. The check boxes and the delimiter box are bound at
// the end. The upload list and the two reroute lists are left out of the bindings because their
// first entry means none and their stored names are matched without regard to letter case. They
// are handled one by one in Load_ZDX, SaveZDX and ZDX_NeedsSaving.
QWidget* ZDX_Form::buildOutputTab()
{
    QGroupBox* box = frame(QStringLiteral("Tab_Frame_3"), QStringLiteral("Output Settings"));
    Tab_Frame[3] = box;
    auto* grid = new QGridLayout(box);

    QGroupBox* exceptions = frame(QStringLiteral("Exceptions_Frame"), QStringLiteral("Exceptions"));
    auto* ex = new QVBoxLayout(exceptions);
    HideZDXZonesDuringProcessing_CheckBox = check("HideZDXZonesDuringProcessing_CheckBox", "Hide Zones");
    AutoRerouteExceptions_CheckBox =
        check("AutoRerouteExceptions_CheckBox", "Auto reroute data exceptions on first error");
    AutoRerouteExceptionsOnSubmit_CheckBox =
        check("AutoRerouteExceptionsOnSubmit_CheckBox", "Auto reroute data exceptions on submit");
    // This list and the rego one below are read and set through rerouteIndex and rerouteValue,
    // which treat entry 0 as no job type.
    DefaultRerouteDataExceptionJobType_ComboBox =
        named<QComboBox>(nullptr, "DefaultRerouteDataExceptionJobType_ComboBox");
    AutoRouteOnPointFailure_CheckBox =
        check("AutoRouteOnPointFailure_CheckBox", "Auto reroute rego exceptions on first error");
    DefaultRerouteRegoExceptionJobType_ComboBox =
        named<QComboBox>(nullptr, "DefaultRerouteRegoExceptionJobType_ComboBox");
    ex->addWidget(HideZDXZonesDuringProcessing_CheckBox);
    ex->addWidget(AutoRerouteExceptions_CheckBox);
    ex->addWidget(AutoRerouteExceptionsOnSubmit_CheckBox);
    ex->addWidget(new QLabel(QStringLiteral("Jobtype to reroute data exceptions to:")));
    ex->addWidget(DefaultRerouteDataExceptionJobType_ComboBox);
    ex->addWidget(AutoRouteOnPointFailure_CheckBox);
    ex->addWidget(new QLabel(QStringLiteral("Jobtype to reroute rego point exceptions to:")));
    ex->addWidget(DefaultRerouteRegoExceptionJobType_ComboBox);
    ex->addStretch(1);

    QGroupBox* files = frame(QStringLiteral("OutputFile_Frame"), QStringLiteral("Output File Settings"));
    auto* fl = new QVBoxLayout(files);
    DiscardOutputImage_CheckBox = check("DiscardOutputImage_CheckBox", "Discard image file");
    MakeBackupCopyOfIndexFiles_CheckBox =
        check("MakeBackupCopyOfIndexFiles_CheckBox", "Make backup copy of index files");
    UseImportFileNameAsOutputFileName_CheckBox = check("UseImportFileNameAsOutputFileName_CheckBox",
                                                       "Use the import image filename as the index filename");
    PromptForOutputFileName_CheckBox = check("PromptForOutputFileName_CheckBox", "Prompt for index filename");
    ForceZDXOutputFileToTopLevel_Checkbox = check(
        "ForceZDXOutputFileToTopLevel_Checkbox", "Force the index file into the top level output directory ");
    DiscardOutputFile_CheckBox = check("DiscardOutputFile_CheckBox", "Discard index file");
    CombineZDXOutput_CheckBox =
        check("CombineZDXOutput_CheckBox", "Use a single index file for all documents");
    for (QCheckBox* c :
         {DiscardOutputImage_CheckBox, MakeBackupCopyOfIndexFiles_CheckBox,
          UseImportFileNameAsOutputFileName_CheckBox, PromptForOutputFileName_CheckBox,
          ForceZDXOutputFileToTopLevel_Checkbox, DiscardOutputFile_CheckBox, CombineZDXOutput_CheckBox})
        fl->addWidget(c);
    fl->addStretch(1);

    QGroupBox* format =
        frame(QStringLiteral("OutputFormat_Frame"), QStringLiteral("Output Index Format Type"));
    auto* fo = new QHBoxLayout(format);
    // Holds no text until showOutputFormatName fills it, which happens on each load and after the
    // format editor closes.
    Output_Label_0 = named<QLabel>(nullptr, "Output_Label_0");
    UseCustom_Button = named<QPushButton>(nullptr, "UseCustom_Button");
    UseCustom_Button->setText(QStringLiteral("Define Format"));
    UseCustom_Button->setAutoDefault(false);
    fo->addWidget(Output_Label_0, 1);
    fo->addWidget(UseCustom_Button);

    QGroupBox* other = frame(QStringLiteral("OtherSettings_Frame"), QStringLiteral("Other Settings"));
    auto* ot = new QGridLayout(other);
    Upload_Label = new QLabel(QStringLiteral("Upload Type"));
    Upload_ComboBox = named<QComboBox>(nullptr, "Upload_ComboBox");
    DisableZDXEmail_Checkbox = check("DisableZDXEmail_Checkbox", "Disable Email");
    DisableZDXPrint_Checkbox = check("DisableZDXPrint_Checkbox", "Disable Print");
    DisableZDXRoute_Checkbox = check("DisableZDXRoute_Checkbox", "Disable Route");
    DisableZDXDelete_checkbox = check("DisableZDXDelete_checkbox", "Disable Delete");
    RunFieldValidationFirst_Checkbox =
        check("RunFieldValidationFirst_Checkbox", "Run Field Validation First");
    OutputFilenameReplaceConsecutiveDelimiters_Checkbox =
        check("OutputFilenameReplaceConsecutiveDelimiters_Checkbox", "Replace Consecutive Delimiters");
    ReplaceSystemWithFileDateTime_CheckBox = check("ReplaceSystemWithFileDateTime_CheckBox",
                                                   "Replace System Date/Time with File Date/Time Values");
    RetainDeletedImages_CheckBox = check("RetainDeletedImages_CheckBox", "Retain Deleted Images");
    OutputFileNameFieldDelimiter_TextBox = textBox("OutputFileNameFieldDelimiter_TextBox");
    OutputFileNameFieldDelimiter_TextBox->setMaximumWidth(60);
    // The delimiter goes into file names: quotes and slashes are refused.
    OutputFileNameFieldDelimiter_TextBox->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral(R"([^"'\\/]*)")), OutputFileNameFieldDelimiter_TextBox));
    OutputBothTIFFormats_CheckBox =
        check("OutputBothTIFFormats_CheckBox", "Output pages in multipage && single page TIF format.");
    SuppressZDXMessages_CheckBox = check("SuppressZDXMessages_CheckBox", "Suppress ZDX messages");
    ot->addWidget(Upload_Label, 0, 0);
    ot->addWidget(Upload_ComboBox, 0, 1);
    ot->addWidget(DisableZDXEmail_Checkbox, 1, 0);
    ot->addWidget(DisableZDXPrint_Checkbox, 1, 1);
    ot->addWidget(DisableZDXRoute_Checkbox, 2, 0);
    ot->addWidget(DisableZDXDelete_checkbox, 2, 1);
    ot->addWidget(RunFieldValidationFirst_Checkbox, 3, 0);
    ot->addWidget(OutputFilenameReplaceConsecutiveDelimiters_Checkbox, 3, 1);
    ot->addWidget(ReplaceSystemWithFileDateTime_CheckBox, 4, 0, 1, 2);
    ot->addWidget(RetainDeletedImages_CheckBox, 5, 0);
    ot->addWidget(SuppressZDXMessages_CheckBox, 5, 1);
    auto* delimiterRow = new QHBoxLayout;
    delimiterRow->addWidget(new QLabel(QStringLiteral("Output filename field delimiter")));
    delimiterRow->addWidget(OutputFileNameFieldDelimiter_TextBox);
    delimiterRow->addStretch(1);
    ot->addLayout(delimiterRow, 6, 0, 1, 2);
    ot->addWidget(OutputBothTIFFormats_CheckBox, 7, 0, 1, 2);

    grid->addWidget(exceptions, 0, 0);
    grid->addWidget(files, 0, 1);
    grid->addWidget(format, 1, 0);
    grid->addWidget(other, 1, 1);

    // For the boxes joined by connectInterlocks, setting one of them from its stored value emits
    // toggled just as a click does, so a load can also change the partner box.
    m_bindings += {
        SettingsBinding::Check(HideZDXZonesDuringProcessing_CheckBox,
                               ZDX_Class::Key_HideZDXZonesDuringProcessing),
        SettingsBinding::Check(AutoRerouteExceptions_CheckBox, ZDX_Class::Key_AutoRerouteExceptions),
        SettingsBinding::Check(AutoRerouteExceptionsOnSubmit_CheckBox,
                               ZDX_Class::Key_AutoRerouteExceptionsOnSubmit),
        SettingsBinding::Check(AutoRouteOnPointFailure_CheckBox, ZDX_Class::Key_AutoRouteOnPointFailure),
        SettingsBinding::Check(DiscardOutputImage_CheckBox, ZDX_Class::Key_DiscardZDXOutputimage),
        SettingsBinding::Check(MakeBackupCopyOfIndexFiles_CheckBox,
                               ZDX_Class::Key_MakeBackupCopyOfIndexFiles),
        SettingsBinding::Check(UseImportFileNameAsOutputFileName_CheckBox,
                               ZDX_Class::Key_UseImportFileNameAsZDXOutputFileName),
        SettingsBinding::Check(PromptForOutputFileName_CheckBox, ZDX_Class::Key_PromptForZDXOutPutFileName),
        SettingsBinding::Check(ForceZDXOutputFileToTopLevel_Checkbox,
                               ZDX_Class::Key_ForceZDXOutputFileToTopLevel),
        SettingsBinding::Check(DiscardOutputFile_CheckBox, ZDX_Class::Key_DiscardZDXOutputFile),
        SettingsBinding::Check(CombineZDXOutput_CheckBox, ZDX_Class::Key_CombineZDXOutput),
        SettingsBinding::Check(DisableZDXEmail_Checkbox, ZDX_Class::Key_DisableZDXEmail),
        SettingsBinding::Check(DisableZDXPrint_Checkbox, ZDX_Class::Key_DisableZDXPrint),
        SettingsBinding::Check(DisableZDXRoute_Checkbox, ZDX_Class::Key_DisableZDXRoute),
        SettingsBinding::Check(DisableZDXDelete_checkbox, ZDX_Class::Key_DisableZDXDelete),
        SettingsBinding::Check(RunFieldValidationFirst_Checkbox, ZDX_Class::Key_RunFieldValidationFirst),
        SettingsBinding::Check(OutputFilenameReplaceConsecutiveDelimiters_Checkbox,
                               ZDX_Class::Key_OutputFileNameRemoveConsecutiveDelimiters),
        SettingsBinding::Check(ReplaceSystemWithFileDateTime_CheckBox,
                               ZDX_Class::Key_ReplaceSystemDateTimeWithFileDateTimeValues),
        SettingsBinding::Check(RetainDeletedImages_CheckBox, ZDX_Class::Key_RetainDeletedImages),
        SettingsBinding::Text(OutputFileNameFieldDelimiter_TextBox,
                              ZDX_Class::Key_OutputFileNameFieldDelimiter),
        SettingsBinding::Check(OutputBothTIFFormats_CheckBox, ZDX_Class::Key_OutputBothTIFFormats),
        SettingsBinding::Check(SuppressZDXMessages_CheckBox, ZDX_Class::Key_SuppressZDXMessages),
    };
    return box;
}

// Builds the viewer options. DefaultViewerImagePosition_ComboBox is not bound, because the ZDX
// stores the index of the chosen entry and not its text. The order of its entries is therefore
// part of the stored meaning and must not change.
QWidget* ZDX_Form::buildViewerTab()
{
    QGroupBox* box = frame(QStringLiteral("Tab_Frame_4"), QStringLiteral("Viewer Settings"));
    Tab_Frame[4] = box;
    auto* layout = new QVBoxLayout(box);
    ClearReuseFieldsAtBatchStart_CheckBox =
        check("ClearReuseFieldsAtBatchStart_CheckBox", "Clear Reuse Fields At Batch Start");
    DefaultViewerImagePosition_ComboBox = named<QComboBox>(nullptr, "DefaultViewerImagePosition_ComboBox");
    ShowHiddenFieldsFirstDocumentOnly_CheckBox =
        check("ShowHiddenFieldsFirstDocumentOnly_CheckBox", "Show Hidden Fields After Scan Or Import");
    UseLargerFont_CheckBox =
        check("UseLargerFont_CheckBox", "Use a larger font (14) on the edit line (default is 10)");
    layout->addWidget(ClearReuseFieldsAtBatchStart_CheckBox);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Default Viewer Image Position")));
    row->addWidget(DefaultViewerImagePosition_ComboBox);
    row->addStretch(1);
    layout->addLayout(row);
    layout->addWidget(ShowHiddenFieldsFirstDocumentOnly_CheckBox);
    layout->addWidget(UseLargerFont_CheckBox);
    layout->addStretch(1);
    m_bindings += {
        SettingsBinding::Check(ClearReuseFieldsAtBatchStart_CheckBox,
                               ZDX_Class::Key_ClearReuseFieldsAtBatchStart),
        SettingsBinding::Check(ShowHiddenFieldsFirstDocumentOnly_CheckBox,
                               ZDX_Class::Key_ShowHiddenFieldsFirstDocumentOnly),
        SettingsBinding::Check(UseLargerFont_CheckBox, ZDX_Class::Key_UseZDXEditLineLargeFont),
    };
    return box;
}

// Sets up the rules between check boxes of the Output tab, so it must run after buildOutputTab has
// created them. The handlers listen to toggled, which reacts to clicks and to setChecked alike.
void ZDX_Form::connectInterlocks()
{
    // Allows at most one of the two boxes to be ticked, and both may be off. Ticking a clears b,
    // which makes b emit toggled(false). That handler does nothing for false, so the two cannot
    // call each other endlessly.
    const auto exclusive = [this](QCheckBox* a, QCheckBox* b) {
        connect(a, &QCheckBox::toggled, this, [b](bool on) {
            if (on) b->setChecked(false);
        });
        connect(b, &QCheckBox::toggled, this, [a](bool on) {
            if (on) a->setChecked(false);
        });
    };
    exclusive(DiscardOutputFile_CheckBox, DiscardOutputImage_CheckBox);
    exclusive(AutoRerouteExceptions_CheckBox, AutoRerouteExceptionsOnSubmit_CheckBox);
    exclusive(PromptForOutputFileName_CheckBox, UseImportFileNameAsOutputFileName_CheckBox);
    // The two file name choices can be edited only while a single index file is used. Turning that
    // off greys out both boxes and clears the import file name box. The tick of the prompt box is
    // left as it was.
    const auto combine = [this](bool on) {
        PromptForOutputFileName_CheckBox->setEnabled(on);
        UseImportFileNameAsOutputFileName_CheckBox->setEnabled(on);
        if (!on) UseImportFileNameAsOutputFileName_CheckBox->setChecked(false);
    };
    connect(CombineZDXOutput_CheckBox, &QCheckBox::toggled, this, combine);
    // A new check box starts unticked, and toggled fires only on a change. The disabled state for
    // that start has to be set by hand, or both boxes would stay editable until the first click.
    combine(false);
}

// Shows the frame that belongs to the chosen entry and hides the others. Entry 3 gives 3 - 1 = 2,
// the Objective frame. Entry 0 gives -1 and an empty list gives -2, which match no frame, so the
// area stays blank.
void ZDX_Form::EDRMS_ComboBox_Click()
{
    const int index = EDRMS_ComboBox->currentIndex();
    for (int i = 0; i < ServerFrames.size(); ++i)
        ServerFrames[i]->setVisible(i == index - 1);
}

// ---- Load, save and the comparison ------------------------------------------------------

int ZDX_Form::rerouteIndex(QComboBox& list, const QString& jobName)
{
    const int index = jobName.isEmpty() ? -1 : list.findText(jobName, Qt::MatchFixedString);
    return index < 0 ? 0 : index;
}

// The reverse of rerouteIndex. The text of entry 0 is never returned as a job name, whatever it
// shows, and a list without a selection also gives an empty string.
QString ZDX_Form::rerouteValue(const QComboBox& list)
{
    return list.currentIndex() <= 0 ? QString() : list.currentText();
}

// The tests run in order of precedence. No output file wins over both formats and XML wins over
// the custom format, so a ZDX with several of these flags set shows only the first that applies.
void ZDX_Form::showOutputFormatName(ZDX_Class& z)
{
    Output_Label_0->setText(z.NoOutputFile()              ? QStringLiteral("No Index File")
                            : z.OutputZDXAsXML()          ? QStringLiteral("Default XML Format")
                            : z.OutputZDXAsCustomFormat() ? QStringLiteral("Custom CSV Format")
                                                          : QStringLiteral("Default CSV Format"));
}

// Fills the whole window from the current ZDX and returns without touching anything when there is
// none. The work is split into separately trapped steps, so one bad value does not keep the rest
// of the window from being shown. The change flag is cleared at the end, once the controls have
// their values.
void ZDX_Form::Load_ZDX()
{
    const QString proc = QStringLiteral("Load_ZDX");
    ZDX_Class* z = zdx();
    if (!z) return;
    // The ZDX as it was stored, before the window adds a page a template needs.
    ReportUnusableDefinition();
    // Marks the time during which the template controls are set by code and not by the operator.
    // TrapAndGoOn keeps a failure inside the step, so the line that resets the flag is still
    // reached.
    mbLoadingZDX = true;
    // Showing the stored ZDX: a step that failed is logged and the others still shown.
    TrapAndGoOn(kSettingsModule, proc, [&] {
        const QString path = ZDXTemplateFullPath(*z);
        TemplateName_TextBox->setText(path);
        ChooseTemplate_Button->setEnabled(true);
        // Reset has a meaning only when there is a template to remove, so it follows the path and
        // not the page count.
        Reset_Button->setEnabled(!path.isEmpty());
        ImagePath_Label->setText(path.isEmpty() ? QString() : QFileInfo(path).fileName());
        // A ZDX without a template shows no page (not the page of the ZDX shown before).
        if (path.isEmpty()) Template_PageView->clear();
        // A ZDX with a template has at least one page.
        if (!path.isEmpty() && z->TemplatePages().Count() == 0)
            DropResult(z->TemplatePages().AddNew(-1, -1),
                       "the page is in the ZDX either way and is stored by OK, whose save is checked");
        // Comes after the page may have been added above, so the numbers are filled from the final
        // set of pages.
        FillTemplatePageNumbers(false);
        // Stored page numbers start at 1 and list indexes at 0. With four entries, page 3 selects
        // index 2. Page 0 or page 5 lies outside the list, and the selection is then left as
        // FillTemplatePageNumbers made it.
        const int page = z->TemplatePageNumber();
        if (page >= 1 && page <= TemplatePageNumber_ComboBox->count())
            TemplatePageNumber_ComboBox->setCurrentIndex(page - 1);
        showAlignmentFrame();
    });
    // The page list may have selected nothing.
    mbLoadingZDX = false;
    for (QGroupBox* server : ServerFrames)
        server->setEnabled(true);
    // A separate step, so the zone grid and the OMR groups are still refreshed when showing the
    // template has failed.
    TrapAndGoOn(kSettingsModule, proc, [&] {
        ResetZoneGrid();
        RefreshOMRGroups();
    });
    // The callback wraps each step that LoadAll hands over in its own trap. A property that cannot
    // be read costs only its own control.
    SettingsBinding::LoadAll(
        m_bindings, *z, [&](const std::function<void()>& step) { TrapAndGoOn(kSettingsModule, proc, step); });
    TrapAndGoOn(kSettingsModule, proc, [&] {
        UserSettings_Class& user = RequireUserSettings();
        // The list is rebuilt on each load, so upload types added or removed in the user settings
        // since the last one are taken into account. The blank first entry stands for no upload
        // type.
        Upload_ComboBox->clear();
        Upload_ComboBox->addItem(QString());
        Upload_ComboBox->addItems(user.Uploads().names());
        Upload_Label->setVisible(true);
        Upload_ComboBox->setVisible(true);
        const QString upload = z->UploadName();
        // findText gives -1 for a name that is not in the list, and the max below turns this into
        // 0, the blank entry. The cast-off -1 would otherwise leave the list without a selection.
        const int index = upload.isEmpty() ? 0 : Upload_ComboBox->findText(upload, Qt::MatchFixedString);
        Upload_ComboBox->setCurrentIndex(std::max(index, 0));
        showOutputFormatName(*z);
        DefaultRerouteDataExceptionJobType_ComboBox->setCurrentIndex(rerouteIndex(
            *DefaultRerouteDataExceptionJobType_ComboBox, z->DefaultRerouteDataExceptionJobType()));
        DefaultRerouteRegoExceptionJobType_ComboBox->setCurrentIndex(rerouteIndex(
            *DefaultRerouteRegoExceptionJobType_ComboBox, z->DefaultRerouteRegoExceptionJobType()));
        // Only 0 to 6 are accepted as positions. A stored 9 or -1 shows entry 0 instead of being
        // passed on as an index.
        const int position = z->DefaultViewerImagePosition();
        DefaultViewerImagePosition_ComboBox->setCurrentIndex(position >= 0 && position <= 6 ? position : 0);
        // The stored type is trimmed and matched without regard to letter case, so " meridio "
        // finds "Meridio" if the list has it. An unknown type gives -1, which becomes entry 0.
        const int edrms = EDRMS_ComboBox->findText(z->EDRMSIntegrationType().trimmed(), Qt::MatchFixedString);
        EDRMS_ComboBox->setCurrentIndex(std::max(edrms, 0));
        // Called directly because currentIndexChanged is not emitted when the new index equals the
        // old one. Without this, the frames might not match the list after such a load.
        EDRMS_ComboBox_Click();
    });
    // Cleared only after the controls are filled, so a change flagged by filling them does not
    // count as an edit by the operator.
    mbSettingsChanged = false;
    for (QPushButton* b : {New_Button, Copy_Button, Delete_Button})
        b->setEnabled(true);
}

// Takes the window's values into the ZDX in several trapped steps and writes the ZDX only when all
// of them succeeded. Returns false otherwise, with an explanation in reason when the caller passed
// one; reason may be null. After a failed step the values already taken remain in the ZDX object
// in memory, although nothing was written by this call.
bool ZDX_Form::SaveZDX(QString* reason)
{
    const QString proc = QStringLiteral("SaveZDX");
    ZDX_Class* z = zdx();
    if (!z) {
        if (reason) *reason = QStringLiteral("no ZDX is chosen");
        return false;
    }
    // Drops any earlier error, so that the description read after a failure belongs to this save
    // and not to something that went wrong before.
    Err::clear();
    // Every step takes the window's values into the ZDX; one that failed fails the save, and
    // the ZDX is not written with part of the edits.
    bool taken = Trap(kSettingsModule, proc, [&] {
        // An edit still open in a grid cell is ended before the rows are counted and read. The
        // field collection is then brought to the number of rows, so that each row has a field to
        // be applied to.
        EndGridEdit();
        z->Fields().Resize(GridFieldCount());
        // ApplyAllRowData reports refusal by its return value, while Trap reacts to raised errors.
        // Raising here turns the refusal into a failed step with a message for the operator.
        if (!ApplyAllRowData())
            Err::raise(Err::RefusedOperation, kSettingsModule,
                       QStringLiteral("The field rows could not be taken"));
    });
    // The trapped step stands to the left of && taken, so it runs even when the field rows have
    // failed. Swapping the two would skip the step after an earlier failure.
    taken =
        Trap(kSettingsModule, proc,
             [&] {
                 // The box shows a full path, but only the file name is stored. For example,
                 // "forms/a/invoice.tif" is kept as "invoice.tif", and ZDXTemplateFullPath builds
                 // the full path again on load.
                 z->setTemplatePath(QFileInfo(TemplateName_TextBox->text()).fileName());
                 // Turns the list index back into a page number that starts at 1, so index 2 is
                 // stored as page 3. An empty list leaves the stored number untouched.
                 if (TemplatePageNumber_ComboBox->count() > 0)
                     z->setTemplatePageNumber(TemplatePageNumber_ComboBox->currentIndex() + 1);
                 SaveTemplatePage();
                 if (!ReadTemplateResolutions())
                     Err::raise(Err::RefusedOperation, kSettingsModule,
                                QStringLiteral("The resolutions of the template pages could not be read"));
                 // Entry 0 is stored as an empty type and not by its text, which matches how
                 // Load_ZDX falls back to entry 0.
                 z->setEDRMSIntegrationType(
                     EDRMS_ComboBox->currentIndex() <= 0 ? QString() : EDRMS_ComboBox->currentText());
             }) &&
        taken;
    // Here too the trap comes before taken, so the remaining controls are still read after one has
    // failed, and a later success cannot hide an earlier failure.
    SettingsBinding::SaveAll(m_bindings, *z, [&](const std::function<void()>& step) {
        taken = Trap(kSettingsModule, proc, step) && taken;
    });
    taken = Trap(kSettingsModule, proc,
                 [&] {
                     z->setUploadName(Upload_ComboBox->currentText());
                     z->setDefaultRerouteDataExceptionJobType(
                         rerouteValue(*DefaultRerouteDataExceptionJobType_ComboBox));
                     z->setDefaultRerouteRegoExceptionJobType(
                         rerouteValue(*DefaultRerouteRegoExceptionJobType_ComboBox));
                     z->setDefaultViewerImagePosition(DefaultViewerImagePosition_ComboBox->currentIndex());
                 }) &&
            taken;
    // The && skips Save when any step failed. An error raised by Save itself counts as false
    // through TrapOr, so both kinds of failure take the same path below.
    const bool saved = taken && TrapOr(kSettingsModule, proc, false, [&] { return z->Save(); });
    if (!saved) {
        if (reason) {
            // A recorded error text is preferred. Without one, taken tells the two cases apart: if
            // it is true the values were read and the write failed, otherwise a value could not be
            // read from the window.
            const QString why = Err::current().description.trimmed();
            *reason = !why.isEmpty() ? why
                      : taken        ? QStringLiteral("the settings file could not be written")
                                     : QStringLiteral("a value could not be taken from the window");
        }
        return false;
    }
    // Reached only after a successful write. A failed save leaves the flag as it is, so edits that
    // were not stored still count as changes.
    mbSettingsChanged = false;
    return true;
}

// Tells whether the window differs from the stored ZDX, and gives false when no ZDX is chosen.
// This is more than a look: SaveTemplatePage and ApplyAllRowData run here as they do in a save, so
// calling it can put window values into the ZDX object. It does not write the settings file.
bool ZDX_Form::ZDX_NeedsSaving()
{
    ZDX_Class* z = zdx();
    if (!z) return false;
    const QString proc = QStringLiteral("ZDX_NeedsSaving");
    // A step that failed cannot say the window shows what is stored: the operator is asked.
    bool same = Trap(kSettingsModule, proc, [&] { SaveTemplatePage(); });
    // A row added or removed shows up as a different count, and this is tested before the rows are
    // applied. Unlike SaveZDX, this method does not resize the field collection.
    same = same && !mbSettingsChanged && GridFieldCount() == z->Fields().Count();
    // The rows are applied even when a difference is already known, because the call stands before
    // && same. A refusal or an error counts as a difference.
    same = TrapOr(kSettingsModule, proc, false, [&] { return ApplyAllRowData(); }) && same;
    // The flag is read a second time so that a change noted while the rows were being applied is
    // not missed.
    same = same && !mbSettingsChanged;
    // The lambda changes same through a reference, and the && reads same only after Trap has
    // returned. With the operands the other way round, the old value would be tested first and the
    // result of the comparison inside could be lost.
    same = Trap(kSettingsModule, proc,
                [&] {
                    // Every control is compared, the upload type and the two option boxes the index
                    // panel reads at a batch's start among them: an edit to any of them asks.
                    same = same && TemplateName_TextBox->text() == ZDXTemplateFullPath(*z);
                    const QString edrms =
                        EDRMS_ComboBox->currentIndex() <= 0 ? QString() : EDRMS_ComboBox->currentText();
                    // Trims the stored type and ignores letter case, as the load does. A type
                    // stored in another spelling is therefore not taken for an edit.
                    same =
                        same && edrms.compare(z->EDRMSIntegrationType().trimmed(), Qt::CaseInsensitive) == 0;
                    // Uses the same entries as load and save, so a newly bound control is compared
                    // without further code. Once a difference is found, the remaining controls are
                    // no longer asked.
                    for (const SettingsControlBinding& b : m_bindings)
                        same = same && SettingsBinding::ShowsStored(b, *z);
                    // The lists by the value a load of the stored one would show.
                    same = same &&
                           Upload_ComboBox->currentText() == listValueFor(*Upload_ComboBox, z->UploadName());
                    // Both sides are brought to the list's own spelling, with entry 0 as empty. If
                    // the stored job type is "Rescan" and the list no longer has it, the load
                    // shows entry 0, both sides are empty, and the operator is not asked about a
                    // change nobody made.
                    same = same && rerouteValue(*DefaultRerouteDataExceptionJobType_ComboBox) ==
                                       listValueFor(*DefaultRerouteDataExceptionJobType_ComboBox,
                                                    z->DefaultRerouteDataExceptionJobType());
                    same = same && rerouteValue(*DefaultRerouteRegoExceptionJobType_ComboBox) ==
                                       listValueFor(*DefaultRerouteRegoExceptionJobType_ComboBox,
                                                    z->DefaultRerouteRegoExceptionJobType());
                    same = same && DefaultViewerImagePosition_ComboBox->currentIndex() ==
                                       z->DefaultViewerImagePosition();
                }) &&
           same;
    // same stays true only if each step ran without an error and found no difference, so any doubt
    // leads to the question and not to silently lost edits.
    return !same;
}
