// The Routing Admin window's settings tabs (Import, Enhancement, Processing, Logging,
// Faxing): their controls, the one table binding each control to its route property, the
// route's load and save, the rules that tie the controls together and the key filters.
#include "forms/FormControls_Code.h"
#include "forms/Form_Code_KeyFilters.h"
#include "forms/Form_Code_TextBoxes.h"
#include "forms/KeyFilter.h"
#include "foundation/Common_Functions_Files.h"
#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"
#include "foundation/Trap.h"
#include "platform/system/FileSystem.h"
#include "routing/admin/Route_Form.h"
#include "routing/admin/Route_Form_Parts.h"
#include "settings/RootSettings.h"
#include "settings/Route_Class.h"
#include "settings/Routing_Collection.h"
#include "settings/UserSettings_Class.h"
#include "settings/VelmoraSettings_Class.h"
#include "settings/ZDX_Collection.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QVBoxLayout>

#include <algorithm>

using RouteFormParts::button;
using RouteFormParts::indexed;
using RouteFormParts::kModule;
using RouteFormParts::kPositionKey;
using RouteFormParts::label;

namespace {

// Makes a check box that its parent widget owns and deletes. The object name matches the member
// name, so the control can be found by name at run time. An empty tip sets no tool tip, and an
// empty caption gives a bare box, as in the FTP table, where the column headings do the naming.
QCheckBox* routeSettingsCheck(QWidget* parent, const QString& name, const QString& caption,
                              const QString& tip = QString())
{
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    if (!tip.isEmpty()) box->setToolTip(tip);
    return box;
}

// The box comes without a caption: callers make the label and tie it to the box with setBuddy, or
// put a column heading above it. It sets no length limit and no validator, so limits on the input
// come from the key filters, the checks and the bindings set up later.
QLineEdit* routeSettingsBox(QWidget* parent, const QString& name, const QString& tip = QString())
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    if (!tip.isEmpty()) box->setToolTip(tip);
    return box;
}

// Qt makes radio buttons with the same parent exclude each other. The parent passed here therefore
// defines the group: the separator methods share one group box and the route types another, so a
// choice in one does not clear the other. Moving an option to a different parent would break that.
QRadioButton* routeSettingsOption(QWidget* parent, const QString& name, const QString& caption,
                                  const QString& tip = QString())
{
    auto* option = new QRadioButton(caption, parent);
    option->setObjectName(name);
    if (!tip.isEmpty()) option->setToolTip(tip);
    return option;
}

// A number box's width: a few digits.
void routeSettingsNarrow(QLineEdit* box, int digits)
{
    // Two digits are added so the frame and margins do not hide the last one: for 5 digits the
    // width is that of seven zeros in the box's own font. This only caps the width on screen; a
    // longer number can still be typed.
    box->setMaximumWidth(box->fontMetrics().horizontalAdvance(QString(digits + 2, QLatin1Char('0'))));
}

// The three boxes of a POP3 mailbox (server, user name, password) under their captions.
QList<QLineEdit*> routeSettingsMailbox(QGridLayout* grid, int firstRow, QWidget* parent,
                                       const char* arrayName, const QString& which)
{
    // Captions, tips and boxes share one order: server, user name, password. bindRouteControls
    // binds boxes 0, 1 and 2 of the returned list to those three properties, so a new order here
    // would store the password under another key.
    const QStringList captions{QStringLiteral("POP3 Server:"), QStringLiteral("POP3 Username:"),
                               QStringLiteral("POP3 Password:")};
    const QStringList tips{QStringLiteral("The POP3 server of the ") + which,
                           QStringLiteral("The user name of the ") + which,
                           QStringLiteral("The password of the ") + which};
    QList<QLineEdit*> boxes;
    for (int i = 0; i < 3; ++i) {
        auto* caption = new QLabel(captions[i], parent);
        // The object name carries the index, so the three boxes are told apart by array name and
        // position. The box belongs to the parent widget; the returned list only refers to it.
        auto* box = routeSettingsBox(parent, indexed(arrayName, i), tips[i]);
        // Only the third box, the password, hides what is typed. The text itself stays readable to
        // the program through text(), which the binding needs.
        if (i == 2) box->setEchoMode(QLineEdit::Password);
        caption->setBuddy(box);
        grid->addWidget(caption, firstRow + i, 0);
        // Each box spans columns 1 and 2, which lines it up with the check box above, placed by
        // the callers across all three columns. The mailbox takes three rows from firstRow, so
        // with firstRow 1 the next free row is 4.
        grid->addWidget(box, firstRow + i, 1, 1, 2);
        boxes << box;
    }
    return boxes;
}

// The text of the rule editor's rule list (none while the rule tab has no list).
QString routeSettingsRuleListText(const QComboBox* list)
{
    // The list pointer may be null, and the save path calls this without testing it first. A null
    // list and a list with nothing selected both give an empty text, so the receiver cannot tell
    // the two apart.
    return list ? list->currentText() : QString();
}

// The messages of checkCropBorderPixels. The first is for a whole number below zero, which is then
// replaced by 0; the second is for text that is no whole number or is above 32767, which is left
// in the box to be corrected.
const QString kCropBorderBelowZero = QStringLiteral("Crop Border Pixels must be >= 0");
const QString kCropBorderInvalid =
    QStringLiteral("Invalid Crop Border Pixels, please re-enter.  Value must be >= 0");

} // namespace

// ---- Tab 0, Import --------------------------------------------------------------------------

void Route_Form::buildImportTab(QGroupBox* frame)
{
    // Only creates and places the controls. Signals are connected in connectRouteControls and
    // values arrive through the bindings in LoadRoute. Both use the member pointers and lists
    // filled here without null tests, so the tabs must be built before connectRouteControls runs.
    auto* outer = new QVBoxLayout(frame);

    auto* source = new QGridLayout;
    txtSourcePath = routeSettingsBox(
        frame, QStringLiteral("txtSourcePath"),
        QStringLiteral(
            "Default import directory for documents requiring routing via directory, email or FTP"));
    cmdImportDir = button(frame, QStringLiteral("cmdImportDir"), QStringLiteral("..."));
    cmdImportDir->setToolTip(QStringLiteral("Choose the import directory"));
    auto* sourceLabel = new QLabel(QStringLiteral("Import Directory:"), frame);
    sourceLabel->setBuddy(txtSourcePath);
    source->addWidget(sourceLabel, 0, 0);
    source->addWidget(txtSourcePath, 0, 1);
    source->addWidget(cmdImportDir, 0, 2);
    chkProcessSubDirs = routeSettingsCheck(
        frame, QStringLiteral("chkProcessSubDirs"), QStringLiteral("Process Sub Directories"),
        QStringLiteral("Also import the documents of the import directory's sub directories"));
    chkRemoveSubDirs = routeSettingsCheck(frame, QStringLiteral("chkRemoveSubDirs"),
                                          QStringLiteral("Remove Empty Sub Directories"),
                                          QStringLiteral("Delete sub directories once they are empty"));
    source->addWidget(chkProcessSubDirs, 1, 1);
    source->addWidget(chkRemoveSubDirs, 2, 1);
    outer->addLayout(source);

    auto* mailFrame = new QGroupBox(QStringLiteral("Inbound Mailbox"), frame);
    mailFrame->setObjectName(QStringLiteral("fraInboundMailbox"));
    auto* mail = new QGridLayout(mailFrame);
    chkDownloadEmails1 = routeSettingsCheck(
        mailFrame, QStringLiteral("chkDownloadEmails1"),
        QStringLiteral(
            "Emails From POP3 Mailbox Into The Input Directory  (Warnng: Deletes Emails As It Downloads "
            "Them!)"),
        QStringLiteral("Download the attachments of the mailbox's emails into the import directory"));
    mail->addWidget(chkDownloadEmails1, 0, 0, 1, 3);
    // Rows 1 to 3 of the mailbox grid; row 0 holds the check box that switches them. The list is
    // kept as a member because the three boxes are enabled and disabled together.
    txtPOP3Server1 =
        routeSettingsMailbox(mail, 1, mailFrame, "txtPOP3Server1", QStringLiteral("inbound mailbox"));
    outer->addWidget(mailFrame);

    auto* ftpFrame = new QGroupBox(QStringLiteral("FTP Sources"), frame);
    ftpFrame->setObjectName(QStringLiteral("fraFTPSources"));
    auto* ftp = new QGridLayout(ftpFrame);
    chkFTPFiles = routeSettingsCheck(
        ftpFrame, QStringLiteral("chkFTPFiles"), QStringLiteral("Import from FTP Server(s)"),
        QStringLiteral("Fetch the files of the enabled FTP sources into the import directory"));
    ftp->addWidget(chkFTPFiles, 0, 0, 1, 8);
    // The headings stand in the same order as the widgets placed by the inner loop below, and the
    // check box above spans as many columns as there are headings, eight. A new column needs a
    // heading, a widget in that loop, a wider span, a binding and a place in the enable rules.
    const QStringList columns{QStringLiteral("Enabled"),
                              QStringLiteral("FTP Server"),
                              QStringLiteral("Port"),
                              QStringLiteral("User"),
                              QStringLiteral("Password"),
                              QStringLiteral("Folder"),
                              QStringLiteral("Allow plain FTP"),
                              QStringLiteral("CA file")};
    // The headings go into row 1 and are kept in FTP_ColumnLabels so that refreshRouteEnables can
    // grey them together with the table.
    for (int c = 0; c < columns.size(); ++c) {
        QLabel* column = label(ftpFrame, indexed("FTP_ColumnLabels", c), columns[c]);
        FTP_ColumnLabels << column;
        ftp->addWidget(column, 1, c);
    }
    // Four FTP sources, one row each. The index counts from 0 in object names and in the bindings,
    // but the tool tips count from 1: index 0 reads "FTP source 1". bindRouteControls uses the
    // same count of four twice, for the table and for the save order.
    for (int i = 0; i < 4; ++i) {
        const QString source = QStringLiteral("FTP source ") + QString::number(i + 1);
        auto* enabled = routeSettingsCheck(ftpFrame, indexed("ChkFTPImportEnabled", i), QString(),
                                           QStringLiteral("Fetch from ") + source);
        auto* server = routeSettingsBox(ftpFrame, indexed("txtFTPImportServer", i),
                                        QStringLiteral("The server of ") + source);
        auto* port = routeSettingsBox(ftpFrame, indexed("FTP_Port_TextBox", i),
                                      QStringLiteral("The port of ") + source);
        routeSettingsNarrow(port, 5);
        auto* user = routeSettingsBox(ftpFrame, indexed("txtFTPImportLogin", i),
                                      QStringLiteral("The user of ") + source);
        auto* password = routeSettingsBox(ftpFrame, indexed("txtFTPImportPassword", i),
                                          QStringLiteral("The password of ") + source);
        password->setEchoMode(QLineEdit::Password);
        auto* folder = routeSettingsBox(ftpFrame, indexed("FTP_Folder_TextBox", i),
                                        QStringLiteral("The folder fetched on ") + source);
        auto* plain = routeSettingsCheck(
            ftpFrame, indexed("ChkFTPImportAllowPlain", i), QString(),
            QStringLiteral(
                "Fetch without encryption when the server offers no TLS (passwords travel readable)"));
        auto* caFile = routeSettingsBox(
            ftpFrame, indexed("txtFTPImportCAFile", i),
            QStringLiteral(
                "A file of the only certificate authorities trusted for this server; empty: the system's"));
        // The eight lists grow in step, so position i in each of them belongs to source i.
        // refreshRouteEnables and bindRouteControls index them side by side and rely on equal
        // lengths; a source added to one list must be added to all eight.
        ChkFTPImportEnabled << enabled;
        txtFTPImportServer << server;
        FTP_Port_TextBox << port;
        txtFTPImportLogin << user;
        txtFTPImportPassword << password;
        FTP_Folder_TextBox << folder;
        ChkFTPImportAllowPlain << plain;
        txtFTPImportCAFile << caFile;
        int c = 0;
        // The element type is spelled out because check boxes and line edits have no common type
        // the compiler would deduce. Column c runs from 0 to 7 in heading order, and the row is 2
        // + i, so the first source stands in row 2 and the fourth in row 5.
        for (QWidget* w :
             std::initializer_list<QWidget*>{enabled, server, port, user, password, folder, plain, caFile})
            ftp->addWidget(w, 2 + i, c++);
    }
    outer->addWidget(ftpFrame);

    auto* bottom = new QHBoxLayout;
    auto* resolutionLabel = new QLabel(QStringLiteral("PDF Import Resolution"), frame);
    PDFImportResolution_textbox = routeSettingsBox(
        frame, QStringLiteral("PDFImportResolution_textbox"),
        QStringLiteral("Enter the resolution to be used when importing PDF's (e.g. 200, 0 = auto detect)"));
    routeSettingsNarrow(PDFImportResolution_textbox, 5);
    resolutionLabel->setBuddy(PDFImportResolution_textbox);
    FileTypes_Command = button(frame, QStringLiteral("FileTypes_Command"), QStringLiteral("File Types"));
    FileTypes_Command->setToolTip(
        QStringLiteral("The file types imported, deleted, and how unknown files are taken"));
    bottom->addWidget(resolutionLabel);
    bottom->addWidget(PDFImportResolution_textbox);
    bottom->addStretch();
    bottom->addWidget(FileTypes_Command);
    outer->addLayout(bottom);
    outer->addStretch();
}

// ---- Tab 1, Enhancement ---------------------------------------------------------------------

void Route_Form::buildEnhancementTab(QGroupBox* frame)
{
    auto* outer = new QHBoxLayout(frame);

    auto* separators = new QGroupBox(QStringLiteral("Document Separator Methods"), frame);
    separators->setObjectName(QStringLiteral("fraSeparatorMethods"));
    auto* sep = new QGridLayout(separators);
    const QStringList captions{QStringLiteral("Fixed Page Count"), QStringLiteral("Separator Pages"),
                               QStringLiteral("Barcode"), QStringLiteral("None")};
    const QStringList tips{QStringLiteral("Split documents after a fixed number of pages"),
                           QStringLiteral("Split documents at blank separator pages"),
                           QStringLiteral("Split documents at barcode pages"),
                           QStringLiteral("Every file is one document")};
    // The position of an option is its meaning: refreshRouteEnables ties option 0 to the page
    // count, 1 to the percentage and 2 to the barcode button, and the list is bound as a whole to
    // the separator type. Reordering the captions alone would attach them to the wrong method.
    for (int i = 0; i < captions.size(); ++i) {
        QRadioButton* option =
            routeSettingsOption(separators, indexed("Separator_Options", i), captions[i], tips[i]);
        Separator_Options << option;
        sep->addWidget(option, i, 0);
    }
    txtFixedPageCount = routeSettingsBox(
        separators, QStringLiteral("txtFixedPageCount"),
        QStringLiteral("0 defaults to using separator pages, >=1 documents are split based on this value"));
    routeSettingsNarrow(txtFixedPageCount, 4);
    // Each detail control sits in the row of the option it belongs to: the page count in row 0,
    // the percentage in row 1 and the barcode button in row 2. "None" in row 3 has no details.
    sep->addWidget(txtFixedPageCount, 0, 1);

    const QString pctTip = QStringLiteral(
        "Percentage of white pixels that defines a separator page (e.g. 20% white = 80% black)");
    auto* pctRow = new QHBoxLayout;
    lblPct = label(separators, QStringLiteral("lblPct"), QStringLiteral("% White Fill For Separator:"));
    txtPct = routeSettingsBox(separators, QStringLiteral("txtPct"), pctTip);
    routeSettingsNarrow(txtPct, 5);
    lblPct->setBuddy(txtPct);
    spnUpDown = new QSpinBox(separators);
    spnUpDown->setObjectName(QStringLiteral("spnUpDown"));
    spnUpDown->setToolTip(pctTip);
    // Hundredths of a percent, a step of one percent; only the arrows show.
    spnUpDown->setRange(0, 10000);
    spnUpDown->setSingleStep(100);
    spnUpDown->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    {
        // Shrinks the spin box to its arrows. The style is asked how wide the up arrow would be in
        // a box of the preferred size; the rectangle must be set first, because the answer is
        // computed from it. Both frame edges and 2 pixels are added: an arrow 16 wide with a frame
        // of 2 gives 16 + 4 + 2 = 22. Measuring instead of using a fixed number keeps the arrows
        // whole under different styles.
        QStyleOptionSpinBox look;
        look.initFrom(spnUpDown);
        look.rect = QRect(QPoint(0, 0), spnUpDown->sizeHint());
        look.subControls = QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxFrame;
        const int arrows = spnUpDown->style()
                               ->subControlRect(QStyle::CC_SpinBox, &look, QStyle::SC_SpinBoxUp, spnUpDown)
                               .width();
        spnUpDown->setFixedWidth(
            arrows + 2 * spnUpDown->style()->pixelMetric(QStyle::PM_SpinBoxFrameWidth, &look, spnUpDown) + 2);
    }
    // Holds the percentage in hundredths and is the box whose number is saved, while txtPct is the
    // one the user edits. It is hidden and in no layout, and it follows txtPct through the
    // handlers in connectRouteControls.
    txtPctValue = routeSettingsBox(separators, QStringLiteral("txtPctValue"));
    txtPctValue->hide();
    pctRow->addWidget(lblPct);
    pctRow->addWidget(txtPct);
    pctRow->addWidget(spnUpDown);
    pctRow->addStretch();
    sep->addLayout(pctRow, 1, 1);

    Barcode_Settings_Button =
        button(separators, QStringLiteral("Barcode_Settings_Button"), QStringLiteral("Settings"));
    Barcode_Settings_Button->setToolTip(QStringLiteral("The barcode that separates documents"));
    sep->addWidget(Barcode_Settings_Button, 2, 1, Qt::AlignLeft);
    sep->setRowStretch(4, 1);
    outer->addWidget(separators);

    auto* options = new QGroupBox(QStringLiteral("Enhancement Options"), frame);
    options->setObjectName(QStringLiteral("fraEnhancementOptions"));
    auto* opt = new QGridLayout(options);
    chkIEDeskew = routeSettingsCheck(options, QStringLiteral("chkIEDeskew"), QStringLiteral("Deskew"),
                                     QStringLiteral("Straighten skewed pages"));
    chkIEDespeckle1 =
        routeSettingsCheck(options, QStringLiteral("chkIEDespeckle1"), QStringLiteral("Despeckle 1 x 1"),
                           QStringLiteral("Remove single-pixel specks"));
    chkIEDespeckle3 =
        routeSettingsCheck(options, QStringLiteral("chkIEDespeckle3"), QStringLiteral("Despeckle 3 x 3"),
                           QStringLiteral("Remove specks up to 3 x 3 pixels"));
    chkIEDarkenImage =
        routeSettingsCheck(options, QStringLiteral("chkIEDarkenImage"), QStringLiteral("Darken Images"),
                           QStringLiteral("Darken faint pages"));
    chkIERotateImage = routeSettingsCheck(options, QStringLiteral("chkIERotateImage"),
                                          QStringLiteral("Dynamically Rotate 180"),
                                          QStringLiteral("Turn upside-down pages the right way up"));
    chkIERotateAutoBCR = routeSettingsCheck(options, QStringLiteral("chkIERotateAutoBCR"),
                                            QStringLiteral("Dynamically Rotate Using BCR"),
                                            QStringLiteral("Turn pages by the direction of their barcode"));
    chkIECropBorder =
        routeSettingsCheck(options, QStringLiteral("chkIECropBorder"), QStringLiteral("Crop Border"),
                           QStringLiteral("Cut the border off each page"));
    chkIEDiscardFirstPage = routeSettingsCheck(options, QStringLiteral("chkIEDiscardFirstPage"),
                                               QStringLiteral("Discard First Page"),
                                               QStringLiteral("Drop the first page of each document"));
    txtIECropBorderPixels =
        routeSettingsBox(options, QStringLiteral("txtIECropBorderPixels"),
                         QStringLiteral("Use 0 for auto cropping, otherwise > 0 for manual cropping"));
    routeSettingsNarrow(txtIECropBorderPixels, 5);
    int row = 0;
    // The order of this list decides the rows, 0 to 7. Crop Border is the seventh entry and so
    // lands in row 6, which is why its pixel box is placed at row 6 below. Inserting a check box
    // before it means changing that number as well.
    for (QCheckBox* box : {chkIEDeskew, chkIEDespeckle1, chkIEDespeckle3, chkIEDarkenImage, chkIERotateImage,
                           chkIERotateAutoBCR, chkIECropBorder, chkIEDiscardFirstPage})
        opt->addWidget(box, row++, 0);
    opt->addWidget(txtIECropBorderPixels, 6, 1);
    auto* density = new QHBoxLayout;
    txtOutputDensityH = routeSettingsBox(
        options, QStringLiteral("txtOutputDensityH"),
        QStringLiteral("Change the horizontal output resolution, 0 = leave as is, > 0 is new value"));
    txtOutputDensityV = routeSettingsBox(
        options, QStringLiteral("txtOutputDensityV"),
        QStringLiteral("Change the vertical output resolution, 0 = leave as is, > 0 is new value"));
    routeSettingsNarrow(txtOutputDensityH, 5);
    routeSettingsNarrow(txtOutputDensityV, 5);
    density->addWidget(new QLabel(QStringLiteral("HR"), options));
    density->addWidget(txtOutputDensityH);
    density->addWidget(new QLabel(QStringLiteral("VR"), options));
    density->addWidget(txtOutputDensityV);
    density->addStretch();
    // After the loop row is 8, the first row below the check boxes. The densities go there, and
    // the empty row 9 takes the spare height, so the controls stay together at the top.
    opt->addLayout(density, row, 0, 1, 2);
    opt->setRowStretch(row + 1, 1);
    outer->addWidget(options);
}

// ---- Tab 2, Processing ----------------------------------------------------------------------

void Route_Form::buildProcessingTab(QGroupBox* frame)
{
    auto* outer = new QVBoxLayout(frame);
    auto* top = new QHBoxLayout;

    auto* using_ = new QGroupBox(QStringLiteral("Route Using:"), frame);
    using_->setObjectName(QStringLiteral("fraRouteUsing"));
    auto* route = new QGridLayout(using_);
    const QStringList captions{QStringLiteral("BCR"), QStringLiteral("OCR"), QStringLiteral("Folder"),
                               QStringLiteral("ZDX")};
    const QStringList tips{QStringLiteral("Use Barcode Recognition on the document first page"),
                           QStringLiteral("Use Optical Character Recognition on the document first page"),
                           QStringLiteral("Route every document by the folder's UNMATCHED rule"),
                           QStringLiteral("Use ZDX template recognition on the document first page")};
    // The position of an option is the route type: 0 BCR, 1 OCR, 2 Folder, 3 ZDX.
    // refreshRouteEnables tests positions 0 and 3, the binding falls back to 1, and
    // SaveRoutingName compares the stored type with 2, so the order must not change without those
    // places.
    for (int i = 0; i < captions.size(); ++i) {
        QRadioButton* option =
            routeSettingsOption(using_, indexed("RouteType_OptionButton", i), captions[i], tips[i]);
        RouteType_OptionButton << option;
        route->addWidget(option, i, 0);
    }
    BarcodeSettings_Button =
        button(using_, QStringLiteral("BarcodeSettings_Button"), QStringLiteral("BCR Settings"));
    BarcodeSettings_Button->setToolTip(QStringLiteral("The barcode read for routing"));
    route->addWidget(BarcodeSettings_Button, 0, 1);
    // Left empty here. RestoreForm fills it with the user's templates, and that has to happen
    // before a route is loaded, since loading only looks the route's template up in the list.
    ZDX_ComboBox = new QComboBox(using_);
    ZDX_ComboBox->setObjectName(QStringLiteral("ZDX_ComboBox"));
    ZDX_ComboBox->setToolTip(QStringLiteral("The ZDX template that recognises the documents"));
    // Reserves room for 16 characters, so the box has a usable width even while its list is still
    // empty.
    ZDX_ComboBox->setMinimumContentsLength(16);
    route->addWidget(ZDX_ComboBox, 3, 1);
    RouteZDXIndexFile_CheckBox = routeSettingsCheck(
        using_, QStringLiteral("RouteZDXIndexFile_CheckBox"), QStringLiteral("Route Index File"),
        QStringLiteral("If a ZDX index file exists, route it as well as the image file."));
    route->addWidget(RouteZDXIndexFile_CheckBox, 4, 1);
    top->addWidget(using_);

    auto* middle = new QGridLayout;
    auto* pollingLabel = new QLabel(QStringLiteral("Polling Interval:"), frame);
    txtPollingInterval = routeSettingsBox(frame, QStringLiteral("txtPollingInterval"),
                                          QStringLiteral("Enter the polling interval in seconds (1-999)"));
    routeSettingsNarrow(txtPollingInterval, 4);
    pollingLabel->setBuddy(txtPollingInterval);
    middle->addWidget(pollingLabel, 0, 0);
    middle->addWidget(txtPollingInterval, 0, 1);
    middle->addWidget(new QLabel(QStringLiteral("Secs"), frame), 0, 2);
    auto* engineLabel = new QLabel(QStringLiteral("OCR Engine"), frame);
    OCR_Engine_ComboBox = new QComboBox(frame);
    OCR_Engine_ComboBox->setObjectName(QStringLiteral("OCR_Engine_ComboBox"));
    OCR_Engine_ComboBox->setToolTip(QStringLiteral("The OCR engine that reads the documents"));
    // The engine is stored by its position in this list, so new entries belong at the end; an
    // insertion would change what the stored numbers mean. Position 0 is the built-in engine, and
    // refreshRouteEnables allows Silent Mode only for the positions above it.
    OCR_Engine_ComboBox->addItems(
        QStringLiteral("Velmora OCR;OmniPage 12;OmniPage 14;OmniPage 15").split(QLatin1Char(';')));
    engineLabel->setBuddy(OCR_Engine_ComboBox);
    middle->addWidget(engineLabel, 1, 0);
    middle->addWidget(OCR_Engine_ComboBox, 1, 1, 1, 2);
    middle->setRowStretch(2, 1);
    middle->setColumnStretch(3, 1);
    top->addLayout(middle);

    auto* other = new QGroupBox(QStringLiteral("Other Options"), frame);
    other->setObjectName(QStringLiteral("fraOtherOptions"));
    auto* otherLayout = new QVBoxLayout(other);
    UseOP_SilentMode_CheckBox =
        routeSettingsCheck(other, QStringLiteral("UseOP_SilentMode_CheckBox"), QStringLiteral("Silent Mode"),
                           QStringLiteral("Run the OmniPage engine without its windows"));
    chkHaltOnError =
        routeSettingsCheck(other, QStringLiteral("chkHaltOnError"), QStringLiteral("Halt on Error"),
                           QStringLiteral("Stop routing at a document that fails"));
    chkForceTIFOnly =
        routeSettingsCheck(other, QStringLiteral("chkForceTIFOnly"), QStringLiteral("Force TIF Only"),
                           QStringLiteral("Send every document out as TIF"));
    MaintainDate_CheckBox =
        routeSettingsCheck(other, QStringLiteral("MaintainDate_CheckBox"), QStringLiteral("Maintain Date"),
                           QStringLiteral("Apply the imported TIFF's created date to the output TIFF"));
    for (QCheckBox* box : {UseOP_SilentMode_CheckBox, chkHaltOnError, chkForceTIFOnly, MaintainDate_CheckBox})
        otherLayout->addWidget(box);
    otherLayout->addStretch();
    top->addWidget(other);
    outer->addLayout(top);

    auto* history = new QGroupBox(QStringLiteral("Processing History"), frame);
    history->setObjectName(QStringLiteral("fraProcessingHistory"));
    auto* historyLayout = new QVBoxLayout(history);
    // The history panel is built elsewhere and only gets its frame here. The stretch factor on the
    // next line gives the history the height that the settings above it do not need.
    historyLayout->addWidget(buildHistoryPanel(history));
    outer->addWidget(history, 1);
}

// ---- Tab 4, Logging -------------------------------------------------------------------------

void Route_Form::buildLoggingTab(QGroupBox* frame)
{
    auto* logging = new QGridLayout(frame);
    txtAuditPath = routeSettingsBox(frame, QStringLiteral("txtAuditPath"),
                                    QStringLiteral("The directory of the daily audit logs and backups"));
    cmdAuditPath = button(frame, QStringLiteral("cmdAuditPath"), QStringLiteral("..."));
    cmdAuditPath->setToolTip(QStringLiteral("Choose the logging directory"));
    txtErrorPath =
        routeSettingsBox(frame, QStringLiteral("txtErrorPath"),
                         QStringLiteral("The directory of the daily error logs and failed documents"));
    cmdErrorPath = button(frame, QStringLiteral("cmdErrorPath"), QStringLiteral("..."));
    cmdErrorPath->setToolTip(QStringLiteral("Choose the error directory"));
    auto* auditLabel = new QLabel(QStringLiteral("Logging Directory:"), frame);
    auditLabel->setBuddy(txtAuditPath);
    auto* errorLabel = new QLabel(QStringLiteral("Error Directory:"), frame);
    errorLabel->setBuddy(txtErrorPath);
    logging->addWidget(auditLabel, 0, 0);
    logging->addWidget(txtAuditPath, 0, 1);
    logging->addWidget(cmdAuditPath, 0, 2);
    logging->addWidget(errorLabel, 1, 0);
    logging->addWidget(txtErrorPath, 1, 1);
    logging->addWidget(cmdErrorPath, 1, 2);
    chkEnableAuditLog =
        routeSettingsCheck(frame, QStringLiteral("chkEnableAuditLog"), QStringLiteral("Enable Logging"),
                           QStringLiteral("Write each routed document into the day's audit log"));
    chkBackupAuditImages =
        routeSettingsCheck(frame, QStringLiteral("chkBackupAuditImages"),
                           QStringLiteral("Keep Backup Copy Of All Processed Files"),
                           QStringLiteral("Copy each processed file into the logging directory"));
    chkBackupOCROutputText = routeSettingsCheck(
        frame, QStringLiteral("chkBackupOCROutputText"),
        QStringLiteral("Keep Backup Copy Of All OCR Output Text (Recommended For Test Purposes Only)"),
        QStringLiteral("Keep the text OCR read from each document in the logging directory"));
    chkUpdateAuditDatabase = routeSettingsCheck(
        frame, QStringLiteral("chkUpdateAuditDatabase"), QStringLiteral("Update Audit Database"),
        QStringLiteral("Record each routed document in the audit database"));
    chkPrintEachDocument =
        routeSettingsCheck(frame, QStringLiteral("chkPrintEachDocument"),
                           QStringLiteral("Print Each Processed Document To the Windows Default Printer"),
                           QStringLiteral("Print each routed document on the default printer"));
    // Rows 0 and 1 hold the two directories, so the five check boxes take rows 2 to 6. Row 7,
    // where the counter ends, takes the spare height.
    int row = 2;
    for (QCheckBox* box : {chkEnableAuditLog, chkBackupAuditImages, chkBackupOCROutputText,
                           chkUpdateAuditDatabase, chkPrintEachDocument})
        logging->addWidget(box, row++, 1, 1, 2);
    logging->setRowStretch(row, 1);
}

// ---- Tab 5, Faxing --------------------------------------------------------------------------

void Route_Form::buildFaxingTab(QGroupBox* frame)
{
    auto* outer = new QVBoxLayout(frame);
    auto* folder = new QHBoxLayout;
    auto* folderLabel = new QLabel(QStringLiteral("Import Directory:"), frame);
    txtOutboundFaxesPath =
        routeSettingsBox(frame, QStringLiteral("txtOutboundFaxesPath"),
                         QStringLiteral("The directory of the fax requests waiting to be sent"));
    folderLabel->setBuddy(txtOutboundFaxesPath);
    cmdImportDir2 = button(frame, QStringLiteral("cmdImportDir2"), QStringLiteral("..."));
    cmdImportDir2->setToolTip(QStringLiteral("Choose the outbound fax directory"));
    folder->addWidget(folderLabel);
    folder->addWidget(txtOutboundFaxesPath);
    folder->addWidget(cmdImportDir2);
    outer->addLayout(folder);

    auto* mailFrame = new QGroupBox(QStringLiteral("Fax Request Mailbox"), frame);
    mailFrame->setObjectName(QStringLiteral("fraFaxMailbox"));
    auto* mail = new QGridLayout(mailFrame);
    chkDownloadEmails2 = routeSettingsCheck(
        mailFrame, QStringLiteral("chkDownloadEmails2"),
        QStringLiteral(
            "Download Emails From POP3 Mailbox Into The Input Directory  (Warnng: Deletes Emails As It "
            "Downloads Them!)"),
        QStringLiteral("Fetch fax requests from the mailbox into the outbound fax directory"));
    mail->addWidget(chkDownloadEmails2, 0, 0, 1, 3);
    // The same three boxes as for the inbound mailbox, in rows 1 to 3, but with their own array
    // name. They are bound to the same three property keys and differ only by index, 1 for the
    // inbound mailbox and 2 for this one. The allow-lists follow in rows 4 and 5.
    txtPOP3Server2 =
        routeSettingsMailbox(mail, 1, mailFrame, "txtPOP3Server2", QStringLiteral("fax request mailbox"));
    auto* sendersLabel = new QLabel(QStringLiteral("Allowed Senders:"), mailFrame);
    // The list is plain text here: it is trimmed at its ends and stored as typed, without a check
    // of the addresses. The box is greyed while the fax request mailbox is off, but its text
    // stays.
    txtFaxFromMailSenders = routeSettingsBox(
        mailFrame, QStringLiteral("txtFaxFromMailSenders"),
        QStringLiteral(
            "The sender addresses whose mailed fax requests are faxed, separated by \";\". While this or "
            "the allowed numbers are empty, nothing that came by mail is faxed"));
    sendersLabel->setBuddy(txtFaxFromMailSenders);
    auto* numbersLabel = new QLabel(QStringLiteral("Allowed Fax Numbers:"), mailFrame);
    txtFaxFromMailNumbers = routeSettingsBox(
        mailFrame, QStringLiteral("txtFaxFromMailNumbers"),
        QStringLiteral(
            "The fax numbers that mailed fax requests may be sent to, separated by \";\". While this or "
            "the allowed senders are empty, nothing that came by mail is faxed"));
    numbersLabel->setBuddy(txtFaxFromMailNumbers);
    mail->addWidget(sendersLabel, 4, 0);
    mail->addWidget(txtFaxFromMailSenders, 4, 1, 1, 2);
    mail->addWidget(numbersLabel, 5, 0);
    mail->addWidget(txtFaxFromMailNumbers, 5, 1, 1, 2);
    outer->addWidget(mailFrame);

    auto* numberFrame = new QGroupBox(QStringLiteral("Fax Number"), frame);
    numberFrame->setObjectName(QStringLiteral("fraFaxNumber"));
    auto* number = new QGridLayout(numberFrame);
    chkGetFilenameFromEmailRecipientAddress = routeSettingsCheck(
        numberFrame, QStringLiteral("chkGetFilenameFromEmailRecipientAddress"),
        QStringLiteral("Get Filename From Email Recipient Address"),
        QStringLiteral("requires the use of an SMTP server forwarding all emails to a catch email "
                       "address"));
    number->addWidget(chkGetFilenameFromEmailRecipientAddress, 0, 0, 1, 4);
    auto* prefixLabel = new QLabel(QStringLiteral("Fax Dialling Prefix"), numberFrame);
    txtFaxNumberDiallingPrefix = routeSettingsBox(
        numberFrame, QStringLiteral("txtFaxNumberDiallingPrefix"),
        QStringLiteral(
            "Enter 0 as a prefix to dial a using an internal/PABX phone line, or leave blank when using an "
            "outside line"));
    routeSettingsNarrow(txtFaxNumberDiallingPrefix, 4);
    prefixLabel->setBuddy(txtFaxNumberDiallingPrefix);
    number->addWidget(prefixLabel, 1, 0);
    number->addWidget(txtFaxNumberDiallingPrefix, 1, 1);
    number->addWidget(new QLabel(QStringLiteral("Strip fax number from filename using:"), numberFrame), 2, 0,
                      1, 4);
    txtFaxNumberKeepLeftOf =
        routeSettingsBox(numberFrame, QStringLiteral("txtFaxNumberKeepLeftOf"),
                         QStringLiteral("The fax number is the part of the file name left of this text"));
    txtFaxNumberKeepRightOf =
        routeSettingsBox(numberFrame, QStringLiteral("txtFaxNumberKeepRightOf"),
                         QStringLiteral("The fax number is the part of the file name right of this text"));
    number->addWidget(new QLabel(QStringLiteral("Keep Left"), numberFrame), 3, 0);
    number->addWidget(txtFaxNumberKeepLeftOf, 3, 1);
    number->addWidget(new QLabel(QStringLiteral("Keep Right"), numberFrame), 3, 2);
    number->addWidget(txtFaxNumberKeepRightOf, 3, 3);
    outer->addWidget(numberFrame);
    outer->addStretch();
}

// ---- The rules between the controls ---------------------------------------------------------

void Route_Form::connectRouteControls()
{
    // The inbound sources: at most one of sub-folders, mailbox and FTP is on.
    connect(chkProcessSubDirs, &QCheckBox::toggled, this, [this](bool on) {
        // Switching this source on switches the other two off. Their handlers then run with on ==
        // false and skip the branch that clears other sources, so the calls end there instead of
        // circling. Switching a source off turns no other source on, so all three may be off.
        if (on) {
            chkFTPFiles->setChecked(false);
            chkDownloadEmails1->setChecked(false);
            // Needed although the mailbox handler also disables these boxes: when the mailbox was
            // already off, setChecked(false) changes nothing and sends no signal.
            for (QLineEdit* box : std::as_const(txtPOP3Server1))
                box->setEnabled(false);
        }
        // Removing empty sub directories makes sense only while they are processed. Switching the
        // processing off here greys the option but leaves its tick as it is.
        chkRemoveSubDirs->setEnabled(on);
    });
    connect(chkDownloadEmails1, &QCheckBox::toggled, this, [this](bool on) {
        if (on) {
            chkFTPFiles->setChecked(false);
            chkProcessSubDirs->setChecked(false);
            // Unlike the handler above, the mailbox also takes the tick away. The option is
            // disabled explicitly as well, because the sub directory handler does not run when its
            // box was already off.
            chkRemoveSubDirs->setChecked(false);
            chkRemoveSubDirs->setEnabled(false);
        }
        // Runs for both states, outside the branch, so the server, user name and password are open
        // exactly while the mailbox is ticked.
        for (QLineEdit* box : std::as_const(txtPOP3Server1))
            box->setEnabled(on);
    });
    connect(chkFTPFiles, &QCheckBox::toggled, this, [this](bool on) {
        // The enables are refreshed first, from ticks that may still show the old source. Clearing
        // the others afterwards runs their handlers, which correct their own controls. Example:
        // with the mailbox on, ticking FTP opens the FTP table, then the mailbox is unticked and
        // its handler greys the three POP3 boxes.
        refreshRouteEnables();
        if (on) {
            chkProcessSubDirs->setChecked(false);
            chkDownloadEmails1->setChecked(false);
        }
    });
    connect(chkDownloadEmails2, &QCheckBox::toggled, this, [this] { refreshRouteEnables(); });
    // A change of option sends toggled twice, once from the option that is left and once from the
    // one chosen. That does no harm, since refreshRouteEnables works from the present state and
    // the last call sees the final one.
    for (QRadioButton* option : std::as_const(RouteType_OptionButton))
        connect(option, &QRadioButton::toggled, this, [this] { refreshRouteEnables(); });
    for (QRadioButton* option : std::as_const(Separator_Options))
        connect(option, &QRadioButton::toggled, this, [this] { refreshRouteEnables(); });
    connect(chkIECropBorder, &QCheckBox::toggled, this, [this] { refreshRouteEnables(); });
    connect(OCR_Engine_ComboBox, &QComboBox::currentIndexChanged, this, [this] { refreshRouteEnables(); });

    // The separator percentage: the box in percent, the hidden value in hundredths, and
    // the up-down control in hundredths kept with them.
    const auto copyPercent = [this] {
        // The visible percentage is the source, the hidden hundredths and the arrows follow it.
        // The same function also listens to the hidden box, so a value written there directly is
        // brought back in line with the visible one. The exchange comes to rest because QLineEdit
        // sends no textChanged when the text stays the same.
        Form_Code::CopyPercentToValue(*txtPct, *txtPctValue);
        // Without the blocker, moving the arrows would send valueChanged, whose handler writes
        // txtPct again and would reformat the number while the user is still typing it.
        const QSignalBlocker quiet(spnUpDown);
        Form_Code::CheckPercentageMatches(*txtPct, *spnUpDown);
    };
    connect(txtPct, &QLineEdit::textChanged, this, copyPercent);
    connect(txtPctValue, &QLineEdit::textChanged, this, copyPercent);
    // The way back, from the arrows to the box. One click moves the value by 100: from 2000
    // hundredths to 2100, and the box is set to 21 percent. The text change then runs copyPercent,
    // which updates the hidden value with the arrows silenced, so the round ends.
    connect(spnUpDown, &QSpinBox::valueChanged, this,
            [this](int hundredths) { txtPct->setText(Form_Code::HundredthsAsPercentText(hundredths)); });

    // The crop border: checked on each change, and on each key against the text before it.
    connect(txtIECropBorderPixels, &QLineEdit::textChanged, this,
            [this](const QString& text) { checkCropBorderPixels(text); });
    // The filter is used only as a hook: it returns the key unchanged, so it holds back no
    // keystroke. A text that was already wrong before the key is reported again, even when the key
    // itself does not change it.
    InstallKeyFilter(txtIECropBorderPixels, [this](int32_t key, QLineEdit& box) {
        checkCropBorderPixels(box.text());
        return key;
    });

    // Key filters.
    for (QLineEdit* box : {txtOutputDensityH, txtOutputDensityV, txtFixedPageCount})
        InstallKeyFilter(box, [](int32_t key, QLineEdit&) { return Form_Code::FilterKeyDigits(key, true); });
    InstallKeyFilter(PDFImportResolution_textbox,
                     [](int32_t key, QLineEdit&) { return Form_Code::FilterKeyDigits(key, false); });

    // The route commands' buttons.
    connect(cmdImportDir, &QPushButton::clicked, this, [this] {
        BrowseFolderInto(txtSourcePath, QStringLiteral("Inbound Documents Source Directory"));
    });
    connect(cmdImportDir2, &QPushButton::clicked, this, [this] {
        BrowseFolderInto(txtOutboundFaxesPath, QStringLiteral("Outbound Faxes Source Directory"));
    });
    connect(cmdAuditPath, &QPushButton::clicked, this,
            [this] { BrowseFolderInto(txtAuditPath, QStringLiteral("Select Routing Audit Path")); });
    connect(cmdErrorPath, &QPushButton::clicked, this,
            [this] { BrowseFolderInto(txtErrorPath, QStringLiteral("Select Routing Error Path")); });
    connect(FileTypes_Command, &QPushButton::clicked, this, [this] { FileTypes_Command_Click(); });
    // Two buttons with nearly the same name: this one belongs to BCR routing on the Processing
    // tab, the next one to the barcode separator on the Enhancement tab. Both run the same
    // handler, which is not told which button was pressed.
    connect(BarcodeSettings_Button, &QPushButton::clicked, this, [this] { BarcodeSettings_Click(); });
    connect(Barcode_Settings_Button, &QPushButton::clicked, this, [this] { BarcodeSettings_Click(); });

    // The bindings hold pointers to the controls, so they are made once the tabs exist. The
    // refresh after them gives the window a consistent look before a route is loaded. LoadRoute
    // must come later, because loading the separator percentage relies on the connections made
    // above.
    bindRouteControls();
    refreshRouteEnables();
}

// Works out the enabled state of the dependent controls from the ticks and choices as they stand
// and remembers nothing, so it may be called at any time and more than once. It changes no value
// and no tick, hence it sends no toggled signal and cannot call itself through the handlers.
// Greyed controls keep their contents.
void Route_Form::refreshRouteEnables()
{
    const bool ftp = chkFTPFiles->isChecked();
    for (QLabel* column : std::as_const(FTP_ColumnLabels))
        column->setEnabled(ftp);
    // The whole table follows the one FTP check box. A source's own Enabled tick does not grey the
    // rest of its row, so a source can be filled in before it is switched on.
    for (int i = 0; i < ChkFTPImportEnabled.size(); ++i)
        for (QWidget* w : std::initializer_list<QWidget*>{ChkFTPImportEnabled[i], txtFTPImportServer[i],
                                                          FTP_Port_TextBox[i], txtFTPImportLogin[i],
                                                          txtFTPImportPassword[i], FTP_Folder_TextBox[i],
                                                          ChkFTPImportAllowPlain[i], txtFTPImportCAFile[i]})
            w->setEnabled(ftp);
    // The handlers set these states too, but only when a tick changes. Repeating them here covers
    // a route whose ticks equal those already shown, for which no signal comes.
    chkRemoveSubDirs->setEnabled(chkProcessSubDirs->isChecked());
    for (QLineEdit* box : std::as_const(txtPOP3Server1))
        box->setEnabled(chkDownloadEmails1->isChecked());
    const bool mailbox2 = chkDownloadEmails2->isChecked();
    for (QLineEdit* box : std::as_const(txtPOP3Server2))
        box->setEnabled(mailbox2);
    txtFaxFromMailSenders->setEnabled(mailbox2);
    txtFaxFromMailNumbers->setEnabled(mailbox2);

    // Options 0 and 3 are BCR and ZDX. Turning pages by their barcode is open only with BCR
    // routing, and the template list and index file option only with ZDX; OCR and Folder leave all
    // four controls grey.
    const bool bcr = RouteType_OptionButton[0]->isChecked();
    const bool zdx = RouteType_OptionButton[3]->isChecked();
    BarcodeSettings_Button->setEnabled(bcr);
    chkIERotateAutoBCR->setEnabled(bcr);
    ZDX_ComboBox->setEnabled(zdx);
    RouteZDXIndexFile_CheckBox->setEnabled(zdx);

    // Options 1, 2 and 0 open the percentage, the barcode button and the page count. With "None",
    // or while no option is chosen, all of them are grey.
    const bool separatorPages = Separator_Options[1]->isChecked();
    lblPct->setEnabled(separatorPages);
    txtPct->setEnabled(separatorPages);
    spnUpDown->setEnabled(separatorPages);
    Barcode_Settings_Button->setEnabled(Separator_Options[2]->isChecked());
    txtFixedPageCount->setEnabled(Separator_Options[0]->isChecked());

    txtIECropBorderPixels->setEnabled(chkIECropBorder->isChecked());
    // Position 0 is the engine that has no silent mode here. The comparison also covers -1, an
    // empty selection, so the box is grey in that case too.
    UseOP_SilentMode_CheckBox->setEnabled(OCR_Engine_ComboBox->currentIndex() > 0);
}

void Route_Form::checkCropBorderPixels(const QString& text)
{
    // An empty box passes without a message, otherwise a user could not clear it to type a new
    // number. Examples for the rest: "12" and "32767" pass, "-5" is replaced by 0, and "40000",
    // "abc" or a lone "-" bring the second message and stay in the box.
    if (text.isEmpty()) return;
    bool whole = false;
    const qlonglong value = text.toLongLong(&whole);
    if (whole && value < 0) {
        MsgBox(kCropBorderBelowZero, MsgBoxStyle::Critical);
        // Setting the text sends textChanged, so this method is entered again with "0". That
        // passes both tests, so no second message appears.
        txtIECropBorderPixels->setText(QStringLiteral("0"));
        txtIECropBorderPixels->setFocus();
    } else if (!whole || value > 32767) {
        MsgBox(kCropBorderInvalid, MsgBoxStyle::Critical);
    }
}

// ---- The bindings ---------------------------------------------------------------------------

void Route_Form::bindRouteControls()
{
    namespace B = SettingsBinding;
    using R = Route_Class;
    using TR = SettingsBinding::TextRule;
    // This table is the one place that ties a control to its property. Its order is the load
    // order; the save order is built separately at the end. It is cleared first, so a second call
    // rebuilds the table instead of doubling it. A new setting needs an entry here and its key in
    // saveKeys, otherwise it is loaded but never saved.
    auto& t = m_routeBindings;
    t.clear();

    // 1. Source folder, PDF resolution, sub-folders, mailbox 1.
    t << B::Text(txtSourcePath, R::Key_SourcePath, TR::Trimmed)
      << B::Number(PDFImportResolution_textbox, R::Key_PDFImportResolution, QString())
      << B::Check(chkProcessSubDirs, R::Key_ProcessSubDirs)
      << B::Check(chkRemoveSubDirs, R::Key_RemoveSubDirs)
      << B::Check(chkDownloadEmails1, R::Key_DownloadEmails1)
      << B::Text(txtPOP3Server1[0], R::Key_POP3Server, TR::Trimmed, QString(), 1)
      << B::Text(txtPOP3Server1[1], R::Key_POP3Username, TR::Trimmed, QString(), 1)
      << B::Text(txtPOP3Server1[2], R::Key_POP3Password, TR::Trimmed, QString(), 1)
      << B::Custom(chkDownloadEmails1,
                   [this](SettingsObject&) {
                       // Loads no value of its own: it stands after the mailbox tick and sets the
                       // three boxes to match, since no toggled signal comes when the loaded tick
                       // equals the shown one. Its save part is empty, so the save order leaves it
                       // out.
                       for (QLineEdit* box : std::as_const(txtPOP3Server1))
                           box->setEnabled(chkDownloadEmails1->isChecked());
                   },
                   {});
    // 2. Mailbox 2 and the allow-lists of faxes that arrive by mail.
    t << B::Check(chkDownloadEmails2, R::Key_DownloadEmails2)
      << B::Check(chkGetFilenameFromEmailRecipientAddress, R::Key_GetFilenameFromEmailRecipientAddress)
      << B::Text(txtPOP3Server2[0], R::Key_POP3Server, TR::Trimmed, QString(), 2)
      << B::Text(txtPOP3Server2[1], R::Key_POP3Username, TR::Trimmed, QString(), 2)
      << B::Text(txtPOP3Server2[2], R::Key_POP3Password, TR::Trimmed, QString(), 2)
      << B::Text(txtFaxFromMailSenders, R::Key_FaxFromMailSenders, TR::Trimmed)
      << B::Text(txtFaxFromMailNumbers, R::Key_FaxFromMailNumbers, TR::Trimmed);
    // 3. Polling interval, FTP sources.
    // A typed interval outside 1 to 999 seconds is refused and the stored one kept; one
    // the route already holds (an older settings file) is left to Run Routing.
    {
        // Takes the ordinary number binding and wraps its save. The original save is copied into
        // the new function before it is replaced, so an accepted value still goes through the
        // usual path. Loading stays as it was.
        SettingsControlBinding polling = B::Number(txtPollingInterval, R::Key_PollingInterval, QString());
        polling.save = [this, save = polling.save](SettingsObject& o) {
            bool whole = false;
            const qlonglong seconds = txtPollingInterval->text().trimmed().toLongLong(&whole);
            const qlonglong stored = o.value(R::Key_PollingInterval).toLongLong();
            // Only a whole number outside the limits that also differs from the stored one is
            // refused. With 30 stored, typing 5000 shows the message and keeps 30; with 1500
            // already stored, an untouched 1500 passes. Text that is not a whole number is not
            // judged here and goes to the ordinary save.
            if (whole && !RouteFormParts::IsPollingInterval(seconds) && seconds != stored) {
                MsgBox(QStringLiteral("Invalid Polling Interval %1, please enter %2 to %3 seconds. The route "
                                      "keeps its polling interval of %4 seconds.")
                           .arg(txtPollingInterval->text().trimmed())
                           .arg(RouteFormParts::kMinPollingInterval)
                           .arg(RouteFormParts::kMaxPollingInterval)
                           .arg(stored),
                       MsgBoxStyle::Exclamation);
                // Returning without an error means SaveRoutingName counts this control as taken.
                // The other settings are still saved, and the box goes on showing the refused
                // number.
                return;
            }
            save(o);
        };
        t << polling << B::Check(chkFTPFiles, R::Key_ImportFTPFiles);
    }
    // The index passed to each binding is the source's position from 0 to 3. The save order asks
    // for the same indexes, so the two loops must cover the same range.
    for (int i = 0; i < 4; ++i)
        t << B::Check(ChkFTPImportEnabled[i], R::Key_FTPImportEnabled, i)
          << B::Text(txtFTPImportServer[i], R::Key_FTPImportServer, TR::Trimmed, QString(), i)
          << B::Text(FTP_Port_TextBox[i], R::Key_FTPImportPort, TR::Trimmed, QString(), i)
          << B::Text(txtFTPImportLogin[i], R::Key_FTPImportUser, TR::Trimmed, QString(), i)
          << B::Text(txtFTPImportPassword[i], R::Key_FTPImportPassword, TR::Trimmed, QString(), i)
          << B::Text(FTP_Folder_TextBox[i], R::Key_FTPImportFolder, TR::Trimmed, QString(), i)
          << B::Check(ChkFTPImportAllowPlain[i], R::Key_FTPImportAllowPlain, i)
          << B::Text(txtFTPImportCAFile[i], R::Key_FTPImportCAFile, TR::Trimmed, QString(), i);
    // 4. Outbound faxes, halt on error.
    t << B::Text(txtOutboundFaxesPath, R::Key_OutboundFaxesPath, TR::Trimmed)
      << B::Text(txtFaxNumberDiallingPrefix, R::Key_FaxNumberDiallingPrefix, TR::Trimmed)
      << B::Text(txtFaxNumberKeepLeftOf, R::Key_FaxNumberKeepLeftOf, TR::Trimmed)
      << B::Text(txtFaxNumberKeepRightOf, R::Key_FaxNumberKeepRightOf, TR::Trimmed)
      << B::Check(chkHaltOnError, R::Key_HaltOnError);
    // 5. Routing type (BCR, OCR, Folder, ZDX; OCR when none is set).
    t << B::Options(RouteType_OptionButton, R::Key_RoutingType, 1);
    // 6. Separator percentage (shown in percent, stored from the hidden hundredths),
    // separator method (kept when none is set), fixed page count.
    {
        // Saving and loading use different boxes. The save reads the hidden hundredths, while the
        // load is replaced to write the visible percentage: a stored 2000 is shown as 20 percent.
        // The textChanged handler then fills the hidden box and moves the arrows, so those two are
        // not loaded on their own.
        SettingsControlBinding pct = B::Number(txtPctValue, R::Key_SeperatorPageWhitePercent, QString());
        pct.load = [this](SettingsObject& o) {
            txtPct->setText(
                Form_Code::HundredthsAsPercentText(o.value(R::Key_SeperatorPageWhitePercent).toInt()));
        };
        SettingsControlBinding separator = B::Options(Separator_Options, R::Key_SeparatorType);
        // With no option chosen there is no position to store. The wrapped save then does nothing,
        // and the route keeps the separator method it had.
        separator.save = [this, save = separator.save](SettingsObject& o) {
            if (std::any_of(Separator_Options.cbegin(), Separator_Options.cend(),
                            [](const QRadioButton* option) { return option->isChecked(); }))
                save(o);
        };
        t << pct << separator << B::Number(txtFixedPageCount, R::Key_FixedPageCount, QStringLiteral("1"));
    }
    // 7. OCR engine, silent mode, ZDX index file, ZDX template (no item selected when absent).
    {
        // Given to the engine binding for both directions. It turns -1, the position of an empty
        // selection, into 0, the first engine, and leaves zero and positive positions as they are.
        const auto atLeastZero = [](int32_t v) { return std::max<int32_t>(0, v); };
        SettingsControlBinding zdx = B::ListText(ZDX_ComboBox, R::Key_ROUTINGTemplateName);
        // The template is looked up without regard to upper and lower case. If the list lacks it,
        // findText gives -1 and the box shows no selection, rather than keeping the template of
        // the route shown before.
        zdx.load = [this](SettingsObject& o) {
            ZDX_ComboBox->setCurrentIndex(
                ZDX_ComboBox->findText(o.value(R::Key_ROUTINGTemplateName).toString(), Qt::MatchFixedString));
        };
        t << B::ListIndex(OCR_Engine_ComboBox, R::Key_OCREngine, atLeastZero, atLeastZero)
          << B::Check(UseOP_SilentMode_CheckBox, R::Key_UseOPSilentMode)
          << B::Check(RouteZDXIndexFile_CheckBox, R::Key_RouteZDXIndexFile) << zdx;
    }
    // 8. Page clean-up.
    t << B::Check(chkIECropBorder, R::Key_CropBorder)
      << B::Number(txtIECropBorderPixels, R::Key_CropBorderPixels, QStringLiteral("0"))
      << B::Check(chkIEDeskew, R::Key_Deskew) << B::Check(chkIEDespeckle1, R::Key_Despeckle1)
      << B::Check(chkIEDespeckle3, R::Key_Despeckle3) << B::Check(chkIERotateImage, R::Key_RotateImage)
      << B::Check(chkIERotateAutoBCR, R::Key_RotateAutoBCR)
      << B::Check(chkIEDiscardFirstPage, R::Key_DiscardFirstPage)
      << B::Check(chkForceTIFOnly, R::Key_ForceTIFOnly)
      << B::Check(MaintainDate_CheckBox, R::Key_MaintainCreatedDate)
      << B::Number(txtOutputDensityH, R::Key_OutputDensityH, QStringLiteral("0"))
      << B::Number(txtOutputDensityV, R::Key_OutputDensityV, QStringLiteral("0"))
      << B::Check(chkIEDarkenImage, R::Key_DarkenImage);
    // 9 to 11. The rule list, its selection and the rule editor; LastRoutingRule is saved
    // from the rule list's text.
    {
        // The rule list is loaded as one step because its items, its selection and the rule editor
        // depend on each other. The cast holds because LoadRoute and SaveRoutingName pass a
        // Route_Class to these bindings. Without a rule list the save part leaves the route's last
        // rule alone.
        SettingsControlBinding rules = B::Custom(
            cmbRoutingRule, [this](SettingsObject& o) { fillRuleListOfRoute(static_cast<Route_Class&>(o)); },
            [this](SettingsObject& o) {
                if (cmbRoutingRule)
                    static_cast<Route_Class&>(o).setLastRoutingRule(
                        routeSettingsRuleListText(cmbRoutingRule));
            });
        // A custom binding is made without a key, but the save order is collected by key. Without
        // this line the entry would not be found there, and the last rule would not be stored.
        rules.key = R::Key_LastRoutingRule;
        t << rules;
    }
    // 12. Logs.
    t << B::Text(txtAuditPath, R::Key_AuditPath, TR::Trimmed)
      << B::Text(txtErrorPath, R::Key_ErrorPath, TR::Trimmed)
      << B::Check(chkEnableAuditLog, R::Key_EnableAuditLog)
      << B::Check(chkBackupAuditImages, R::Key_BackupAuditImages)
      << B::Check(chkBackupOCROutputText, R::Key_BackupOCROutputText)
      << B::Check(chkUpdateAuditDatabase, R::Key_UpdateAuditDatabase)
      << B::Check(chkPrintEachDocument, R::Key_PrintEachDocument);

    // The order SaveRoutingName writes them in, by key (indexed keys for every index).
    const QList<int> saveKeys{R::Key_SourcePath,
                              R::Key_PDFImportResolution,
                              R::Key_ProcessSubDirs,
                              R::Key_RemoveSubDirs,
                              R::Key_DownloadEmails1,
                              -1 /* mailbox 1 */,
                              R::Key_DownloadEmails2,
                              -2 /* mailbox 2 */,
                              R::Key_FaxFromMailSenders,
                              R::Key_FaxFromMailNumbers,
                              R::Key_GetFilenameFromEmailRecipientAddress,
                              R::Key_ImportFTPFiles,
                              -3 /* FTP sources */,
                              R::Key_OutboundFaxesPath,
                              R::Key_FaxNumberDiallingPrefix,
                              R::Key_FaxNumberKeepLeftOf,
                              R::Key_FaxNumberKeepRightOf,
                              R::Key_LastRoutingRule,
                              R::Key_PollingInterval,
                              R::Key_RoutingType,
                              R::Key_ROUTINGTemplateName,
                              R::Key_RouteZDXIndexFile,
                              R::Key_OCREngine,
                              R::Key_UseOPSilentMode,
                              R::Key_ForceTIFOnly,
                              R::Key_HaltOnError,
                              R::Key_MaintainCreatedDate,
                              R::Key_Deskew,
                              R::Key_CropBorder,
                              R::Key_CropBorderPixels,
                              R::Key_Despeckle1,
                              R::Key_Despeckle3,
                              R::Key_DarkenImage,
                              R::Key_RotateImage,
                              R::Key_RotateAutoBCR,
                              R::Key_DiscardFirstPage,
                              R::Key_OutputDensityH,
                              R::Key_OutputDensityV,
                              R::Key_SeparatorType,
                              R::Key_SeperatorPageWhitePercent,
                              R::Key_FixedPageCount,
                              R::Key_AuditPath,
                              R::Key_ErrorPath,
                              R::Key_EnableAuditLog,
                              R::Key_BackupAuditImages,
                              R::Key_BackupOCROutputText,
                              R::Key_UpdateAuditDatabase,
                              R::Key_PrintEachDocument};
    // Copies the bindings with this key and index into the save order, skipping those without a
    // save part. They are copies, so the table must be complete, with its wrapped saves in place,
    // before this runs; a later change to m_routeBindings would not reach the save order. A key
    // without a binding adds nothing and raises no error.
    const auto take = [this](int key, int index) {
        for (const SettingsControlBinding& b : std::as_const(m_routeBindings))
            if (b.save && b.key == key && b.index == index) m_routeSaveOrder << b;
    };
    m_routeSaveOrder.clear();
    for (int key : saveKeys) {
        // The negative entries are placeholders for groups. For a mailbox, -key is also the
        // binding index: -1 takes server, user name and password with index 1, and -2 the same
        // three keys with index 2.
        if (key == -1 || key == -2) {
            for (int mailboxKey : {R::Key_POP3Server, R::Key_POP3Username, R::Key_POP3Password})
                take(mailboxKey, -key);
        } else if (key == -3) {
            // Goes source by source, not key by key: the eight properties of source 0 come first,
            // then those of source 1, up to source 3. That makes 4 x 8 = 32 bindings in place of
            // the one entry -3.
            for (int i = 0; i < 4; ++i)
                for (int ftpKey : {R::Key_FTPImportEnabled, R::Key_FTPImportServer, R::Key_FTPImportPort,
                                   R::Key_FTPImportUser, R::Key_FTPImportPassword, R::Key_FTPImportFolder,
                                   R::Key_FTPImportAllowPlain, R::Key_FTPImportCAFile})
                    take(ftpKey, i);
        } else {
            take(key, 0);
        }
    }
}

void Route_Form::fillRuleListOfRoute(Route_Class& route)
{
    if (cmbRoutingRule) {
        {
            // Clearing and refilling moves the selection, and without the blocker the slots on
            // that signal would run with a half-filled list. The blocker ends with its own scope,
            // so the list sends signals again before the pending events are handled.
            const QSignalBlocker quiet(cmbRoutingRule);
            cmbRoutingRule->clear();
            cmbRoutingRule->addItems(route.RoutingRules().names());
        }
        // Waiting events are handled here, in the middle of a load, so other slots of the window
        // may run between filling the list and choosing its item. The selection is therefore
        // looked up and set afterwards, under a new blocker.
        QCoreApplication::processEvents();
        int at = cmbRoutingRule->findText(route.LastRoutingRule(), Qt::MatchFixedString);
        // A last rule that no longer exists falls back to "UNMATCHED". If that is absent too, the
        // position stays -1 and no rule is selected. Both lookups ignore upper and lower case.
        if (at < 0) at = cmbRoutingRule->findText(QStringLiteral("UNMATCHED"), Qt::MatchFixedString);
        const QSignalBlocker quiet(cmbRoutingRule);
        cmbRoutingRule->setCurrentIndex(at);
    }
    // The selection was set silently, so the editor is brought up to date by this call. It also
    // runs when there is no rule list.
    ShowSelectedRule();
}

// ---- Restore, load and save -----------------------------------------------------------------

void Route_Form::RestoreForm()
{
    // The two parts are trapped separately, so a failure to restore the window's position does not
    // keep the template list from being filled.
    const QString proc = QStringLiteral("RestoreForm");
    TrapAndGoOn(kModule, proc, [&] { FormControls_Code::PositionFormFromSettings(*this, kPositionKey, true); });
    TrapAndGoOn(kModule, proc, [&] {
        UserSettings_Class& user = RequireUserSettings();
        // Filling the list changes its selection several times; the blocker keeps these steps from
        // the slots that listen for a choice by the user.
        const QSignalBlocker quiet(ZDX_ComboBox);
        ZDX_ComboBox->clear();
        for (const QString& name : user.ZDXS().names())
            if (!name.isEmpty()) ZDX_ComboBox->addItem(name);
        // Selects the template the user last used, or none if it is gone. This is only the
        // starting state: loading a route replaces it with the route's own template.
        ZDX_ComboBox->setCurrentIndex(ZDX_ComboBox->findText(user.LastZDXName(), Qt::MatchFixedString));
    });
}

bool Route_Form::LoadRoute()
{
    const QString proc = QStringLiteral("LoadRoute");
    Route_Class* route = nullptr;
    // The pointer is borrowed from the settings and not released here. It stays null both when the
    // lookup fails and when no route is current; in either case the method returns false and
    // leaves the controls as they are.
    bool ok = Trap(kModule, proc, [&] { route = RequireSettings().CurrentRoute(); });
    if (!route) return false;
    // Each binding's load runs in a trap of its own. One that fails sets ok to false, but the
    // controls after it are still loaded, so the window shows as much of the route as could be
    // read.
    SettingsBinding::LoadAll(m_routeBindings, *route, [&](const std::function<void()>& step) {
        if (!Trap(kModule, proc, step)) ok = false;
    });
    // Brings the dependent controls in line with the loaded ticks, also after a partly failed
    // load, and catches those whose tick did not change and so sent no signal.
    refreshRouteEnables();
    return ok;
}

bool Route_Form::RefusedUnstorableText(bool rulesOnly)
{
    // The settings tabs; the ZDX tab's index boxes show a document's values and are not stored.
    constexpr int kRulesTab = 3;
    // Tabs 0 to 5 are checked, or only tab 3 when rulesOnly is set: the loop then runs from 3 to
    // below 4, one pass.
    constexpr int kSettingsTabs = 6;
    for (int tab = rulesOnly ? kRulesTab : 0; tab < (rulesOnly ? kRulesTab + 1 : kSettingsTabs); ++tab) {
        // A true result means a text was refused, and the caller must store nothing. The search
        // ends at the first tab with such a text. The callback brings that tab to the front, so
        // the user sees the box in question; it relies on the frames and the tab widget sharing
        // one numbering.
        if (SettingsBinding::RefuseUnstorableBox(fraRouteOptions[tab], {},
                                                 [&](QWidget*) { Route_SSTab->setCurrentIndex(tab); }))
            return true;
    }
    return false;
}

// Takes the window's values into the named route and writes it, in a fixed order: refuse texts
// that cannot be stored, make the source folder, copy the controls, save the rule, prune a Folder
// route, write the file. The copying must precede the pruning, which reads the newly stored route
// type. True means that nothing failed, or that this window may not change routes.
bool Route_Form::SaveRoutingName(const QString& name)
{
    // A window opened to run routes only (restriction 1 or 2) changes no route.
    if (!RouteEditable()) return true;
    const QString proc = QStringLiteral("SaveRoutingName");
    Route_Class* route = nullptr;
    // The route is looked up by the given name, not taken from the current selection. The
    // collection keeps ownership; the raw pointer is used only within this call.
    TrapAndGoOn(kModule, proc, [&] { route = RequireUserSettings().Routes().Item(name).get(); });
    if (!route) {
        MsgBox(QStringLiteral("The route ") + name + QStringLiteral(" could not be saved:\nit is not loaded"),
               MsgBoxStyle::Critical);
        return false;
    }
    // Nothing is stored while a box holds a text the settings file cannot hold.
    if (RefusedUnstorableText(false)) return false;

    // The source folder is made; one that cannot be is reported and saved all the same.
    TrapAndGoOn(kModule, proc, [&] {
        const QString folder = txtSourcePath->text().trimmed();
        // Leaves only this step, not the whole save: a route without an import directory is saved
        // without making a folder and without a message.
        if (folder.isEmpty()) return;
        Common_Functions::MakeDirectoryTree(folder, true);
        // The folder is tested after the attempt to make it, so the message depends on whether it
        // exists now, not on how the attempt ended.
        if (!FileSystem::FolderExists(folder))
            MsgBox(QStringLiteral("Import Directory ") + folder + QStringLiteral(" does not exist!"),
                   MsgBoxStyle::Critical);
    });
    // A control whose value could not be taken leaves the route not as shown: not saved.
    bool allTaken = true;
    // Works through m_routeSaveOrder, not the load table. Each save has its own trap, so one
    // failing control does not keep the later ones from being copied; the failure is only noted
    // here and reported after the route has been written.
    SettingsBinding::SaveAll(m_routeSaveOrder, *route, [&](const std::function<void()>& step) {
        if (!Trap(kModule, proc, step)) allTaken = false;
    });
    SaveRuleFromEditor(cmbRoutingName->currentText(), routeSettingsRuleListText(cmbRoutingRule));
    // An empty m_ruleSaveError means that the rule was stored. The result is kept for the end: a
    // rule that failed does not stop the route itself from being saved, but the method still
    // returns false.
    const bool ruleSaved = m_ruleSaveError.isEmpty();
    // A Folder route keeps only its last rule, "UNMATCHED".
    Err::clear();
    // Type 2 is the Folder option. The first rule is removed again and again until one is left, so
    // of three rules the first two go and the last stays. m_keepFolderRules switches the pruning
    // off.
    const bool pruned = Trap(kModule, proc, [&] {
        RouteRules_Collection& rules = route->RoutingRules();
        while (!m_keepFolderRules && route->RoutingType() == 2 && rules.Count() > 1) {
            // Remove reports a refusal by returning false. Without the exception the count would
            // stay the same and the loop would not end. The trap around it catches the exception,
            // and the save goes on with pruned set to false.
            if (!rules.Remove(rules.item_index(0)->name(), true))
                throw AppError(0, kModule,
                               QStringLiteral("The rule ") + rules.item_index(0)->name() +
                                   QStringLiteral(" could not be removed"));
        }
    });
    // Copied at once, because the error record is cleared again before the route is written and
    // the reason would be lost.
    const QString pruneError = pruned ? QString() : Err::current().description;
    // A route the settings file did not take (a full disk, a folder that cannot be written)
    // is reported; the window keeps the values.
    Err::clear(); // the reason shown is this save's, never an earlier error's
    // An exception from Save counts as not saved, through the fallback value false.
    const bool saved = TrapOr(kModule, proc, false, [&] { return route->Save(); });
    // One message for three kinds of failure, and the first that applies gives the reason: a
    // failed write gives the error just recorded, otherwise a failed pruning gives its kept text,
    // otherwise a control was not taken. If the write succeeded but both others failed, the
    // pruning is named. An empty reason falls back to the general text about the settings file.
    if (!saved || !allTaken || !pruned) {
        QString reason = Err::current().description;
        if (saved && !pruned) reason = pruneError;
        if (saved && pruned) reason = QStringLiteral("a setting could not be taken from its control");
        MsgBox(QStringLiteral("The route ") + name + QStringLiteral(" could not be saved:\n") +
                   (reason.isEmpty() ? QStringLiteral("the settings file was not written") : reason),
               MsgBoxStyle::Critical);
        return false;
    }
    // By now the route itself is written and complete, so only the rule's result is left to
    // decide. A false from here comes without a message from this method; the reason is in
    // m_ruleSaveError.
    return ruleSaved;
}
