// The Routing Admin window's settings tabs: every control shows its route property and
// stores it back, the rules between the controls, the key filters, the separator
// percentage and crop border checks, and the route save's own steps (the source folder,
// empty boxes, a Folder route's rules).
#include "platform/system/FileSystem.h"
#include "routing/RouteAdminTest.h"

#include <QFileInfo>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Drives the routing administration window through its real controls and checks the outcome in the
// stored route and in the message boxes raised on the way. A typical test calls useRoutes to write
// the route's keys, then builds a Route_Form, since the form shows what was stored before it was
// made, then changes controls, clicks cmdSave and reads the result through freshRoute. The two
// static helpers let one table treat text boxes, buttons and lists alike. Messages collect in the
// shared boxes recorder over a whole test, so a test that must count from zero opens a
// MsgBoxRecorder of its own.
class RouteFormSettingsTest : public RouteAdminTest
{
protected:
    // The state of a control as the tables write it: a text box's text, "1"/"0" for a
    // check box or option, a list's text.
    static QString shownBy(QWidget* w)
    {
        // Check boxes and option buttons both derive from QAbstractButton, so one cast serves
        // both. A control of another kind yields "?", which no row expects, so it fails the
        // comparison instead of passing unnoticed.
        if (auto* box = qobject_cast<QLineEdit*>(w)) return box->text();
        if (auto* button = qobject_cast<QAbstractButton*>(w)) return button->isChecked() ? "1" : "0";
        if (auto* list = qobject_cast<QComboBox*>(w)) return list->currentText();
        return QStringLiteral("?");
    }
    // Changes a control through its own interface.
    static void changeTo(QWidget* w, const QString& value)
    {
        // setText skips the key filters and hands the text over in one change, and setChecked
        // emits toggled but not clicked. An option that is checked in an exclusive group cannot be
        // unchecked this way; the group changes by checking another one. A list text that is not
        // found gives index -1 and clears the selection, which then shows up as a wrong saved
        // value.
        if (auto* box = qobject_cast<QLineEdit*>(w))
            box->setText(value);
        else if (auto* button = qobject_cast<QAbstractButton*>(w))
            button->setChecked(value == QStringLiteral("1"));
        else if (auto* list = qobject_cast<QComboBox*>(w))
            list->setCurrentIndex(list->findText(value));
    }
};

// One row of the round trip: the control, the property (key, index) and its stored value,
// what the control shows, the value it is then given (none: left as it is) and the value
// the settings file holds after the Save button.
struct RoundTripRow
{
    // The object name, by which the control is looked up in the form; an array element carries its
    // index as a suffix, as in txtPOP3Server1_0.
    QString control;
    int key;
    // Tells apart the values of a repeated property: 1 is the import mailbox and 2 the fax
    // mailbox, 0 to 3 are the FTP servers, and a property with a single value uses 0.
    int index;
    QVariant stored;
    QString shown;
    // Null and empty differ here: a default QString() leaves the control alone, while an empty but
    // non-null text would be written into it.
    QString changed;
    // May differ from the changed text, because the save trims and converts: " # " is stored as
    // "#" and the percentage "85" as 8500. For a control left alone it holds what the other rows'
    // changes make of the property.
    QVariant saved;
};

// The paths come in as arguments because they lie in temporary folders that belong to the calling
// test. The order of the rows matters, as the test stores and changes in this order and a later
// control may alter an earlier one.
QList<RoundTripRow> roundTripRows(const QString& s1, const QString& s2, const QString& a2, const QString& e2,
                                  const QString& o2)
{
    using R = Route_Class;
    const QVariant yes(true), no(false);
    // The mailbox's server, user and password are expected to be stored although its check box
    // stays off, so switching a source off loses none of its details. The server text has a blank
    // at each end to show that the save trims it.
    QList<RoundTripRow> rows{
        // Tab 0. The inbound sources: sub-folders stored on, then FTP ticked, which
        // takes sub-folders off (at most one source is on).
        {"txtSourcePath", R::Key_SourcePath, 0, s1, s1, s2, s2},
        {"PDFImportResolution_textbox", R::Key_PDFImportResolution, 0, 300, "300", "150", 150},
        {"chkProcessSubDirs", R::Key_ProcessSubDirs, 0, yes, "1", QString(), no},
        {"chkRemoveSubDirs", R::Key_RemoveSubDirs, 0, yes, "1", "0", no},
        {"chkDownloadEmails1", R::Key_DownloadEmails1, 0, no, "0", QString(), no},
        {"txtPOP3Server1_0", R::Key_POP3Server, 1, "pop.in.example", "pop.in.example", " pop2.in.example ",
         "pop2.in.example"},
        {"txtPOP3Server1_1", R::Key_POP3Username, 1, "inuser", "inuser", "inuser2", "inuser2"},
        {"txtPOP3Server1_2", R::Key_POP3Password, 1, "inpass", "inpass", "inpass2", "inpass2"},
        {"chkFTPFiles", R::Key_ImportFTPFiles, 0, no, "0", "1", yes},
    };
    // Builds the same eight rows for each of the four FTP servers. The texts carry the index, so a
    // control wired to the wrong server shows a wrong value: for i = 2 the port is stored as
    // "2122" and changed to "992".
    for (int i = 0; i < 4; ++i) {
        const QString n = QString::number(i);
        // Joins the array name and the index, so "txtFTPImportServer" with i = 2 becomes
        // "txtFTPImportServer_2". It holds n by reference and must not outlive this pass of the
        // loop.
        const auto name = [&](const char* array) { return QLatin1String(array) + u'_' + n; };
        rows << RoundTripRow{name("ChkFTPImportEnabled"), R::Key_FTPImportEnabled, i, yes, "1", "0", no}
             << RoundTripRow{name("txtFTPImportServer"),
                             R::Key_FTPImportServer,
                             i,
                             "ftp" + n,
                             "ftp" + n,
                             "host" + n,
                             "host" + n}
             << RoundTripRow{name("FTP_Port_TextBox"),
                             R::Key_FTPImportPort,
                             i,
                             "212" + n,
                             "212" + n,
                             "99" + n,
                             "99" + n}
             << RoundTripRow{name("txtFTPImportLogin"),
                             R::Key_FTPImportUser,
                             i,
                             "user" + n,
                             "user" + n,
                             "login" + n,
                             "login" + n}
             << RoundTripRow{name("txtFTPImportPassword"),
                             R::Key_FTPImportPassword,
                             i,
                             "pw" + n,
                             "pw" + n,
                             "secret" + n,
                             "secret" + n}
             << RoundTripRow{name("FTP_Folder_TextBox"),
                             R::Key_FTPImportFolder,
                             i,
                             "/in" + n,
                             "/in" + n,
                             "/out" + n,
                             "/out" + n}
             << RoundTripRow{name("ChkFTPImportAllowPlain"), R::Key_FTPImportAllowPlain, i, yes, "1", "0", no}
             << RoundTripRow{name("txtFTPImportCAFile"), R::Key_FTPImportCAFile, i,
                             "/ca" + n + ".pem",         "/ca" + n + ".pem",     "/cb" + n + ".pem",
                             "/cb" + n + ".pem"};
    }
    // Where two option buttons share a property, both rows carry the same stored and saved value:
    // Separator_Options_0 is left alone, yet ends at 1 because checking Separator_Options_1 moves
    // the group. The percentage is kept in hundredths, so 7550 shows as 75.5. The routing type
    // goes from 3 to 0 and never through 2, the Folder type, whose save would ask a question. The
    // ZDX name is still expected to be stored, although type 0 disables its list.
    rows << QList<RoundTripRow>{
        // Tab 1.
        {"Separator_Options_0", R::Key_SeparatorType, 0, 0, "1", QString(), 1},
        {"Separator_Options_1", R::Key_SeparatorType, 0, 0, "0", "1", 1},
        {"txtFixedPageCount", R::Key_FixedPageCount, 0, 4, "4", "7", 7},
        {"txtPct", R::Key_SeperatorPageWhitePercent, 0, 7550, "75.5", "85", 8500},
        {"chkIEDeskew", R::Key_Deskew, 0, yes, "1", "0", no},
        {"chkIEDespeckle1", R::Key_Despeckle1, 0, yes, "1", "0", no},
        {"chkIEDespeckle3", R::Key_Despeckle3, 0, yes, "1", "0", no},
        {"chkIEDarkenImage", R::Key_DarkenImage, 0, yes, "1", "0", no},
        {"chkIERotateImage", R::Key_RotateImage, 0, yes, "1", "0", no},
        {"chkIERotateAutoBCR", R::Key_RotateAutoBCR, 0, yes, "1", "0", no},
        {"chkIECropBorder", R::Key_CropBorder, 0, yes, "1", "0", no},
        {"chkIEDiscardFirstPage", R::Key_DiscardFirstPage, 0, yes, "1", "0", no},
        {"txtIECropBorderPixels", R::Key_CropBorderPixels, 0, 5, "5", "12", 12},
        {"txtOutputDensityH", R::Key_OutputDensityH, 0, 300, "300", "400", 400},
        {"txtOutputDensityV", R::Key_OutputDensityV, 0, 250, "250", "600", 600},
        // Tab 2.
        {"RouteType_OptionButton_3", R::Key_RoutingType, 0, 3, "1", QString(), 0},
        {"RouteType_OptionButton_0", R::Key_RoutingType, 0, 3, "0", "1", 0},
        {"ZDX_ComboBox", R::Key_ROUTINGTemplateName, 0, "Letters", "Letters", "Forms", "Forms"},
        {"RouteZDXIndexFile_CheckBox", R::Key_RouteZDXIndexFile, 0, yes, "1", "0", no},
        {"txtPollingInterval", R::Key_PollingInterval, 0, 30, "30", "45", 45},
        {"OCR_Engine_ComboBox", R::Key_OCREngine, 0, 2, "OmniPage 14", "OmniPage 15", 3},
        {"UseOP_SilentMode_CheckBox", R::Key_UseOPSilentMode, 0, yes, "1", "0", no},
        {"chkHaltOnError", R::Key_HaltOnError, 0, no, "0", "1", yes},
        {"chkForceTIFOnly", R::Key_ForceTIFOnly, 0, yes, "1", "0", no},
        {"MaintainDate_CheckBox", R::Key_MaintainCreatedDate, 0, yes, "1", "0", no},
        // Tab 4.
        {"txtAuditPath", R::Key_AuditPath, 0, "/logs/a1", "/logs/a1", a2, a2},
        {"txtErrorPath", R::Key_ErrorPath, 0, "/logs/e1", "/logs/e1", e2, e2},
        {"chkEnableAuditLog", R::Key_EnableAuditLog, 0, yes, "1", "0", no},
        {"chkBackupAuditImages", R::Key_BackupAuditImages, 0, yes, "1", "0", no},
        {"chkBackupOCROutputText", R::Key_BackupOCROutputText, 0, yes, "1", "0", no},
        {"chkUpdateAuditDatabase", R::Key_UpdateAuditDatabase, 0, yes, "1", "0", no},
        {"chkPrintEachDocument", R::Key_PrintEachDocument, 0, yes, "1", "0", no},
        // Tab 5.
        {"txtOutboundFaxesPath", R::Key_OutboundFaxesPath, 0, "/fax/o1", "/fax/o1", o2, o2},
        {"chkDownloadEmails2", R::Key_DownloadEmails2, 0, yes, "1", "0", no},
        {"txtPOP3Server2_0", R::Key_POP3Server, 2, "pop.fax.example", "pop.fax.example", "pop3.fax.example",
         "pop3.fax.example"},
        {"txtPOP3Server2_1", R::Key_POP3Username, 2, "faxuser", "faxuser", "faxuser2", "faxuser2"},
        {"txtPOP3Server2_2", R::Key_POP3Password, 2, "faxpass", "faxpass", "faxpass2", "faxpass2"},
        {"chkGetFilenameFromEmailRecipientAddress", R::Key_GetFilenameFromEmailRecipientAddress, 0, yes, "1",
         "0", no},
        {"txtFaxNumberDiallingPrefix", R::Key_FaxNumberDiallingPrefix, 0, "9", "9", "0", "0"},
        {"txtFaxNumberKeepLeftOf", R::Key_FaxNumberKeepLeftOf, 0, "@", "@", " # ", "#"},
        {"txtFaxNumberKeepRightOf", R::Key_FaxNumberKeepRightOf, 0, "fax", "fax", "tel", "tel"},
        {"txtFaxFromMailSenders", R::Key_FaxFromMailSenders, 0, "a@example.com;b@example.com",
         "a@example.com;b@example.com", "c@example.com", "c@example.com"},
        {"txtFaxFromMailNumbers", R::Key_FaxFromMailNumbers, 0, "0123;0456", "0123;0456", "0789", "0789"},
    };
    return rows;
}

// Every setting of the Import, Enhancement, Processing, Logging and Faxing tabs, stored
// away from its default, shows in its control; each control given another value is
// stored by the Save button and read back from the settings file.
TEST_F(RouteFormSettingsTest, EverySettingShowsInItsControlAndTheSaveButtonStoresItsNewValue)
{
    useRoutes("Test;_Default");
    TempFolder other;
    // s1 is the fixture's own source folder, while s2 names a folder that does not exist yet, so
    // that the save can be seen to make it.
    const QString s1 = source.path(), s2 = other.file(QStringLiteral("in2"));
    const QList<RoundTripRow> rows =
        roundTripRows(s1, s2, other.file(QStringLiteral("audit2")), other.file(QStringLiteral("errors2")),
                      other.file(QStringLiteral("fax2")));
    Route_Class* route = root->CurrentRoute();
    ASSERT_NE(route, nullptr);
    // Sets the properties together before one Save. When two rows name the same property the later
    // one overwrites the earlier, so they must agree on the stored value.
    for (const RoundTripRow& row : rows)
        route->setValue(row.key, row.stored, row.index);
    ASSERT_TRUE(route->Save());

    Route_Form form;
    // Checks the whole loaded state before anything is changed, because one change can alter other
    // controls: ticking FTP unticks the sub-folders, whose row expects "1" here.
    for (const RoundTripRow& row : rows) {
        QWidget* w = control<QWidget>(form, row.control);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(shownBy(w), row.shown) << row.control.toStdString();
    }
    // The percentage lives in three controls. txtPct shows 75.5, while txtPctValue and the up-down
    // control hold the stored hundredths.
    EXPECT_EQ(form.txtPctValue->text(), QStringLiteral("7550"));
    EXPECT_EQ(form.spnUpDown->value(), 7550);

    // Applies the changes in table order on the one form, so they are saved together and a control
    // that spoils another's value is caught.
    for (const RoundTripRow& row : rows)
        if (!row.changed.isNull()) changeTo(control<QWidget>(form, row.control), row.changed);
    form.cmdSave->click();
    // None of the new values may raise a message, and the missing folder s2 is made without
    // asking.
    EXPECT_TRUE(boxes.prompts().isEmpty()) << boxes.prompts().join(u'\n').toStdString();
    EXPECT_TRUE(QFileInfo(s2).isDir()) << "the source folder is made";

    Route_Class* stored = freshRoute();
    ASSERT_NE(stored, nullptr);
    // Compares as text, so it does not matter whether a property comes back as a number or a
    // string: 8500 equals "8500", and a switch reads "true" or "false". The key name in the
    // message tells which property failed when several controls look alike.
    for (const RoundTripRow& row : rows)
        EXPECT_EQ(stored->value(row.key, row.index).toString(), row.saved.toString())
            << row.control.toStdString() << " " << stored->kind().keyNameOf(row.key, row.index).toStdString();
}

// Empty boxes: the crop border and the output resolutions store 0, the fixed page count 1;
// an empty PDF resolution or polling interval is no number and keeps the property.
TEST_F(RouteFormSettingsTest, EmptyNumberBoxesStoreTheirEmptyValueOrKeepTheProperty)
{
    // The second argument holds extra sections for the settings file, none here, and the third the
    // lines of the route's own section. Each start value differs from the value an emptied box
    // would store, so a 0 or 1 proves that the save wrote it, and a 300 or 30 that it left the
    // property alone.
    useRoutes("Test;_Default", QByteArray(),
              "CropBorderPixels=5\r\nOutputDensityH=300\r\nOutputDensityV=300\r\nFixedPageCount=4\r\n"
              "PDFImportResolution=300\r\nPollingInterval=30");
    Route_Form form;
    for (QLineEdit* box : {form.txtIECropBorderPixels, form.txtOutputDensityH, form.txtOutputDensityV,
                           form.txtFixedPageCount, form.PDFImportResolution_textbox, form.txtPollingInterval})
        box->clear();
    form.cmdSave->click();
    Route_Class* stored = freshRoute();
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->CropBorderPixels(), 0);
    EXPECT_EQ(stored->OutputDensityH(), 0);
    EXPECT_EQ(stored->OutputDensityV(), 0);
    EXPECT_EQ(stored->FixedPageCount(), 1);
    EXPECT_EQ(stored->PDFImportResolution(), 300);
    EXPECT_EQ(stored->PollingInterval(), 30);
}

// The rules between the controls: each row sets up the route, acts on a control and names
// the states that follow ("name=on/off" checked, "name=enabled/disabled").
struct InterlockRow
{
    // Reported through SCOPED_TRACE, since a failing check would otherwise not say which row it
    // belongs to.
    const char* name;
    // Lines of the route's section, separated by CR LF. They fix the starting state, which decides
    // the direction of a click: the same click ticks an empty box and unticks a ticked one.
    QByteArray routeKeys;
    // Runs once on a form that has just been loaded. It gets the form as an argument, so the table
    // can be built before any form exists.
    std::function<void(Route_Form&)> act;
    // "on" and "off" may name only check boxes and options, because the control is cast to a
    // button for them; "enabled" and "disabled" work for any control.
    QStringList expected;
};

TEST_F(RouteFormSettingsTest, ControlsEnableDisableAndClearOneAnother)
{
    // A sample rather than the full set: the controls of the first server, two of the column
    // labels and two controls of the fourth server, so an interlock that stops short of the last
    // row is noticed.
    const QStringList ftpRow0{"ChkFTPImportEnabled_0",    "txtFTPImportServer_0",   "FTP_Port_TextBox_0",
                              "txtFTPImportLogin_0",      "txtFTPImportPassword_0", "FTP_Folder_TextBox_0",
                              "ChkFTPImportAllowPlain_0", "txtFTPImportCAFile_0",   "FTP_ColumnLabels_0",
                              "FTP_ColumnLabels_7",       "ChkFTPImportEnabled_3",  "txtFTPImportCAFile_3"};
    // Pairs each name with one state: mailbox1 with "disabled" gives "txtPOP3Server1_0=disabled"
    // and so on for the other two boxes.
    const auto all = [](const QStringList& names, const char* state) {
        QStringList out;
        for (const QString& n : names)
            out << n + u'=' + QLatin1String(state);
        return out;
    };
    const QStringList mailbox1{"txtPOP3Server1_0", "txtPOP3Server1_1", "txtPOP3Server1_2"};
    // The sender and number boxes belong to the fax mailbox's group, as they are enabled and
    // disabled together with its account boxes.
    const QStringList mailbox2{"txtPOP3Server2_0", "txtPOP3Server2_1", "txtPOP3Server2_2",
                               "txtFaxFromMailSenders", "txtFaxFromMailNumbers"};
    // The starting state is chosen so that each action is a real change; clicking an option that
    // is already checked would toggle nothing. Note how the Remove box behaves: unticking
    // sub-folders by hand disables it but keeps its tick, while choosing the mailbox instead
    // disables it and clears the tick. The routing type and separator rows check the controls of
    // the types not chosen as well as those of the chosen one.
    const QList<InterlockRow> rows{
        {"sub-folders on", "ImportFTPFiles=True\r\nRemoveSubDirs=True",
         [](Route_Form& f) { f.chkProcessSubDirs->click(); },
         QStringList{"chkFTPFiles=off", "chkDownloadEmails1=off", "chkRemoveSubDirs=enabled",
                     "chkRemoveSubDirs=on"} +
             all(mailbox1, "disabled") + all(ftpRow0, "disabled")},
        {"sub-folders off",
         "ProcessSubDirs=True\r\nRemoveSubDirs=True",
         [](Route_Form& f) { f.chkProcessSubDirs->click(); },
         {"chkRemoveSubDirs=disabled", "chkRemoveSubDirs=on"}},
        {"mailbox on", "ProcessSubDirs=True\r\nRemoveSubDirs=True",
         [](Route_Form& f) { f.chkDownloadEmails1->click(); },
         QStringList{"chkFTPFiles=off", "chkProcessSubDirs=off", "chkRemoveSubDirs=off",
                     "chkRemoveSubDirs=disabled"} +
             all(mailbox1, "enabled")},
        {"mailbox off", "DownloadEmails1=True", [](Route_Form& f) { f.chkDownloadEmails1->click(); },
         all(mailbox1, "disabled")},
        {"FTP on", "DownloadEmails1=True", [](Route_Form& f) { f.chkFTPFiles->click(); },
         QStringList{"chkDownloadEmails1=off", "chkProcessSubDirs=off"} + all(ftpRow0, "enabled")},
        {"FTP off", "ImportFTPFiles=True", [](Route_Form& f) { f.chkFTPFiles->click(); },
         all(ftpRow0, "disabled")},
        {"fax mailbox on", "", [](Route_Form& f) { f.chkDownloadEmails2->click(); },
         all(mailbox2, "enabled")},
        {"fax mailbox off", "DownloadEmails2=True", [](Route_Form& f) { f.chkDownloadEmails2->click(); },
         all(mailbox2, "disabled")},
        {"BCR",
         "RoutingType=3",
         [](Route_Form& f) { f.RouteType_OptionButton[0]->click(); },
         {"BarcodeSettings_Button=enabled", "chkIERotateAutoBCR=enabled", "ZDX_ComboBox=disabled",
          "RouteZDXIndexFile_CheckBox=disabled"}},
        {"OCR",
         "RoutingType=0",
         [](Route_Form& f) { f.RouteType_OptionButton[1]->click(); },
         {"BarcodeSettings_Button=disabled", "chkIERotateAutoBCR=disabled", "ZDX_ComboBox=disabled",
          "RouteZDXIndexFile_CheckBox=disabled"}},
        {"ZDX",
         "RoutingType=0",
         [](Route_Form& f) { f.RouteType_OptionButton[3]->click(); },
         {"BarcodeSettings_Button=disabled", "chkIERotateAutoBCR=disabled", "ZDX_ComboBox=enabled",
          "RouteZDXIndexFile_CheckBox=enabled"}},
        {"fixed page count",
         "SeparatorType=3",
         [](Route_Form& f) { f.Separator_Options[0]->click(); },
         {"txtFixedPageCount=enabled", "lblPct=disabled", "txtPct=disabled", "spnUpDown=disabled",
          "Barcode_Settings_Button=disabled"}},
        {"separator pages",
         "SeparatorType=0",
         [](Route_Form& f) { f.Separator_Options[1]->click(); },
         {"txtFixedPageCount=disabled", "lblPct=enabled", "txtPct=enabled", "spnUpDown=enabled",
          "Barcode_Settings_Button=disabled"}},
        {"barcode separator",
         "SeparatorType=0",
         [](Route_Form& f) { f.Separator_Options[2]->click(); },
         {"txtFixedPageCount=disabled", "txtPct=disabled", "Barcode_Settings_Button=enabled"}},
        {"no separator",
         "SeparatorType=0",
         [](Route_Form& f) { f.Separator_Options[3]->click(); },
         {"txtFixedPageCount=disabled", "txtPct=disabled", "Barcode_Settings_Button=disabled"}},
        {"crop border on",
         "",
         [](Route_Form& f) { f.chkIECropBorder->click(); },
         {"txtIECropBorderPixels=enabled"}},
        {"crop border off",
         "CropBorder=True",
         [](Route_Form& f) { f.chkIECropBorder->click(); },
         {"txtIECropBorderPixels=disabled"}},
        {"OmniPage engine",
         "",
         [](Route_Form& f) { f.OCR_Engine_ComboBox->setCurrentIndex(1); },
         {"UseOP_SilentMode_CheckBox=enabled"}},
        {"own engine",
         "OCR_Engine=3",
         [](Route_Form& f) { f.OCR_Engine_ComboBox->setCurrentIndex(0); },
         {"UseOP_SilentMode_CheckBox=disabled"}},
    };
    // Each row gets its own settings and its own form, which is destroyed at the end of the pass,
    // so no row depends on what an earlier one clicked.
    for (const InterlockRow& row : rows) {
        SCOPED_TRACE(row.name);
        useRoutes("Test;_Default", QByteArray(), row.routeKeys);
        Route_Form form;
        row.act(form);
        for (const QString& expectation : row.expected) {
            // Splits at the first equals sign: "chkRemoveSubDirs=on" gives the name
            // chkRemoveSubDirs and the state "on".
            const QString name = expectation.section(u'=', 0, 0);
            const QString state = expectation.section(u'=', 1);
            QWidget* w = control<QWidget>(form, name);
            // A misspelt name ends the whole test here, before the pointer is used.
            ASSERT_NE(w, nullptr);
            // isEnabled also counts a disabled parent, so the check holds whether the form
            // disables the control itself or the container around it. It needs no visible window.
            if (state == QStringLiteral("enabled") || state == QStringLiteral("disabled"))
                EXPECT_EQ(w->isEnabled(), state == QStringLiteral("enabled")) << expectation.toStdString();
            else
                EXPECT_EQ(qobject_cast<QAbstractButton*>(w)->isChecked(), state == QStringLiteral("on"))
                    << expectation.toStdString();
        }
    }
}

// A route stored with both sub-folders and FTP on loads with only FTP ticked, and is
// saved so.
TEST_F(RouteFormSettingsTest, OnlyTheLastInboundSourceLoadedStaysOn)
{
    useRoutes("Test;_Default", QByteArray(), "ProcessSubDirs=True\r\nImportFTPFiles=True");
    Route_Form form;
    EXPECT_TRUE(form.chkFTPFiles->isChecked());
    EXPECT_FALSE(form.chkProcessSubDirs->isChecked());
    // The save goes by the boxes and not by the properties as loaded, so the stored
    // ProcessSubDirs=True becomes False although nobody clicked it.
    form.cmdSave->click();
    Route_Class* stored = freshRoute();
    ASSERT_NE(stored, nullptr);
    EXPECT_TRUE(stored->ImportFTPFiles());
    EXPECT_FALSE(stored->ProcessSubDirs());
}

// Any two or all three inbound sources stored on: the one loaded last (sub-folders, then
// mailbox, then FTP) stays on, and the save stores only it.
TEST_F(RouteFormSettingsTest, OfSeveralInboundSourcesTheLastLoadedIsSaved)
{
    const struct
    {
        const char* keys;
        // The expected ticks, both in the loaded form and in the saved route; exactly one is true
        // in each case, because the sources exclude one another.
        bool subDirs, mailbox, ftp;
    } cases[] = {
        {"ProcessSubDirs=True\r\nRemoveSubDirs=True\r\nDownloadEmails1=True", false, true, false},
        {"DownloadEmails1=True\r\nImportFTPFiles=True", false, false, true},
        {"ProcessSubDirs=True\r\nDownloadEmails1=True\r\nImportFTPFiles=True", false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        useRoutes("Test;_Default", QByteArray(), c.keys);
        {
            // The inner block destroys the form before the route is read back, so the checks below
            // see what was saved and not what a live form still holds.
            Route_Form form;
            EXPECT_EQ(form.chkProcessSubDirs->isChecked(), c.subDirs);
            EXPECT_EQ(form.chkDownloadEmails1->isChecked(), c.mailbox);
            EXPECT_EQ(form.chkFTPFiles->isChecked(), c.ftp);
            // Holds in each case, as none of them ends with sub-folders on, and the Remove box can
            // be used only together with them.
            EXPECT_FALSE(form.chkRemoveSubDirs->isEnabled());
            form.cmdSave->click();
        }
        Route_Class* stored = freshRoute();
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(stored->ProcessSubDirs(), c.subDirs);
        EXPECT_EQ(stored->DownloadEmails1(), c.mailbox);
        EXPECT_EQ(stored->ImportFTPFiles(), c.ftp);
        // The first case stores RemoveSubDirs as True, so this shows that losing the sub-folder
        // source while loading also clears the removal setting, and does not merely disable its
        // box.
        EXPECT_FALSE(stored->RemoveSubDirs());
    }
}

// Typed keys each box refuses are dropped; the rest is kept.
TEST_F(RouteFormSettingsTest, NumberBoxesTakeDigitsOnly)
{
    // Separator type 0 is the fixed page count, which keeps txtFixedPageCount enabled; a disabled
    // box would take no typed keys.
    useRoutes("Test;_Default", QByteArray(), "SeparatorType=0");
    Route_Form form;
    form.show();
    for (QLineEdit* box : {form.txtOutputDensityH, form.txtOutputDensityV, form.txtFixedPageCount,
                           form.PDFImportResolution_textbox}) {
        SCOPED_TRACE(box->objectName().toStdString());
        ASSERT_TRUE(box->isEnabled());
        // Empties the loaded value first, otherwise the typed digits would be added to it.
        box->clear();
        // Sent key by key, because setText would pass by the filter under test. The letters, minus
        // sign, point, blank and quotes fall out, and the four digits stay in their order.
        QTest::keyClicks(box, QStringLiteral("1a2-3. \"'x4"));
        EXPECT_EQ(box->text(), QStringLiteral("1234"));
    }
}

// The separator percentage in percent: 9000 shows 90, typing 85 stores 8500, the up-down
// control writes its hundredths as percent, and a text that is no number is refused.
TEST_F(RouteFormSettingsTest, SeparatorPercentageShowsPercentAndStoresHundredths)
{
    // Separator type 1 is the one that enables the percentage controls.
    useRoutes("Test;_Default", QByteArray(), "SeparatorType=1\r\nSeperatorPageWhitePercent=9000");
    Route_Form form;
    // Needed for the visibility check below: a child of a window that is not shown reports itself
    // as not visible, so the check would pass even for a control that was not hidden.
    form.show();
    EXPECT_EQ(form.txtPct->text(), QStringLiteral("90"));
    EXPECT_EQ(form.txtPctValue->text(), QStringLiteral("9000"));
    EXPECT_FALSE(form.txtPctValue->isVisible());

    form.txtPct->clear();
    QTest::keyClicks(form.txtPct, QStringLiteral("85"));
    EXPECT_EQ(form.txtPctValue->text(), QStringLiteral("8500"));
    // The up-down control has to follow the typed text, because its next step starts from its own
    // value.
    EXPECT_EQ(form.spnUpDown->value(), 8500);
    form.cmdSave->click();
    ASSERT_NE(freshRoute(), nullptr);
    EXPECT_EQ(freshRoute()->SeperatorPageWhitePercent(), 8500);

    // One step is 100 hundredths, a whole percent: 8500 becomes 8600, and the text box shows 86.
    form.spnUpDown->stepUp();
    EXPECT_EQ(form.txtPct->text(), QStringLiteral("86"));
    EXPECT_EQ(form.txtPctValue->text(), QStringLiteral("8600"));

    // The text arrives in one change and ends in the letter o, so it cannot be read as a number.
    form.txtPct->setText(QStringLiteral("9o"));
    // The list must hold exactly this message, which also proves that clearing the box, typing 85,
    // saving and stepping raised none.
    EXPECT_EQ(boxes.prompts(), QStringList{QStringLiteral("Invalid number, please re-enter.")});
    // value(0) gives a default request when the list is empty, so a missing message fails the
    // check instead of reading past the end. The mask leaves the low four bits of the style out of
    // the comparison.
    EXPECT_EQ(boxes.requests().value(0).style & 0xF0, MsgBoxStyle::Critical);
    EXPECT_EQ(form.txtPctValue->text(), QStringLiteral("8600")) << "the hidden value is kept";
}

// The crop border: a negative value is refused and reset to 0, a text that is no whole
// number (a lone minus sign typed) is refused.
TEST_F(RouteFormSettingsTest, CropBorderPixelsRefusesNegativeAndInvalidValues)
{
    // The pixel box is disabled while the crop border is off, so it has to be on for the typed
    // keys to arrive.
    useRoutes("Test;_Default", QByteArray(), "CropBorder=True");
    Route_Form form;
    form.show();
    form.txtIECropBorderPixels->clear();
    // insert puts both characters in as one change, so the form sees -5 as a number and reports
    // the range. Typed key by key, the minus sign would arrive alone and raise the other message,
    // as the next step shows. The reset to 0 changes the text again but must add no second
    // message.
    form.txtIECropBorderPixels->insert(QStringLiteral("-5"));
    EXPECT_EQ(boxes.prompts(), QStringList{QStringLiteral("Crop Border Pixels must be >= 0")});
    EXPECT_EQ(form.txtIECropBorderPixels->text(), QStringLiteral("0"));

    // A new recorder starts with an empty list, so the message of the step before does not count
    // here.
    MsgBoxRecorder typed;
    form.txtIECropBorderPixels->clear();
    QTest::keyClicks(form.txtIECropBorderPixels, QStringLiteral("-"));
    EXPECT_EQ(typed.prompts(), QStringList{QStringLiteral(
                                   "Invalid Crop Border Pixels, please re-enter.  Value must be >= 0")});
    EXPECT_EQ(typed.requests().value(0).style & 0xF0, MsgBoxStyle::Critical);

    // Shows that neither emptying the box nor the half-typed value 2 on the way to 25 raises a
    // message.
    MsgBoxRecorder valid;
    form.txtIECropBorderPixels->clear();
    QTest::keyClicks(form.txtIECropBorderPixels, QStringLiteral("25"));
    EXPECT_TRUE(valid.prompts().isEmpty());
}

// Rules of a Folder route (A, B and UNMATCHED).
const QByteArray kFolderRules =
    "\r\n[Routing_Test_A]\r\nTargetPath=\"/a\"\r\n\r\n[Routing_Test_B]\r\nTargetPath=\"/b\"\r\n";
// Routing type 2 is Folder. The names A and B in RoutingRules match the sections [Routing_Test_A]
// and [Routing_Test_B] above. The interval of 30 serves as a marker: the test enters 45, and
// whichever value is stored afterwards tells whether a save took place.
const QByteArray kFolderRoute = "RoutingType=2\r\nRoutingRules=\"A;B;UNMATCHED\"\r\nPollingInterval=30";

// The Save button of a Folder route with other rules asks first: Cancel saves nothing, OK
// leaves the route with only UNMATCHED.
TEST_F(RouteFormSettingsTest, SavingAFolderRouteAsksBeforeItDropsTheOtherRules)
{
    useRoutes("Test;_Default", kFolderRules, kFolderRoute);
    Route_Form form;
    // If the route did not load as a Folder route, the save would have no reason to ask and the
    // checks below would mislead.
    ASSERT_TRUE(form.RouteType_OptionButton[2]->isChecked());
    form.txtPollingInterval->setText(QStringLiteral("45"));

    // The answer has to be queued before the click, because the question is asked and answered
    // while click is still running.
    boxes.queueAnswer(MsgBoxResult::Cancel);
    form.cmdSave->click();
    // Stops the test if no question came, since the lines below index the first request directly.
    ASSERT_EQ(boxes.requests().size(), 1);
    EXPECT_EQ(boxes.requests()[0].prompt,
              QStringLiteral("Only the 'Unmatched' rule will be saved when using Folder based routing\r\n\r\n"
                             "Delete other rules?"));
    EXPECT_EQ(boxes.requests()[0].title, QStringLiteral("Delete unsed rules?"));
    EXPECT_EQ(boxes.requests()[0].style, MsgBoxStyle::OKCancel + MsgBoxStyle::Question);
    ASSERT_NE(freshRoute(), nullptr);
    EXPECT_EQ(freshRoute()->PollingInterval(), 30) << "Cancel saves nothing";
    EXPECT_EQ(freshRoute()->RoutingRules().names(), (QStringList{"A", "B", "UNMATCHED"}));

    boxes.queueAnswer(MsgBoxResult::OK);
    // Cancel left the form as it was, with 45 still in the box and Folder still chosen, so the
    // same button asks again and this time stores both.
    form.cmdSave->click();
    // The recorder keeps counting over the test: one question for each of the two saves.
    EXPECT_EQ(boxes.requests().size(), 2);
    Route_Class* stored = freshRoute();
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->PollingInterval(), 45);
    EXPECT_EQ(stored->RoutingRules().names(), QStringList{QStringLiteral("UNMATCHED")});
    // Looks at the raw file, because a rule missing from the route's list could still leave its
    // section behind.
    EXPECT_FALSE(settingsFile().contains("[Routing_Test_A]")) << "the rules' sections are purged";
    EXPECT_FALSE(settingsFile().contains("[Routing_Test_B]"));
}

// Choosing Folder and then closing the window or pressing Run Routing asks the Save
// button's question first: Cancel keeps the window as it is (open, not routing) and saves
// nothing; OK leaves the route with only UNMATCHED.
TEST_F(RouteFormSettingsTest, ClosingOrRunningAfterChoosingFolderAsksBeforeItDropsTheOtherRules)
{
    struct Case
    {
        // The object name of the button that ends the editing: CmdExit closes the window and
        // cmdStartRouting runs the routing.
        const char* button;
        int answer;
    };
    for (const Case c :
         {Case{"CmdExit", MsgBoxResult::Cancel}, Case{"CmdExit", MsgBoxResult::OK},
          Case{"cmdStartRouting", MsgBoxResult::Cancel}, Case{"cmdStartRouting", MsgBoxResult::OK}}) {
        SCOPED_TRACE(std::string(c.button) + (c.answer == MsgBoxResult::OK ? " OK" : " Cancel"));
        // The route is stored as type 1, so Folder is chosen only in the form. The stored type
        // then tells whether the choice was saved.
        useRoutes("Test;_Default", kFolderRules,
                  "RoutingType=1\r\nRoutingRules=\"A;B;UNMATCHED\"\r\nPollingInterval=30");
        // A recorder for each case lets the count below start from zero.
        MsgBoxRecorder answered;
        answered.queueAnswer(c.answer);
        {
            Route_Form form;
            form.RouteType_OptionButton[2]->click();
            control<QPushButton>(form, QLatin1String(c.button))->click();
            // Exactly one question in total: choosing the Folder option asks nothing by itself,
            // and the button asks once.
            ASSERT_EQ(answered.requests().size(), 1);
            EXPECT_EQ(answered.requests()[0].title, QStringLiteral("Delete unsed rules?"));
            EXPECT_EQ(answered.requests()[0].style, MsgBoxStyle::OKCancel + MsgBoxStyle::Question);
            const bool ok = c.answer == MsgBoxResult::OK;
            if (QLatin1String(c.button) == QLatin1String("CmdExit"))
                EXPECT_EQ(settingsFile().contains("Route_Left"), ok)
                    << "Cancel closes nothing, saves nothing";
            else
                EXPECT_EQ(RoutingState().RoutingActive, ok) << "Cancel starts nothing";
            Route_Class* stored = freshRoute();
            ASSERT_NE(stored, nullptr);
            // After Cancel the stored type is still 1, although the form goes on showing Folder.
            EXPECT_EQ(stored->RoutingType(), ok ? 2 : 1);
            EXPECT_EQ(stored->RoutingRules().names(),
                      (ok ? QStringList{QStringLiteral("UNMATCHED")} : QStringList{"A", "B", "UNMATCHED"}));
            // Ends the run that the last case starts before its form is destroyed.
            form.cmdStopRouting->click();
        }
    }
}

// A typed polling interval outside 1 to 999 seconds is refused by the save with the
// reason, and the stored one kept; 1 and 999 are stored.
TEST_F(RouteFormSettingsTest, APollingIntervalOutsideOneTo999IsRefused)
{
    const struct
    {
        const char* typed;
        // Also tells the two outcomes apart: 30, the interval the route starts with, means
        // refused. A case for an accepted value must therefore not use 30, or the test would
        // expect a message for it.
        int stored;
    } cases[] = {{"0", 30}, {"-3", 30}, {"1000", 30}, {"1", 1}, {"999", 999}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        useRoutes("Test;_Default", QByteArray(), "PollingInterval=30");
        Route_Form form;
        // Set directly, so that "-3" reaches the save as it stands, whatever the box does with
        // typed keys.
        form.txtPollingInterval->setText(QLatin1String(c.typed));
        // Made after the text is set, so it records what the save itself reports.
        MsgBoxRecorder saved;
        form.cmdSave->click();
        if (c.stored == 30) {
            EXPECT_EQ(saved.prompts(),
                      QStringList{QStringLiteral("Invalid Polling Interval ") + QLatin1String(c.typed) +
                                  QStringLiteral(", please enter 1 to 999 seconds. The route "
                                                 "keeps its polling interval of 30 seconds.")});
            EXPECT_EQ(saved.requests().value(0).style, MsgBoxStyle::Exclamation);
        } else {
            EXPECT_TRUE(saved.prompts().isEmpty());
        }
        ASSERT_NE(freshRoute(), nullptr);
        EXPECT_EQ(freshRoute()->PollingInterval(), c.stored);
        // After the save the box shows the stored value again: for "1000" it goes back to "30", so
        // the window does not keep a number that the route does not have.
        EXPECT_EQ(form.txtPollingInterval->text(), QString::number(c.stored)) << "the route loaded again";
    }
}

// A source folder that cannot be made is reported, and the route is saved with it.
TEST_F(RouteFormSettingsTest, ASourceFolderThatCannotBeMadeIsReportedAndSaved)
{
    useRoutes("Test;_Default");
    // A plain file where a parent folder is needed makes creating the folder fail on any system,
    // without depending on access rights.
    tmp.write(QStringLiteral("plainfile"), "x");
    const QString folder = tmp.file(QStringLiteral("plainfile/inbound"));
    Route_Form form;
    form.txtSourcePath->setText(folder);
    form.cmdSave->click();
    EXPECT_EQ(boxes.prompts(),
              QStringList{QStringLiteral("Import Directory ") + folder + QStringLiteral(" does not exist!")});
    EXPECT_EQ(boxes.requests().value(0).style & 0xF0, MsgBoxStyle::Critical);
    ASSERT_NE(freshRoute(), nullptr);
    // The message is a report and not a refusal: the save goes on and keeps the path as entered.
    EXPECT_EQ(freshRoute()->SourcePath(), folder);
}

// A source folder written with backslashes is made as the routing pass reads it: the
// same folder with the separators of this system.
TEST_F(RouteFormSettingsTest, ASourceFolderWithBackslashesIsMadeWhereThePassLooksForIt)
{
    useRoutes("Test;_Default");
    // Mixes the system's own path with backslashes. Where the backslash is no separator, using the
    // text as it stands would make one folder with backslashes in its name.
    const QString folder = tmp.path() + QStringLiteral("\\inbound\\scans");
    Route_Form form;
    form.txtSourcePath->setText(folder);
    form.cmdSave->click();
    EXPECT_TRUE(boxes.prompts().isEmpty());
    // Looks for the nested folder through Qt with forward slashes, independently of the conversion
    // being tested, while the next check asks for it by the text as entered.
    EXPECT_TRUE(QFileInfo(tmp.file(QStringLiteral("inbound/scans"))).isDir());
    EXPECT_TRUE(FileSystem::FolderExists(folder));
    ASSERT_NE(freshRoute(), nullptr);
    // The route keeps the backslashes; the separators are converted when the path is used, not
    // when it is stored.
    EXPECT_EQ(freshRoute()->SourcePath(), folder);
}

// The ZDX list holds the ZDX names and selects LastZDXName without regard to case; a
// route's template that is no ZDX selects nothing.
TEST_F(RouteFormSettingsTest, TheZdxListSelectsTheStoredNamesWithoutRegardToCase)
{
    // Differs from the list's entry "Forms" only in case, and the list must show its own spelling.
    useRoutes("Test;_Default", QByteArray(), "ROUTINGTemplateName=\"forms\"");
    {
        Route_Form form;
        EXPECT_EQ(entries(*form.ZDX_ComboBox), (QStringList{"Forms", "Letters", "_Default"}));
        EXPECT_EQ(form.ZDX_ComboBox->currentText(), QStringLiteral("Forms"));
    }
    useRoutes("Test;_Default", QByteArray(), "ROUTINGTemplateName=\"Gone\"");
    // Set before the form is made, so the next check shows that loading the route goes by its own
    // template and does not fall back on the last used name.
    RequireUserSettings().setLastZDXName(QStringLiteral("LETTERS"));
    Route_Form form;
    EXPECT_EQ(form.ZDX_ComboBox->currentIndex(), -1) << "a template that is no ZDX selects nothing";
    // RestoreForm is the step that applies LastZDXName: "LETTERS" selects the entry "Letters",
    // although the route's own template matched nothing.
    form.RestoreForm();
    EXPECT_EQ(form.ZDX_ComboBox->currentText(), QStringLiteral("Letters"));
}

// The tool tips that state a rule of use.
TEST_F(RouteFormSettingsTest, ControlsCarryTheirRulesOfUseAsToolTips)
{
    useRoutes("Test;_Default");
    Route_Form form;
    // Pairs of control name and full tool tip. The comparison is exact, so changing a tip's
    // wording or punctuation in the form means changing it here too.
    const QList<std::pair<const char*, const char*>> tips{
        {"txtSourcePath",
         "Default import directory for documents requiring routing via directory, email or FTP"},
        {"PDFImportResolution_textbox",
         "Enter the resolution to be used when importing PDF's (e.g. 200, 0 = auto detect)"},
        {"txtPollingInterval", "Enter the polling interval in seconds (1-999)"},
        {"txtFixedPageCount",
         "0 defaults to using separator pages, >=1 documents are split based on this value"},
        {"txtPct", "Percentage of white pixels that defines a separator page (e.g. 20% white = 80% black)"},
        {"txtIECropBorderPixels", "Use 0 for auto cropping, otherwise > 0 for manual cropping"},
        {"txtOutputDensityH", "Change the horizontal output resolution, 0 = leave as is, > 0 is new value"},
        {"txtOutputDensityV", "Change the vertical output resolution, 0 = leave as is, > 0 is new value"},
        {"RouteType_OptionButton_0", "Use Barcode Recognition on the document first page"},
        {"RouteType_OptionButton_1", "Use Optical Character Recognition on the document first page"},
        {"RouteType_OptionButton_3", "Use ZDX template recognition on the document first page"},
        {"RouteZDXIndexFile_CheckBox", "If a ZDX index file exists, route it as well as the image file."},
        {"MaintainDate_CheckBox", "Apply the imported TIFF's created date to the output TIFF"},
        {"txtFaxNumberDiallingPrefix", "Enter 0 as a prefix to dial a using an internal/PABX phone line, or "
                                       "leave blank when using an outside "
                                       "line"},
        {"chkGetFilenameFromEmailRecipientAddress",
         "requires the use of an SMTP server forwarding all emails to a catch email address"},
        {"cmdStartRouting", "Run routing in a window, rather than running it as a service"},
        {"Delete_Button", "Delete the selected Routing Type"},
    };
    for (const auto& [name, tip] : tips) {
        QWidget* w = control<QWidget>(form, QLatin1String(name));
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->toolTip(), QString::fromUtf8(tip)) << name;
    }
    // These two tips are checked for one phrase alone, the rule that matters to the user, so the
    // rest of their text may change freely.
    for (QLineEdit* box : {form.txtFaxFromMailSenders, form.txtFaxFromMailNumbers})
        EXPECT_TRUE(box->toolTip().contains(QStringLiteral("nothing that came by mail is faxed")));
}

} // namespace
