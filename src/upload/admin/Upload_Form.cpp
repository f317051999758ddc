// The Upload Admin window: its controls, the binding of the controls to the upload type's
// settings, and the window's load.
#include "upload/admin/Upload_Form.h"

#include "connectors/common/ConnectorFieldLists.h"
#include "connectors/common/UploadGlobals.h"
#include "forms/FormControls_Code.h"
#include "forms/Form_Code_KeyFilters.h"
#include "forms/KeyFilter.h"
#include "foundation/MsgBox.h"
#include "foundation/ScreenPointer.h"
#include "foundation/Trap.h"
#include "settings/RootSettings.h"
#include "settings/Upload_Class.h"
#include "settings/Uploads_Collection.h"
#include "settings/UserSettings_Class.h"
#include "settings/VelmoraSettings_Class.h"
#include "upload/VelmoraArchiver_Code.h"
#include "upload/admin/Upload_FormSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

using namespace UploadFormSupport;

namespace {

// The button is created without a parent and gets one, and with it an owner, when its layout
// belongs to a widget. A button left out of the layouts would have no owner to delete it and would
// open as a window of its own when shown.
QPushButton* uploadButton(const QString& name, const QString& caption)
{
    auto* b = new QPushButton(caption);
    b->setObjectName(name);
    // Push buttons inside a QDialog are auto-default unless told otherwise, so Enter in a text box
    // could press a button such as New. Turning this off leaves Enter without that side effect.
    b->setAutoDefault(false);
    return b;
}

// The object name repeats the name of the member that holds the box, with a row number added by
// indexed() where the boxes come in rows. QObject::findChild can reach the control by it.
QLineEdit* uploadBox(const QString& name)
{
    auto* box = new QLineEdit;
    box->setObjectName(name);
    return box;
}

// A password box: the text is never shown.
QLineEdit* uploadPasswordBox(const QString& name)
{
    QLineEdit* box = uploadBox(name);
    box->setEchoMode(QLineEdit::Password);
    return box;
}

QCheckBox* uploadCheck(const QString& name, const QString& caption)
{
    auto* c = new QCheckBox(caption);
    c->setObjectName(name);
    return c;
}

// Only the mapping names use an editable list, so that a name missing from the connector's list
// can be typed. For such a list currentText() returns the typed text, whether or not it matches an
// entry.
QComboBox* uploadList(const QString& name, bool editable)
{
    auto* l = new QComboBox;
    l->setObjectName(name);
    l->setEditable(editable);
    // Without NoInsert, Enter would append the typed text to the entries. FillIndexValues compares
    // the number of entries with the connector's list to decide on a refill, so entries added by
    // typing would disturb that test.
    if (editable) l->setInsertPolicy(QComboBox::NoInsert);
    return l;
}

QGroupBox* uploadFrame(const QString& name, const QString& caption)
{
    auto* f = new QGroupBox(caption);
    f->setObjectName(name);
    return f;
}

// Builds the name of a numbered control: the selector of row 0 becomes cmbInputFieldList_0 and the
// archive's panel fraEDRMSType_8. The number is the zero-based index that also finds the control
// in its QList.
QString indexed(const QString& name, int i)
{
    return name + u'_' + QString::number(i);
}

} // namespace

// Reads a row's name from the kind of control the family has: a plain box for the archive, an
// editable list for the others. QList::value() gives a null pointer for a row outside the list, so
// such a row yields an empty string instead of an out-of-range access.
QString Upload_Form::MappingFamily::nameText(int32_t row) const
{
    if (nameBoxes) return nameBoxes->value(row) ? nameBoxes->value(row)->text() : QString();
    return names && names->value(row) ? names->value(row)->currentText() : QString();
}

// The order of the calls matters. buildBindings takes the control pointers and the families that
// buildWindow creates, and FormLoad needs both to fill the window. In the UPLOAD start mode
// FormLoad also calls cmdRun_Click, so that call happens before the constructor has returned.
Upload_Form::Upload_Form(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Upload_Form"));
    setWindowTitle(QApplication::applicationName() + QStringLiteral(" - Upload Admin"));
    buildWindow();
    buildBindings();
    connectControls();
    FormLoad();
}

// DialogVisible is shared state that outlives the window. It is cleared only when
// m_setDialogVisible is true for this instance, so destroying a window where it is false leaves
// the flag as it stands.
Upload_Form::~Upload_Form()
{
    if (m_setDialogVisible) UploadState().DialogVisible = false;
}

// ---- Building the window -----------------------------------------------------------------

void Upload_Form::buildWindow()
{
    // With the layout installed on the window first, the layouts and widgets added to it become
    // children of the window, which deletes them with itself. The stretch factors give spare
    // height to the middle row and spare width within it to the destination panels.
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Upload Type:")));
    cmbUploadTypes = uploadList(QStringLiteral("cmbUploadTypes"), false);
    cmbUploadTypes->setToolTip(QStringLiteral("Select an existing Upload type from this list"));
    top->addWidget(cmbUploadTypes, 1);
    New_Button = uploadButton(QStringLiteral("New_Button"), QStringLiteral("New"));
    Copy_Button = uploadButton(QStringLiteral("Copy_Button"), QStringLiteral("Copy"));
    Delete_Button = uploadButton(QStringLiteral("Delete_Button"), QStringLiteral("Delete"));
    top->addWidget(New_Button);
    top->addWidget(Copy_Button);
    top->addWidget(Delete_Button);
    layout->addLayout(top);
    layout->addWidget(buildOptions());
    layout->addWidget(buildInputFile());
    auto* middle = new QHBoxLayout;
    middle->addWidget(buildInputFields());
    middle->addWidget(buildPanels(), 1);
    layout->addLayout(middle, 1);
    layout->addWidget(buildButtons());
}

QWidget* Upload_Form::buildOptions()
{
    MoreOptions_Frame = uploadFrame(QStringLiteral("MoreOptions_Frame"), QString());
    auto* row = new QHBoxLayout(MoreOptions_Frame);
    row->addWidget(new QLabel(QStringLiteral("Destination")));
    cmbEDRMSType = uploadList(QStringLiteral("cmbEDRMSType"), false);
    cmbEDRMSType->setToolTip(QStringLiteral("Choose the Destination System "));
    row->addWidget(cmbEDRMSType);
    ChkReverseFile = uploadCheck(QStringLiteral("ChkReverseFile"), QStringLiteral("Reverse File"));
    chkHaltOnError = uploadCheck(QStringLiteral("chkHaltOnError"), QStringLiteral("Halt on Error"));
    row->addWidget(ChkReverseFile);
    row->addWidget(chkHaltOnError);
    row->addWidget(new QLabel(QStringLiteral("Delay")));
    txtDelayInterval = uploadBox(QStringLiteral("txtDelayInterval"));
    txtDelayInterval->setMaximumWidth(60);
    row->addWidget(txtDelayInterval);
    SecondaryODBCUpload_CheckBox =
        uploadCheck(QStringLiteral("SecondaryODBCUpload_CheckBox"), QStringLiteral("2nd Upload"));
    row->addWidget(SecondaryODBCUpload_CheckBox);
    Switch_button = uploadButton(QStringLiteral("Switch_button"), QStringLiteral("Switch"));
    Switch_button->setEnabled(false);
    row->addWidget(Switch_button);
    SingleLogFile_CheckBox = uploadCheck(QStringLiteral("SingleLogFile_CheckBox"), QStringLiteral("1 Log"));
    KeepUploadFile_CheckBox = uploadCheck(QStringLiteral("KeepUploadFile_CheckBox"), QStringLiteral("Keep"));
    row->addWidget(SingleLogFile_CheckBox);
    row->addWidget(KeepUploadFile_CheckBox);
    return MoreOptions_Frame;
}

QWidget* Upload_Form::buildInputFile()
{
    fraInputFile = uploadFrame(QStringLiteral("fraInputFile"), QStringLiteral("Select Input File"));
    auto* row = new QHBoxLayout(fraInputFile);
    txtInputFile = uploadBox(QStringLiteral("txtInputFile"));
    row->addWidget(txtInputFile, 1);
    cmdInputBrowse = uploadButton(QStringLiteral("cmdInputBrowse"), QStringLiteral("..."));
    CmdViewFile = uploadButton(QStringLiteral("CmdViewFile"), QStringLiteral("View"));
    cmdReverseFile = uploadButton(QStringLiteral("cmdReverseFile"), QStringLiteral("Rev File"));
    row->addWidget(cmdInputBrowse);
    row->addWidget(CmdViewFile);
    row->addWidget(cmdReverseFile);
    row->addWidget(new QLabel(QStringLiteral("FD")));
    FieldDelimiter_TextBox = uploadBox(QStringLiteral("FieldDelimiter_TextBox"));
    // Its caption is short: a message about the box names it in full.
    FieldDelimiter_TextBox->setAccessibleName(QStringLiteral("Field Delimiter"));
    FieldDelimiter_TextBox->setMaximumWidth(40);
    row->addWidget(FieldDelimiter_TextBox);
    return fraInputFile;
}

QWidget* Upload_Form::buildInputFields()
{
    auto* holder = new QWidget;
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    FieldNameSource_Label = new QLabel(QStringLiteral("Show Input Field Name From ZDX Type:"));
    FieldNameSource_Label->setObjectName(QStringLiteral("FieldNameSource_Label"));
    FieldNameSource_ComboBox = uploadList(QStringLiteral("FieldNameSource_ComboBox"), false);
    FieldNameSource_ComboBox->setToolTip(QStringLiteral(
        "Choose an existing ZDX to populate the input field lists (please note that the ZDX list "
        "displays only those ZDX's using default CSV output)"));
    column->addWidget(FieldNameSource_Label);
    column->addWidget(FieldNameSource_ComboBox);
    fraInputFields = uploadFrame(QStringLiteral("fraInputFields"), QStringLiteral("Input Fields"));
    auto* grid = new QGridLayout(fraInputFields);
    for (int i = 0; i < kMappingRows; ++i) {
        // The value box lies over its selector: both share the cell, one shown at a time.
        auto* cell = new QWidget;
        auto* stack = new QStackedLayout(cell);
        // StackAll leaves showing and hiding to the code. In the default StackOne mode the layout
        // itself would hide whichever widget is not current.
        stack->setStackingMode(QStackedLayout::StackAll);
        QComboBox* selector = uploadList(indexed(QStringLiteral("cmbInputFieldList"), i), false);
        selector->setToolTip(
            QStringLiteral("Select the input field number you want to map into this position"));
        QLineEdit* value = uploadBox(indexed(QStringLiteral("txtInputFieldList"), i));
        value->setReadOnly(true);
        // A widget hidden explicitly stays hidden when its parent is shown, so the selector is the
        // one in view until other code shows the box.
        value->setVisible(false);
        stack->addWidget(selector);
        stack->addWidget(value);
        // Both lists are appended in row order, so the list index is the mapping row.
        // buildBindings relies on this when it ties cmbInputFieldList[i] to the setting of row i.
        cmbInputFieldList << selector;
        txtInputFieldList << value;
        cell->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        grid->addWidget(cell, i, 0);
        // The last row gets no clear button, so cmdClearFields is one shorter than the selector
        // lists. Its highest valid index is kMappingRows - 2, which matters to code that walks the
        // lists side by side.
        if (i < kMappingRows - 1) {
            QPushButton* clear =
                uploadButton(indexed(QStringLiteral("cmdClearFields"), i), QStringLiteral("C"));
            clear->setMaximumWidth(24);
            cmdClearFields << clear;
            grid->addWidget(clear, i, 1);
        }
    }
    // The rows occupy grid rows 0 to kMappingRows - 1. The stretch goes to the empty row after
    // them, which takes up spare height and keeps the mapping rows together at the top.
    grid->setRowStretch(kMappingRows, 1);
    // The selectors take the height; the stretch below keeps the source list at the top
    // while they are hidden (ODBC).
    column->addWidget(fraInputFields, 100);
    column->addStretch(1);
    return holder;
}

// Creates the four controls of each mapping row and appends them to the lists that the family
// points to, which are members of the window. It has to run once per family: a second run would
// append a second set, and the list index would no longer be the row. A family with nameBoxes set
// gets plain boxes for its names, otherwise names must be set.
void Upload_Form::addMappingColumns(MappingFamily& family, QGridLayout* grid, int firstRow,
                                    const QString& namePrefix, const QString& typePrefix,
                                    const QString& lengthPrefix, const QString& mandatoryPrefix)
{
    const bool archive = family.nameBoxes != nullptr;
    grid->addWidget(new QLabel(QStringLiteral("Field Name")), firstRow, 0);
    if (!archive) grid->addWidget(new QLabel(QStringLiteral("Field Type")), firstRow, 1);
    grid->addWidget(new QLabel(archive ? QStringLiteral("Length") : QStringLiteral("Len")), firstRow, 2);
    grid->addWidget(new QLabel(archive ? QStringLiteral("Mandatory") : QStringLiteral("Man")), firstRow, 3);
    for (int i = 0; i < kMappingRows; ++i) {
        // The captions stand on firstRow, so row i lies one further down. With firstRow 1, as
        // buildPanels passes it, mapping row 0 is on grid row 2 and mapping row 3 on grid row 5.
        const int r = firstRow + 1 + i;
        if (archive) {
            QLineEdit* name = uploadBox(indexed(namePrefix, i));
            family.nameBoxes->append(name);
            grid->addWidget(name, r, 0);
        } else {
            QComboBox* name = uploadList(indexed(namePrefix, i), true);
            family.names->append(name);
            grid->addWidget(name, r, 0);
        }
        // The type lists start empty for every family, and SetEDTMSDefaults fills them. Until then
        // a search for a stored type finds nothing.
        QComboBox* type = uploadList(indexed(typePrefix, i), false);
        QLineEdit* length = uploadBox(indexed(lengthPrefix, i));
        length->setMaximumWidth(70);
        QCheckBox* mandatory = uploadCheck(indexed(mandatoryPrefix, i), QString());
        family.types->append(type);
        family.lengths->append(length);
        family.mandatory->append(mandatory);
        grid->addWidget(type, r, 1);
        grid->addWidget(length, r, 2);
        grid->addWidget(mandatory, r, 3);
    }
}

namespace {
// Connection controls as labelled rows.
QWidget* connectionRows(const QList<std::pair<QString, QWidget*>>& rows)
{
    auto* holder = new QWidget;
    auto* grid = new QGridLayout(holder);
    grid->setContentsMargins(0, 0, 0, 0);
    int r = 0;
    for (const auto& [label, control] : rows) {
        // Two label and control pairs share a grid row. The pair with r = 3 goes to row 3 / 2 = 1,
        // its label to column (3 % 2) * 2 = 2 and its control to column 3. A pair with an empty
        // label still takes its label column, which keeps the controls aligned.
        grid->addWidget(new QLabel(label), r / 2, (r % 2) * 2);
        grid->addWidget(control, r / 2, (r % 2) * 2 + 1);
        ++r;
    }
    return holder;
}
} // namespace

QWidget* Upload_Form::buildPanels()
{
    auto* holder = new QWidget;
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    // The destination panels lie on top of each other in one area. In StackAll mode the layout
    // does not hide the panels that are not current, so which panel is seen depends on the
    // visibility set on the boxes.
    auto* framesHolder = new QWidget;
    auto* stack = new QStackedLayout(framesHolder);
    stack->setStackingMode(QStackedLayout::StackAll);
    // The list is filled with null pointers first so that each panel can be put at its own frame
    // number by index. Frame numbers up to 9 are assigned below, so kFrameCount must be at least
    // 10.
    for (int i = 0; i < kFrameCount; ++i)
        fraEDRMSType << nullptr;

    // A panel with mapping rows: the connection rows above the four columns.
    const auto mappingPanel = [&](int32_t frame, const QString& caption, QWidget* connection,
                                  MappingFamily family, const QString& namePrefix, const QString& typePrefix,
                                  const QString& lengthPrefix, const QString& mandatoryPrefix) {
        // The family arrives as a copy, but its pointers still lead to the window's own lists, so
        // the controls appended through the copy end up in the window. The grid holds the
        // connection rows on row 0, the captions on row 1 and the mapping rows below.
        QGroupBox* box = uploadFrame(indexed(QStringLiteral("fraEDRMSType"), frame), caption);
        auto* grid = new QGridLayout(box);
        grid->addWidget(connection, 0, 0, 1, 4);
        // The frame number has to be set before the family is copied into m_families, since later
        // changes to this local copy would not reach the stored one.
        family.frame = frame;
        addMappingColumns(family, grid, 1, namePrefix, typePrefix, lengthPrefix, mandatoryPrefix);
        // Names widest, then types; the length box holds a few digits.
        grid->setColumnStretch(0, 3);
        grid->setColumnStretch(1, 2);
        // rowCount() is one past the last row used, so the stretch falls on an empty row below the
        // mapping rows and pushes them to the top.
        grid->setRowStretch(grid->rowCount(), 1);
        // Families are stored in the order the panels are built, and ODBC has none. A position in
        // m_families is therefore not a frame number: Domino is frame 2 but the second family, at
        // index 1. Use the frame member to get from a family to its panel.
        m_families << family;
        fraEDRMSType[frame] = box;
        box->setVisible(false);
        stack->addWidget(box);
    };
    // Collects what a destination's mapping rows need: the lists that hold the controls, the
    // settings keys of the four columns, and the first rows to load and to save. nameBoxes is not
    // set here, since only the archive has it, and it has to be null for the families that use
    // names.
    const auto family = [](const char* destination, const char* word, QList<QComboBox*>* names,
                           QList<QComboBox*>* types, QList<QLineEdit*>* lengths, QList<QCheckBox*>* mandatory,
                           int keyName, int keyType, int keyLength, int keyMandatory, int firstLoaded,
                           int firstSaved) {
        MappingFamily f;
        f.destination = QLatin1String(destination);
        f.familyWord = QLatin1String(word);
        f.names = names;
        f.types = types;
        f.lengths = lengths;
        f.mandatory = mandatory;
        f.keyName = keyName;
        f.keyType = keyType;
        f.keyLength = keyLength;
        f.keyMandatory = keyMandatory;
        f.firstLoadedRow = firstLoaded;
        f.firstSavedRow = firstSaved;
        return f;
    };

    // 0 DocuShare
    txtDocuShareServerURL = uploadBox(QStringLiteral("txtDocuShareServerURL"));
    txtDocuShareUserID = uploadBox(QStringLiteral("txtDocuShareUserID"));
    txtDocuSharePassword = uploadPasswordBox(QStringLiteral("txtDocuSharePassword"));
    txtDocuShareObjectType = uploadBox(QStringLiteral("txtDocuShareObjectType"));
    chkUseDSFileInstead =
        uploadCheck(QStringLiteral("chkUseDSFileInstead"), QStringLiteral("Use DocuShare File Instead"));
    // Loading starts at row 3 and saving at row 2, because row 2 is the fixed Title row that
    // SetEDTMSDefaults fills: it is written to the settings but not read back. Row 1, the folder
    // row, lies below both limits and gets its own binding in buildBindings.
    mappingPanel(0, QStringLiteral("Map to Docushare 2.2/3.X/4.0/5.0"),
                 connectionRows({{QStringLiteral("Server"), txtDocuShareServerURL},
                                 {QStringLiteral("Login"), txtDocuShareUserID},
                                 {QStringLiteral("Pwd"), txtDocuSharePassword},
                                 {QStringLiteral("Object Type"), txtDocuShareObjectType},
                                 {QString(), chkUseDSFileInstead}}),
                 family("DocuShare", "DocuShare", &cmbDSFieldName, &cmbDSFieldType, &txtDSFieldLength,
                        &chkDSFieldMandatory, Upload_Class::Key_DocuShareFieldName,
                        Upload_Class::Key_DocuShareFieldType, Upload_Class::Key_DocuShareFieldLength,
                        Upload_Class::Key_DocuShareFieldMandatory, 3, 2),
                 QStringLiteral("cmbDSFieldName"), QStringLiteral("cmbDSFieldType"),
                 QStringLiteral("txtDSFieldLength"), QStringLiteral("chkDSFieldMandatory"));

    // 1 ODBC: no mapping rows.
    {
        // This panel is built by hand because mappingPanel would add a family for it. It must
        // therefore enter itself in fraEDRMSType, and the loops over m_families pass it by.
        QGroupBox* box =
            uploadFrame(indexed(QStringLiteral("fraEDRMSType"), 1), QStringLiteral("Map to ODBC"));
        auto* col = new QVBoxLayout(box);
        QGroupBox* connection =
            uploadFrame(QStringLiteral("fraODBCConnection"), QStringLiteral("Connection Details"));
        txtODBCDSN = uploadBox(QStringLiteral("txtODBCDSN"));
        txtODBCUserid = uploadBox(QStringLiteral("txtODBCUserid"));
        txtODBCPassword = uploadPasswordBox(QStringLiteral("txtODBCPassword"));
        auto* c = new QVBoxLayout(connection);
        c->addWidget(connectionRows({{QStringLiteral("DSN"), txtODBCDSN},
                                     {QStringLiteral("Userid"), txtODBCUserid},
                                     {QStringLiteral("Password"), txtODBCPassword}}));
        col->addWidget(connection);
        QGroupBox* sql = uploadFrame(QStringLiteral("fraODBCSQL"), QStringLiteral("SQL Statement"));
        auto* s = new QGridLayout(sql);
        txtODBCSQLStatement = new QPlainTextEdit;
        txtODBCSQLStatement->setObjectName(QStringLiteral("txtODBCSQLStatement"));
        s->addWidget(txtODBCSQLStatement, 0, 0, 1, 4);
        s->addWidget(new QLabel(QStringLiteral("Run")), 1, 0);
        Run_Command_TextBox = uploadBox(QStringLiteral("Run_Command_TextBox"));
        s->addWidget(Run_Command_TextBox, 1, 1, 1, 3);
        s->addWidget(new QLabel(QStringLiteral("Insert An Input Field No")), 2, 0);
        cmbZDXFieldNo = uploadList(QStringLiteral("cmbZDXFieldNo"), false);
        s->addWidget(cmbZDXFieldNo, 2, 1);
        cmdInsertField = uploadButton(QStringLiteral("cmdInsertField"), QStringLiteral("+"));
        s->addWidget(cmdInsertField, 2, 2);
        col->addWidget(sql, 1);
        QGroupBox* copyTo = uploadFrame(QStringLiteral("fraODBCCopyTo"), QStringLiteral("Copy To Path"));
        auto* t = new QVBoxLayout(copyTo);
        txtODBCCopyToPath = uploadBox(QStringLiteral("txtODBCCopyToPath"));
        t->addWidget(txtODBCCopyToPath);
        col->addWidget(copyTo);
        fraEDRMSType[1] = box;
        box->setVisible(false);
        stack->addWidget(box);
    }

    // 2 Domino
    txtDominoServer = uploadBox(QStringLiteral("txtDominoServer"));
    txtDominoDatabase = uploadBox(QStringLiteral("txtDominoDatabase"));
    txtDominoFormName = uploadBox(QStringLiteral("txtDominoFormName"));
    chkDominoComputeWithForm = uploadCheck(QStringLiteral("chkDominoComputeWithForm"), QStringLiteral("CWF"));
    // Domino has only one fixed row, row 0, so loading and saving both start at row 1. TRIM,
    // Hummingbird, Objective, WorkSite and Meridio start at row 2.
    mappingPanel(2, QStringLiteral("Map to Domino"),
                 connectionRows({{QStringLiteral("DDS"), txtDominoServer},
                                 {QStringLiteral("DDB"), txtDominoDatabase},
                                 {QStringLiteral("Form"), txtDominoFormName},
                                 {QString(), chkDominoComputeWithForm}}),
                 family("Domino", "Domino", &cmbDominoFieldName, &cmbDominoFieldType, &txtDominoFieldLength,
                        &chkDominoFieldMandatory, Upload_Class::Key_DominoFieldName,
                        Upload_Class::Key_DominoFieldType, Upload_Class::Key_DominoFieldLength,
                        Upload_Class::Key_DominoFieldMandatory, 1, 1),
                 QStringLiteral("cmbDominoFieldName"), QStringLiteral("cmbDominoFieldType"),
                 QStringLiteral("txtDominoFieldLength"), QStringLiteral("chkDominoFieldMandatory"));

    // 3 TRIM Context
    txtTRIMDatabase = uploadBox(QStringLiteral("txtTRIMDatabase"));
    txtTRIMObjectType = uploadBox(QStringLiteral("txtTRIMObjectType"));
    // The first text is the destination under which ConnectorFieldLists is asked for field names
    // and types. It differs here from the family word, and the two must not be swapped, because
    // SetEDTMSDefaults and the row bindings look the lists up by destination.
    mappingPanel(3, QStringLiteral("Map to TRIM Context 5.X/6.X"),
                 connectionRows({{QStringLiteral("TRIM DB Name"), txtTRIMDatabase},
                                 {QStringLiteral("Record Type"), txtTRIMObjectType}}),
                 family("TRIM Context", "TRIM", &cmbTRIMFieldName, &cmbTRIMFieldType, &txtTRIMFieldLength,
                        &chkTRIMFieldMandatory, Upload_Class::Key_TRIMFieldName,
                        Upload_Class::Key_TRIMFieldType, Upload_Class::Key_TRIMFieldLength,
                        Upload_Class::Key_TRIMFieldMandatory, 2, 2),
                 QStringLiteral("cmbTRIMFieldName"), QStringLiteral("cmbTRIMFieldType"),
                 QStringLiteral("txtTRIMFieldLength"), QStringLiteral("chkTRIMFieldMandatory"));

    // 4 Hummingbird DM
    txtPowerDOCSAPP_ID = uploadBox(QStringLiteral("txtPowerDOCSAPP_ID"));
    mappingPanel(4, QStringLiteral("Map to Hummingbird DM 4.0/5.0/6.0"),
                 connectionRows({{QStringLiteral("DOCS Application_ID"), txtPowerDOCSAPP_ID}}),
                 family("HummingbirdDM", "PowerDOCS", &cmbPowerDOCSFieldName, &cmbPowerDOCSFieldType,
                        &txtPowerDOCSFieldLength, &chkPowerDOCSFieldMandatory,
                        Upload_Class::Key_PowerDOCSFieldName, Upload_Class::Key_PowerDOCSFieldType,
                        Upload_Class::Key_PowerDOCSFieldLength, Upload_Class::Key_PowerDOCSFieldMandatory, 2,
                        2),
                 QStringLiteral("cmbPowerDOCSFieldName"), QStringLiteral("cmbPowerDOCSFieldType"),
                 QStringLiteral("txtPowerDOCSFieldLength"), QStringLiteral("chkPowerDOCSFieldMandatory"));

    // 5 Objective 6.3
    txtObjective63Server = uploadBox(QStringLiteral("txtObjective63Server"));
    txtObjective63Userid = uploadBox(QStringLiteral("txtObjective63Userid"));
    txtObjective63Password = uploadPasswordBox(QStringLiteral("txtObjective63Password"));
    txtObjective63Port = uploadBox(QStringLiteral("txtObjective63Port"));
    txtObjective63DocType = uploadBox(QStringLiteral("txtObjective63DocType"));
    // The order of the pairs sets the picture: server and port share the first line, login and
    // password the second, and the document type stands alone on the third. Adding a pair in the
    // middle moves those after it.
    mappingPanel(5, QStringLiteral("Map to Objective 6.3"),
                 connectionRows({{QStringLiteral("Srvr"), txtObjective63Server},
                                 {QStringLiteral("Port"), txtObjective63Port},
                                 {QStringLiteral("Login"), txtObjective63Userid},
                                 {QStringLiteral("Pwd"), txtObjective63Password},
                                 {QStringLiteral("Doc Type"), txtObjective63DocType}}),
                 family("Objective63", "Objective63", &cmbObjective63FieldName, &cmbObjective63FieldType,
                        &txtObjective63FieldLength, &chkObjective63FieldMandatory,
                        Upload_Class::Key_Objective63FieldName, Upload_Class::Key_Objective63FieldType,
                        Upload_Class::Key_Objective63FieldLength, Upload_Class::Key_Objective63FieldMandatory,
                        2, 2),
                 QStringLiteral("cmbObjective63FieldName"), QStringLiteral("cmbObjective63FieldType"),
                 QStringLiteral("txtObjective63FieldLength"), QStringLiteral("chkObjective63FieldMandatory"));

    // 6 WorkSite 8
    txtWorkSite8XServer = uploadBox(QStringLiteral("txtWorkSite8XServer"));
    txtWorkSite8XUserid = uploadBox(QStringLiteral("txtWorkSite8XUserid"));
    txtWorkSite8XPassword = uploadPasswordBox(QStringLiteral("txtWorkSite8XPassword"));
    txtWorkSite8XDatabase = uploadBox(QStringLiteral("txtWorkSite8XDatabase"));
    txtWorkSite8XDocType = uploadBox(QStringLiteral("txtWorkSite8XDocType"));
    mappingPanel(6, QStringLiteral("Map to WorkSite 8.X"),
                 connectionRows({{QStringLiteral("Server"), txtWorkSite8XServer},
                                 {QStringLiteral("Login"), txtWorkSite8XUserid},
                                 {QStringLiteral("Pwd"), txtWorkSite8XPassword},
                                 {QStringLiteral("Database"), txtWorkSite8XDatabase},
                                 {QStringLiteral("Document Class"), txtWorkSite8XDocType}}),
                 family("WorkSite8X", "WorkSite", &cmbWorkSite8XFieldName, &cmbWorkSite8XFieldType,
                        &txtWorkSite8XFieldLength, &chkWorkSite8XFieldMandatory,
                        Upload_Class::Key_WorkSite8XFieldName, Upload_Class::Key_WorkSite8XFieldType,
                        Upload_Class::Key_WorkSite8XFieldLength, Upload_Class::Key_WorkSite8XFieldMandatory,
                        2, 2),
                 QStringLiteral("cmbWorkSite8XFieldName"), QStringLiteral("cmbWorkSite8XFieldType"),
                 QStringLiteral("txtWorkSite8XFieldLength"), QStringLiteral("chkWorkSite8XFieldMandatory"));

    // 7 Objective 7.0
    txtObjective70Server = uploadBox(QStringLiteral("txtObjective70Server"));
    txtObjective70Userid = uploadBox(QStringLiteral("txtObjective70Userid"));
    txtObjective70Password = uploadPasswordBox(QStringLiteral("txtObjective70Password"));
    txtObjective70Port = uploadBox(QStringLiteral("txtObjective70Port"));
    txtObjective70DocType = uploadBox(QStringLiteral("txtObjective70DocType"));
    // Objective 7.0 has its own controls and its own settings keys, apart from those of 6.3.
    // Values entered on one panel do not show up on the other, and a change to one family has to
    // be repeated for the other where both need it.
    mappingPanel(7, QStringLiteral("Map to Objective 7.0"),
                 connectionRows({{QStringLiteral("Srvr"), txtObjective70Server},
                                 {QStringLiteral("Port"), txtObjective70Port},
                                 {QStringLiteral("Login"), txtObjective70Userid},
                                 {QStringLiteral("Pwd"), txtObjective70Password},
                                 {QStringLiteral("Doc Type"), txtObjective70DocType}}),
                 family("Objective70", "Objective70", &cmbObjective70FieldName, &cmbObjective70FieldType,
                        &txtObjective70FieldLength, &chkObjective70FieldMandatory,
                        Upload_Class::Key_Objective70FieldName, Upload_Class::Key_Objective70FieldType,
                        Upload_Class::Key_Objective70FieldLength, Upload_Class::Key_Objective70FieldMandatory,
                        2, 2),
                 QStringLiteral("cmbObjective70FieldName"), QStringLiteral("cmbObjective70FieldType"),
                 QStringLiteral("txtObjective70FieldLength"), QStringLiteral("chkObjective70FieldMandatory"));
    // The name lists are empty until mappingPanel has created the rows, so this loop has to follow
    // that call.
    for (QComboBox* name : cmbObjective70FieldName)
        name->setToolTip(QStringLiteral("Select the Objective field name, or enter the Objective field name "
                                        "with exactly the same spelling and "
                                        "case as in Objective (e.g. Customer Name) or optionally including "
                                        "the catalogue id with the field Name "
                                        "(e.g. cA22||Customer Name)"));

    // 8 Archive
    DiscPath_TextBox = uploadBox(QStringLiteral("DiscPath_TextBox"));
    BrowseDisc_Button = uploadButton(QStringLiteral("BrowseDisc_Button"), QStringLiteral("..."));
    StoreIndexes_CheckBox = uploadCheck(QStringLiteral("StoreIndexes_CheckBox"),
                                        QStringLiteral("Store Original Indexes with Documents"));
    StoreImagesWithOriginalFilenames_CheckBox =
        uploadCheck(QStringLiteral("StoreImagesWithOriginalFilenames_CheckBox"),
                    QStringLiteral("Store Images With Original Filenames"));
    UsePrivateSearchFiles_CheckBox = uploadCheck(QStringLiteral("UsePrivateSearchFiles_CheckBox"),
                                                 QStringLiteral("Use Private Search Files"));
    Archive_Max_Size_Textbox = uploadBox(QStringLiteral("Archive_Max_Size_Textbox"));
    Archive_Max_Size_Textbox->setText(QStringLiteral("0"));
    {
        // The archive has no name lists, hence the null pointer in their place. Loading starts at
        // row 1 and saving at row 0, because row 0 is the fixed document row: its name is written
        // to the settings but not read back.
        MappingFamily archive = family(
            "Velmora Archiver", "VelmArchive", nullptr, &cmbVelmArchiveFieldType,
            &VelmArchiveFieldLength_TextBox, &VelmArchiveFieldMandatory_CheckBox,
            Upload_Class::Key_VelmArchiveFieldName, Upload_Class::Key_VelmArchiveFieldType,
            Upload_Class::Key_VelmArchiveFieldLength, Upload_Class::Key_VelmArchiveFieldMandatory, 1, 0);
        // This has to be set before mappingPanel is called. addMappingColumns chooses between
        // boxes and lists by it, and with both pointers null it would append through a null list.
        archive.nameBoxes = &VelmArchiveField_TextBox;
        // connectionRows takes one widget per label, so the path box and its browse button are
        // wrapped in a holder that counts as one control.
        auto* disc = new QWidget;
        auto* d = new QHBoxLayout(disc);
        d->setContentsMargins(0, 0, 0, 0);
        d->addWidget(DiscPath_TextBox, 1);
        d->addWidget(BrowseDisc_Button);
        mappingPanel(8, QStringLiteral("Map to VelmArchive"),
                     connectionRows({{QStringLiteral("Disc Path"), disc},
                                     {QStringLiteral("Archive Max Size (MB)"), Archive_Max_Size_Textbox},
                                     {QString(), StoreIndexes_CheckBox},
                                     {QString(), StoreImagesWithOriginalFilenames_CheckBox},
                                     {QString(), UsePrivateSearchFiles_CheckBox}}),
                     archive, QStringLiteral("VelmArchiveField_TextBox"),
                     QStringLiteral("cmbVelmArchiveFieldType"),
                     QStringLiteral("VelmArchiveFieldLength_TextBox"),
                     QStringLiteral("VelmArchiveFieldMandatory_CheckBox"));
    }

    // 9 Meridio
    MeridioServer_TextBox = uploadBox(QStringLiteral("MeridioServer_TextBox"));
    MeridioUser_TextBox = uploadBox(QStringLiteral("MeridioUser_TextBox"));
    MeridioPassword_TextBox = uploadPasswordBox(QStringLiteral("MeridioPassword_TextBox"));
    MeridioUploadShare_TextBox = uploadBox(QStringLiteral("MeridioUploadShare_TextBox"));
    MeridioAllowPlainHttp_CheckBox =
        uploadCheck(QStringLiteral("MeridioAllowPlainHttp_CheckBox"), QStringLiteral("Allow plain HTTP"));
    mappingPanel(9, QStringLiteral("Map to Meridio 4.4"),
                 connectionRows({{QStringLiteral("Server"), MeridioServer_TextBox},
                                 {QStringLiteral("User"), MeridioUser_TextBox},
                                 {QStringLiteral("Pwd"), MeridioPassword_TextBox},
                                 {QStringLiteral("Upload Share"), MeridioUploadShare_TextBox},
                                 {QString(), MeridioAllowPlainHttp_CheckBox}}),
                 family("Meridio44", "Meridio", &MeridioFieldName_ComboBox, &MeridioFieldType_ComboBox,
                        &MeridioFieldLength_TextBox, &MeridioMandatoryField_CheckBox,
                        Upload_Class::Key_MeridioFieldName, Upload_Class::Key_MeridioFieldType,
                        Upload_Class::Key_MeridioFieldLength, Upload_Class::Key_MeridioFieldMandatory, 2, 2),
                 QStringLiteral("MeridioFieldName_ComboBox"), QStringLiteral("MeridioFieldType_ComboBox"),
                 QStringLiteral("MeridioFieldLength_TextBox"),
                 QStringLiteral("MeridioMandatoryField_CheckBox"));

    column->addWidget(framesHolder, 1);
    // These two buttons lie below the stacked panels, not inside one, so hiding a panel does not
    // hide them.
    auto* buttons = new QHBoxLayout;
    cmdShow = uploadButton(QStringLiteral("cmdShow"), QStringLiteral("Show"));
    cmdClear = uploadButton(QStringLiteral("cmdClear"), QStringLiteral("Clear"));
    buttons->addWidget(cmdShow);
    buttons->addWidget(cmdClear);
    buttons->addStretch(1);
    column->addLayout(buttons);
    return holder;
}

QWidget* Upload_Form::buildButtons()
{
    auto* holder = new QWidget;
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(QStringLiteral("Job Status:")));
    txtStatus = uploadBox(QStringLiteral("txtStatus"));
    txtStatus->setReadOnly(true);
    row->addWidget(txtStatus, 1);
    // The ampersand makes the next letter the button's Alt shortcut. The captions in this row use
    // R, S, V, E, O, A and C. A new caption needs a letter of its own, since Qt treats a shared
    // one as ambiguous and only moves the focus between the buttons.
    cmdRun = uploadButton(QStringLiteral("cmdRun"), QStringLiteral("&Run"));
    cmdStop = uploadButton(QStringLiteral("cmdStop"), QStringLiteral("&Stop"));
    cmdViewLog = uploadButton(QStringLiteral("cmdViewLog"), QStringLiteral("&View Log"));
    cmdExplorer = uploadButton(QStringLiteral("cmdExplorer"), QStringLiteral("&Explorer"));
    cmdOK = uploadButton(QStringLiteral("cmdOK"), QStringLiteral("&OK"));
    cmdApply = uploadButton(QStringLiteral("cmdApply"), QStringLiteral("&Apply"));
    cmdCancel = uploadButton(QStringLiteral("cmdCancel"), QStringLiteral("&Cancel"));
    for (QPushButton* b : {cmdRun, cmdStop, cmdViewLog, cmdExplorer, cmdOK, cmdApply, cmdCancel})
        row->addWidget(b);
    return holder;
}

// ---- Binding the controls to the upload type -------------------------------------------

void Upload_Form::buildBindings()
{
    using namespace SettingsBinding;
    using U = Upload_Class;
    // A binding joins a control to its setting. For Custom the first function brings the setting
    // into the control and the second writes the control back. The control pointers are read while
    // the lists are built, so buildWindow must have run.
    m_optionBindings = {
        Check(ChkReverseFile, U::Key_ReverseFile),
        Check(chkHaltOnError, U::Key_HaltOnError),
        Number(txtDelayInterval, U::Key_DelayInterval, QStringLiteral("0")),
        Text(FieldDelimiter_TextBox, U::Key_FieldDelimiter, TextRule::AsTyped, QStringLiteral(",")),
        // The input file: one that no longer exists is forgotten.
        Custom(
            txtInputFile,
            [this](SettingsObject& o) {
                QString file = o.value(U::Key_InputTextFile).toString();
                if (!file.isEmpty() && !QFileInfo::exists(file)) file.clear();
                txtInputFile->setText(file);
                // A load of this binding also writes: the checked path goes to the box, back into
                // the settings object and into the shared upload state, so the three agree. If the
                // file is gone, all of them become empty. The store function only writes the text
                // of the box, without looking for the file.
                o.setValue(U::Key_InputTextFile, file);
                UploadState().UploadInputFile = file;
            },
            [this](SettingsObject& o) { o.setValue(U::Key_InputTextFile, txtInputFile->text()); }),
    };
    // Each selector stores its list position as the row's input field.
    for (int i = 0; i < kMappingRows; ++i) {
        QComboBox* selector = cmbInputFieldList[i];
        m_selectorBindings << Custom(
            selector,
            [this, selector, i](SettingsObject& o) {
                const int32_t position = o.value(U::Key_InputFieldNumber, i).toInt();
                // The list has to be long enough before the position is selected. On a list of 10
                // entries, selecting position 12 would leave the selector with no current entry,
                // and the next store would then write 0 in place of 12. A negative stored position
                // is shown as the first entry.
                ExtendInputFieldLists(position);
                selector->setCurrentIndex(std::max(position, 0));
            },
            [selector, i](SettingsObject& o) {
                // A selector without a current entry reports -1, which is stored as 0, so no
                // negative position gets into the settings from here.
                o.setValue(U::Key_InputFieldNumber, std::max(selector->currentIndex(), 0), i);
            });
    }

    // Every panel's connection controls.
    const auto plain = [](QLineEdit* box, int key) { return Text(box, key); };
    const auto trimmed = [](QLineEdit* box, int key) { return Text(box, key, TextRule::Trimmed); };
    // The list is assigned here and the mapping rows are appended to it further down, so this has
    // to come first. The controls of all the destinations are bound together, so running the whole
    // list also covers panels that are not in view.
    m_panelBindings = {
        plain(txtDocuShareServerURL, U::Key_DocuShareServerURL),
        plain(txtDocuShareUserID, U::Key_DocuShareUserid),
        plain(txtDocuSharePassword, U::Key_DocuSharePassword),
        Text(txtDocuShareObjectType, U::Key_DocuShareObjectType, TextRule::Trimmed,
             QStringLiteral("Document")),
        plain(txtODBCDSN, U::Key_ODBCDSN),
        plain(txtODBCUserid, U::Key_ODBCUserid),
        plain(txtODBCPassword, U::Key_ODBCPassword),
        plain(txtODBCCopyToPath, U::Key_ODBCCopyToPath),
        // Line breaks of the statement are stored as the four characters "\013".
        Custom(
            txtODBCSQLStatement,
            [this](SettingsObject& o) {
                // The conversion here and the one in the store function must undo each other. If
                // only one were changed, a statement of several lines would come back altered
                // after being saved and loaded.
                txtODBCSQLStatement->setPlainText(
                    StoredToStatement(o.value(U::Key_ODBCSQLStatement).toString()));
            },
            [this](SettingsObject& o) {
                o.setValue(U::Key_ODBCSQLStatement, StatementToStored(txtODBCSQLStatement->toPlainText()));
            }),
        trimmed(Run_Command_TextBox, U::Key_ODBCRunCommand),
        plain(txtDominoServer, U::Key_DominoServer),
        Check(chkDominoComputeWithForm, U::Key_DominoComputeWithForm),
        plain(txtDominoDatabase, U::Key_DominoDataBase),
        plain(txtDominoFormName, U::Key_DominoFormName),
        plain(txtTRIMDatabase, U::Key_TRIMDatabaseName),
        plain(txtTRIMObjectType, U::Key_TRIMObjectType),
        plain(txtPowerDOCSAPP_ID, U::Key_PowerDOCSAPPID),
        plain(txtObjective63Server, U::Key_Objective63Server),
        plain(txtObjective63Userid, U::Key_Objective63Userid),
        plain(txtObjective63Password, U::Key_Objective63Password),
        plain(txtObjective63Port, U::Key_Objective63Port),
        plain(txtObjective63DocType, U::Key_Objective63DocType),
        plain(txtWorkSite8XServer, U::Key_WorkSite8XServer),
        plain(txtWorkSite8XUserid, U::Key_WorkSite8XUserid),
        plain(txtWorkSite8XPassword, U::Key_WorkSite8XPassword),
        plain(txtWorkSite8XDatabase, U::Key_WorkSite8XDatabase),
        plain(txtWorkSite8XDocType, U::Key_WorkSite8XDocType),
        plain(txtObjective70Server, U::Key_Objective70Server),
        plain(txtObjective70Userid, U::Key_Objective70Userid),
        plain(txtObjective70Password, U::Key_Objective70Password),
        plain(txtObjective70Port, U::Key_Objective70Port),
        plain(txtObjective70DocType, U::Key_Objective70DocType),
        plain(MeridioServer_TextBox, U::Key_MeridioServer),
        plain(MeridioUser_TextBox, U::Key_MeridioUser),
        plain(MeridioPassword_TextBox, U::Key_MeridioPassword),
        plain(MeridioUploadShare_TextBox, U::Key_MeridioUploadShare),
        Check(MeridioAllowPlainHttp_CheckBox, U::Key_MeridioAllowPlainHttp),
        trimmed(DiscPath_TextBox, U::Key_VelmArchiveDiscPath),
        Check(StoreIndexes_CheckBox, U::Key_VelmArchiveStoreIndexes),
        Check(StoreImagesWithOriginalFilenames_CheckBox, U::Key_VelmArchiveStoreImagesWithOriginalFilenames),
        Check(UsePrivateSearchFiles_CheckBox, U::Key_VelmArchiveUsePrivateSearchFiles),
        Number(Archive_Max_Size_Textbox, U::Key_VelmArchiveVolumeSizeInMB, QStringLiteral("0")),
    };

    // The mapping rows of every family: a load fills the rows from firstLoadedRow (and
    // DocuShare's folder row name), Apply writes the rows from firstSavedRow (and the name
    // of DocuShare's row 1 and of the archive's row 0).
    for (const MappingFamily& f : m_families) {
        const bool docuShare = f.destination == QLatin1String("DocuShare");
        if (docuShare) {
            QComboBox* name = f.names->at(1);
            // The folder row has a name but no type, length or mandatory flag of its own to load
            // or save, so only the name is bound. The loop below starts at row 2 for DocuShare, so
            // this row is not bound twice.
            m_panelBindings << Custom(
                name, [name, f](SettingsObject& o) { name->setEditText(o.value(f.keyName, 1).toString()); },
                [name, f](SettingsObject& o) { o.setValue(f.keyName, name->currentText().trimmed(), 1); });
        }
        // Starting at the smaller limit covers rows that are only loaded or only saved. DocuShare
        // starts at min(3, 2) = 2 and the archive at min(1, 0) = 0, and in both cases that first
        // row is saved but not loaded. For TRIM both limits are 2, so rows 0 and 1 get no binding
        // here.
        for (int row = std::min(f.firstLoadedRow, f.firstSavedRow); row < kMappingRows; ++row) {
            const bool loads = row >= f.firstLoadedRow;
            const bool saves = row >= f.firstSavedRow;
            QWidget* control = f.nameBoxes ? static_cast<QWidget*>(f.nameBoxes->at(row))
                                           : static_cast<QWidget*>(f.names->at(row));
            // Both functions hold a copy of the family, not a reference into m_families, so they
            // do not depend on that list. The pointers in the copy still lead to the window's
            // lists, which means the bindings must not be used after the window is gone.
            m_panelBindings << Custom(
                control,
                [this, f, row, loads](SettingsObject& o) {
                    // A row that is saved but not loaded keeps the fixed texts set by
                    // SetEDTMSDefaults. Loading it would replace them with whatever the settings
                    // hold.
                    if (!loads) return;
                    const QString name = o.value(f.keyName, row).toString();
                    if (f.nameBoxes) {
                        f.nameBoxes->at(row)->setText(name);
                        // findText gives -1 for a type that is not in the list, and the first type
                        // is then selected. Since a store writes the selected text, such a stored
                        // type is replaced by the first one at the next store.
                        const int t = f.types->at(row)->findText(o.value(f.keyType, row).toString());
                        f.types->at(row)->setCurrentIndex(std::max(t, 0));
                        f.lengths->at(row)->setText(o.value(f.keyLength, row).toString());
                        f.mandatory->at(row)->setChecked(o.value(f.keyMandatory, row).toBool());
                        return;
                    }
                    FillIndexValues(f.names->at(row), ConnectorFieldLists::FieldNames(f.destination), name,
                                    f.types->at(row), o.value(f.keyType, row).toString(), f.lengths->at(row),
                                    o.value(f.keyLength, row).toString(), f.mandatory->at(row),
                                    o.value(f.keyMandatory, row).toBool());
                },
                [f, row, saves](SettingsObject& o) {
                    if (!saves) return;
                    o.setValue(f.keyName, f.nameText(row).trimmed(), row);
                    if (row == 0) return; // the archive's document row: its name alone
                    // The type is stored as its text and not as a list position, so the stored
                    // value keeps its meaning when the order of the type list changes.
                    o.setValue(f.keyType, f.types->at(row)->currentText(), row);
                    o.setValue(f.keyLength, f.lengths->at(row)->text().trimmed(), row);
                    o.setValue(f.keyMandatory, f.mandatory->at(row)->isChecked(), row);
                });
        }
    }
}

// Fills one mapping row from its stored values. It brings the name list up to date, finds or adds
// the stored name, and then sets the type, length and mandatory flag. A stored name the connector
// does not list is kept, while an unknown type falls back to the first one.
void Upload_Form::FillIndexValues(QComboBox* names, const QStringList& list, const QString& name,
                                  QComboBox* types, const QString& type, QLineEdit* length,
                                  const QString& lengthValue, QCheckBox* mandatory, bool mandatoryValue)
{
    TrapAndGoOn(kUploadFormModule, QStringLiteral("FillIndexValues"), [&] {
        // Only the counts are compared, which avoids a refill of every row on each load. A stored
        // name added below makes the count one too high: with 12 listed names the box then has 13,
        // so the next fill clears it and the added name does not linger.
        if (names->count() != list.size()) {
            names->clear();
            names->addItems(list);
        }
        // The search ignores case and stops at the first match. The list's own spelling is shown
        // afterwards, so a stored "customer name" appears as "Customer Name" if that is how it is
        // listed.
        int index = -1;
        for (int i = 0; i < names->count(); ++i)
            if (names->itemText(i).compare(name, Qt::CaseInsensitive) == 0) {
                index = i;
                break;
            }
        // A name that is not listed is added, so the row shows it and a later store writes it
        // again. A blank name is not added, and the index stays at -1 unless the list itself has a
        // matching entry.
        if (index < 0 && !name.trimmed().isEmpty()) {
            names->addItem(name);
            index = names->count() - 1;
        }
        // Without a match the first entry is selected, or none if the list is empty. That
        // selection is not the row's name, because the edit text is cleared in the next step.
        if (index >= 0)
            names->setCurrentIndex(index);
        else
            names->setCurrentIndex(names->count() > 0 ? 0 : -1);
        // Selecting an entry also puts its text into the edit field, so this must come after the
        // selection. For a row without a name the current index may be 0 while the text is empty.
        // nameText reads the text, so the row is stored as empty and not under the first listed
        // name.
        names->setEditText(index >= 0 ? names->itemText(index) : QString());
        // Both an empty and an unknown type lead to the first entry, and on an empty type list
        // nothing is selected.
        const int t = type.isEmpty() ? 0 : types->findText(type);
        types->setCurrentIndex(t >= 0 ? t : 0);
        length->setText(lengthValue);
        mandatory->setChecked(mandatoryValue);
    });
}

// The type lists and the fixed rows; the ODBC field-number list.
void Upload_Form::SetEDTMSDefaults()
{
    // Puts the mapping rows into their starting state before an upload type is loaded. The type
    // lists are cleared and refilled, which drops their selection, so a call after a load would
    // lose the types that the load had selected.
    TrapAndGoOn(kUploadFormModule, QStringLiteral("SetEDTMSDefaults"), [&] {
        for (const MappingFamily& f : m_families) {
            const bool docuShare = f.destination == QLatin1String("DocuShare");
            const bool archive = f.nameBoxes != nullptr;
            // The comparison and the archive test are joined before the choice is made: Domino and
            // the archive get types from row 1 on, the others from row 2. Rows above that keep an
            // empty type list.
            const int firstTyped = f.destination == QLatin1String("Domino") || archive ? 1 : 2;
            const QStringList types = archive ? VelmoraArchiver_Code::ArchiveFieldTypes()
                                              : ConnectorFieldLists::FieldTypes(f.destination);
            for (int row = 0; row < kMappingRows; ++row) {
                QComboBox* type = f.types->at(row);
                type->clear();
                if (row >= firstTyped) type->addItems(types);
                // The rows that a load does not fill are locked. For Domino that is row 0, for
                // TRIM rows 0 and 1, for DocuShare rows 0 to 2. A family whose firstLoadedRow
                // changes therefore gets a different set of locked rows as well.
                const bool fixed = row < (docuShare ? 3 : f.firstLoadedRow);
                type->setEnabled(!fixed);
                f.lengths->at(row)->setEnabled(!fixed);
                f.mandatory->at(row)->setEnabled(!fixed);
                // DocuShare's folder row is the exception: its name stays open for editing while
                // its type, length and mandatory flag are locked, which matches its name-only
                // binding. The archive has no name lists, so its name boxes are left alone here.
                if (f.names) f.names->at(row)->setEnabled(!fixed || (docuShare && row == 1));
            }
            // The steps below use the name lists, and for the archive that pointer is null. Its
            // fixed row is set by SetArchiveDocumentRow.
            if (archive) continue;
            // The text is put straight into the edit field, so it need not be an entry of the
            // list. Row 0 of these families is neither loaded nor saved by a binding, so the name
            // serves the display and code that reads the control.
            f.names->at(0)->setEditText(QStringLiteral("File_Path"));
            const QString title = FixedTitleRowName(f.destination);
            if (!title.isEmpty()) f.names->at(1)->setEditText(title);
        }
        // DocuShare's title row.
        cmbDSFieldName[2]->setEditText(QStringLiteral("Title"));
        cmbDSFieldType[2]->addItems(ConnectorFieldLists::FieldTypes(QStringLiteral("DocuShare")));
        // This row is saved but not loaded, so what is selected and entered here is what a store
        // writes. If the list had no String entry, findText would give -1 and the type would be
        // left unselected.
        cmbDSFieldType[2]->setCurrentIndex(cmbDSFieldType[2]->findText(QStringLiteral("String")));
        txtDSFieldLength[2]->setText(QStringLiteral("80"));
        chkDSFieldMandatory[2]->setChecked(true);
        SetArchiveDocumentRow();
        cmbZDXFieldNo->clear();
        for (int i = 1; i <= 35; ++i)
            cmbZDXFieldNo->addItem(QString::number(i));
        // Adding the first entry to an empty list selects it, so the selection is removed again.
        // The list then shows no field number until the user picks one.
        cmbZDXFieldNo->setCurrentIndex(-1);
    });
}

// Row 0 of the archive is the same for every upload type, so its controls are filled and then
// locked. The store function writes only the name of this row, which leaves the length and the
// mandatory flag as display. Its type list stays empty.
void Upload_Form::SetArchiveDocumentRow()
{
    VelmArchiveField_TextBox[0]->setText(QStringLiteral("File Path"));
    VelmArchiveFieldLength_TextBox[0]->setText(QStringLiteral("250"));
    VelmArchiveFieldMandatory_CheckBox[0]->setChecked(true);
    VelmArchiveField_TextBox[0]->setEnabled(false);
    VelmArchiveFieldLength_TextBox[0]->setEnabled(false);
    VelmArchiveFieldMandatory_CheckBox[0]->setEnabled(false);
}

// ---- The window's load --------------------------------------------------------------------

void Upload_Form::FormLoad()
{
    // Fills the fixed lists and defaults first, then the list of upload types, and only then
    // selects an upload type. A start-mode run comes last, when the window holds that type's
    // settings.
    const QString proc = QStringLiteral("Form_Load");
    bool startMode = false;
    {
        // The inner block limits the life of this object. It is destroyed before the pending
        // events are handled and before a run starts, so neither happens within its scope.
        const ScreenPointer::Scope busy;
        TrapAndGoOn(kUploadFormModule, proc,
                    [&] { FormControls_Code::PositionFormFromSettings(*this, kUploadPositionKey, true); });
        m_tokenTarget = txtODBCSQLStatement;
        // This has to come before SelectUploadType. The row bindings look stored types up in the
        // type lists, and with those still empty no type could be selected.
        SetEDTMSDefaults();
        TrapAndGoOn(kUploadFormModule, proc, [&] {
            cmbEDRMSType->clear();
            cmbEDRMSType->addItems(DestinationTexts());
        });
        // name and startMode are declared outside the trapped step and set at its end. If the step
        // stops early, name is still empty and startMode still false, so the window falls back to
        // the default type and no run is started.
        QString name;
        TrapAndGoOn(kUploadFormModule, proc, [&] {
            VelmoraSettings_Class& root = RequireSettings();
            UserSettings_Class& user = root.UserSettings();
            cmbUploadTypes->clear();
            cmbUploadTypes->addItems(user.Uploads().names());
            startMode = root.UploadMode;
            // In the start mode the type to run comes from AutoStartUploadModeJobType, otherwise
            // the window opens on the last upload type used. The flag is read into startMode here
            // because the run is decided after this step has ended.
            name = startMode ? root.AutoStartUploadModeJobType : user.LastUploadName();
        });
        // A name that is empty or only spaces counts as missing. Other names are passed on
        // unchanged, including spaces at either end.
        if (name.trimmed().isEmpty()) name = QStringLiteral("_Default");
        SelectUploadType(name);
    }
    // Events that have piled up during the load are handled here, before the code below can start
    // a run.
    QCoreApplication::processEvents();
    if (startMode) {
        // The UPLOAD start mode runs its upload type at once, once. Nobody watches that run:
        // what a box would tell goes to the debug log, and the run never waits on a click.
        const UnattendedMessagesScope unattended;
        // The run goes through the same handler as the Run button, so it works on what
        // SelectUploadType has put into the window. The unattended scope lasts until the end of
        // this block and thus covers the whole call.
        cmdRun_Click();
        // The flag is cleared after the handler has returned. A window opened later in the same
        // session then finds it false, opens on the last upload type and starts no run of its own.
        TrapAndGoOn(kUploadFormModule, proc, [&] { RequireSettings().UploadMode = false; });
    }
}
