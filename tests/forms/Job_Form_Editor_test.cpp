// The job editor from the operator's side: the job list (New, Copy, Delete) persisted in
// the settings file, every tab's controls round-tripping their job properties, Close
// storing nothing (also of the controls that change the job at once), and the save's
// validations.

#include "FormsTestSupport.h"
#include "audit/Audit_Code_Database.h"
#include "audit/Audit_Code_Writers.h"
#include "forms/BarcodeSettings_Form.h"
#include "forms/ImportFileType_Form.h"
#include "forms/InputBox_Dialog.h"
#include "forms/Job_Form.h"
#include "forms/OutputImageOptions_Form.h"
#include "forms/Password_Form.h"
#include "foundation/Network_Code.h"
#include "foundation/StartupGlobals.h"
#include "platform/db/DbConnection.h"
#include "platform/ini/ProfileFile.h"
#include "settings/JobSettings_Class.h"
#include "settings/JobsSettings_Collection.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"
#include "settings/VelmoraSettings_Class.h"
#include "support/MsgBoxRecorder.h"
#include "support/TempFolder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QTest>

#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

namespace {

class JobEditorTest : public CaptureSettingsTest
{
protected:
    QString settingsFile() const { return tmp.file(QStringLiteral("Velmora.cfg")); }
    // The settings file but the window's place ("Actions_..."), which every close keeps.
    QByteArray settingsBytes() const
    {
        QByteArray kept;
        for (const QByteArray& line : TempFolder::read(settingsFile()).split('\n'))
            if (!line.startsWith("Actions_")) kept += line + '\n';
        return kept;
    }

    // Opens the editor for an operator's new document and runs the steps in it.
    void inEditor(const std::function<void(Job_Form&)>& steps)
    {
        Job_Form window;
        if (m_prepare) m_prepare(window);
        int shown = 0;
        ModalAnswer answer([&](QWidget& w) {
            if (auto* ask = qobject_cast<InputBox_Dialog*>(&w)) {
                if (m_names.isEmpty()) return int(QDialog::Rejected);
                ask->txtInput->setText(m_names.takeFirst());
                return int(QDialog::Accepted);
            }
            if (&w != &window) return int(QDialog::Rejected);
            ++shown;
            // The full layout, as the operator opens it (no job password is set).
            if (window.cmdDetails->text() == QLatin1String("Show")) window.cmdDetails->click();
            steps(window);
            window.cmdExit->click();
            return window.result();
        });
        EXPECT_FALSE(window.ShowActionsForm(QString(), -1, 0)) << "nothing was scanned or imported";
        EXPECT_EQ(shown, 1);
    }

    // The settings file read by a new start of the program.
    void freshStart()
    {
        InstallSettings(nullptr);
        root.reset();
        ProfileFile::DropCache();
        root = std::make_unique<VelmoraSettings_Class>();
        root->MainStore().setFileName(settingsFile());
        ASSERT_TRUE(root->Load());
        InstallSettings(root.get());
    }

    JobSettings_Class& job(const QString& name)
    {
        auto item = root->UserSettings().Jobs().Item(name);
        EXPECT_TRUE(item) << name.toStdString();
        if (!item->isLoaded()) {
            EXPECT_TRUE(item->Load());
        }
        return *item;
    }

    QStringList m_names;                      // the answers typed into the name box, in order
    std::function<void(Job_Form&)> m_prepare; // what the opener hands the window first
    // Job keys naming input and output folders that exist (the Save button checks them).
    QByteArray folderKeys()
    {
        QDir().mkpath(m_folders.file(QStringLiteral("in")));
        QDir().mkpath(m_folders.file(QStringLiteral("out")));
        return "DefInputDirectory=\"" + m_folders.file(QStringLiteral("in")).toUtf8() +
               "\"\r\nDefOutputDirectory=\"" + m_folders.file(QStringLiteral("out")).toUtf8() + "\"\r\n";
    }
    TempFolder m_folders;
};

TEST_F(JobEditorTest, NewCopyAndDeleteArePersistedAndReadBackByAFreshStart)
{
    useJob("ProfileFileType=\"PDF\"\r\nFixedPageCount=4");
    MsgBoxRecorder boxes(MsgBoxResult::Yes);
    m_names = {QStringLiteral("Mail [1]"), QStringLiteral("Mail"),  // refused, then taken
               QStringLiteral("Scan 2"), QStringLiteral("Letters"), // a copy renamed: in use, then free
               QStringLiteral("a<b")};
    inEditor([&](Job_Form& w) {
        w.New_Button->click();
        EXPECT_EQ(w.lstSettings->currentText(), QStringLiteral("Mail"));
        EXPECT_EQ(root->UserSettings().LastSettingName(), QStringLiteral("Mail"));
        // Copy of "Scan": the box proposes "Scan 2".
        w.lstSettings->setCurrentIndex(w.lstSettings->findText(QStringLiteral("Scan")));
        w.lstSettings_Click();
        QString proposed;
        {
            ModalAnswer proposal([&](QWidget& ask) {
                auto& box = static_cast<InputBox_Dialog&>(ask);
                proposed = box.txtInput->text();
                return int(QDialog::Accepted);
            });
            w.Copy_Button->click();
        }
        EXPECT_EQ(proposed, QStringLiteral("Scan 2"));
        EXPECT_EQ(w.lstSettings->currentText(), QStringLiteral("Scan 2"));
        EXPECT_EQ(w.FileFormat_ComboBox->currentText(), QStringLiteral("PDF")); // the copy's settings
        // Rename by copy: "Scan 2" is taken, "Letters" is not.
        w.Copy_Button->click();
        EXPECT_EQ(w.lstSettings->currentText(), QStringLiteral("Letters"));
        // A typed name loses the characters a file name cannot hold.
        w.New_Button->click();
        EXPECT_EQ(w.lstSettings->currentText(), QStringLiteral("ab"));
        // Delete "Scan 2"; the entry before it is selected.
        w.lstSettings->setCurrentIndex(w.lstSettings->findText(QStringLiteral("Scan 2")));
        w.lstSettings_Click();
        const int at = w.lstSettings->currentIndex();
        w.Delete_Button->click();
        EXPECT_EQ(w.lstSettings->findText(QStringLiteral("Scan 2")), -1);
        EXPECT_EQ(w.lstSettings->currentIndex(), at - 1);
        // The built-in job cannot go.
        w.lstSettings->setCurrentIndex(w.lstSettings->findText(QStringLiteral("_Default")));
        w.Delete_Button->click();
    });
    const QStringList prompts = boxes.prompts();
    ASSERT_GE(prompts.size(), 4);
    EXPECT_TRUE(prompts[0].startsWith(QStringLiteral("Job name Mail [1] contains a character")));
    EXPECT_EQ(prompts[1], QStringLiteral("Job name Scan 2 is already in use, try another name"));
    EXPECT_EQ(prompts[2], QStringLiteral("Are you sure you want to delete jobtype Scan 2?"));
    EXPECT_EQ(prompts[3], QStringLiteral("You are not allowed to delete the default entry from the list"));

    freshStart();
    const QStringList names = root->UserSettings().Jobs().jobnames();
    for (const char* name : {"Scan", "Mail", "Letters", "ab", "_Default"})
        EXPECT_TRUE(names.contains(QString::fromLatin1(name))) << name;
    EXPECT_FALSE(names.contains(QStringLiteral("Scan 2")));
    EXPECT_FALSE(names.contains(QStringLiteral("Mail [1]")));
    EXPECT_EQ(job(QStringLiteral("Letters")).ProfileFileType(), QStringLiteral("PDF"));
    EXPECT_EQ(job(QStringLiteral("Letters")).FixedPageCount(), 4);
    EXPECT_EQ(job(QStringLiteral("Mail")).ProfileFileType(), QStringLiteral("TIF"));
    EXPECT_FALSE(settingsBytes().contains("Settings_Scan 2"));
}

// A value other than the built-in default that the control can show.
QVariant otherValue(const JobControlBinding& b, const QVariant& builtIn)
{
    switch (b.kind) {
    case JobControlBinding::Kind::Check:
        return !builtIn.toBool();
    case JobControlBinding::Kind::NumberBox:
        return builtIn.toInt() + 7;
    case JobControlBinding::Kind::TextBox:
        return QStringLiteral("v_") + b.property;
    case JobControlBinding::Kind::ListText: {
        auto* list = static_cast<QComboBox*>(b.control);
        const QString last = list->itemText(list->count() - 1);
        return last != builtIn.toString() ? last : list->itemText(1);
    }
    case JobControlBinding::Kind::ListIndex: {
        const int last = static_cast<QComboBox*>(b.control)->count() - 1;
        return last != builtIn.toInt() ? last : 0;
    }
    case JobControlBinding::Kind::Options: {
        const int last = static_cast<int>(b.options.size()) - 1;
        return last != builtIn.toInt() ? last : 0;
    }
    }
    return {};
}

TEST_F(JobEditorTest, EveryTabControlRoundTripsItsJobProperty)
{
    useJob("IntegrationType=\"ODMA\"\r\nZDXName=\"Invoices\"");
    TempFolder folders;
    QDir().mkpath(folders.file(QStringLiteral("in")));
    QDir().mkpath(folders.file(QStringLiteral("out")));
    // Values that the tabs' own rules would otherwise change at load.
    const QMap<QString, QVariant> fixed = {
        {QStringLiteral("DefInputDirectory"), folders.file(QStringLiteral("in"))},
        {QStringLiteral("DefOutputDirectory"), folders.file(QStringLiteral("out"))},
        {QStringLiteral("UseAutoNaming"), true},                   // else "Prompt for Settings" is not stored
        {QStringLiteral("DeleteImportFileAfterProfiling"), false}, // EDRMS import unticks both
        {QStringLiteral("DeleteFileAfterImporting"), false},
    };
    QMap<QString, QVariant> expected;
    Job_Form probe;
    JobSettings_Class defaults(QStringLiteral("Defaults"));
    JobSettings_Class& stored = *root->CurrentJob();
    for (const JobControlBinding& b : probe.Bindings()) {
        const QVariant value = fixed.value(b.property, otherValue(b, b.get(defaults)));
        expected.insert(b.property + QString::number(quintptr(b.control)), value);
        b.set(stored, value);
    }
    ASSERT_GT(expected.size(), 130);
    ASSERT_TRUE(stored.Save());

    MsgBoxRecorder boxes;
    inEditor([&](Job_Form& w) {
        // Each control shows its property: storing it into a blank job gives the value.
        for (const JobControlBinding& b : w.Bindings()) {
            JobSettings_Class shown(QStringLiteral("Shown"));
            b.save(shown);
            const QVariant want = fixed.value(b.property, otherValue(b, b.get(defaults)));
            EXPECT_EQ(b.get(shown), want)
                << b.property.toStdString() << " (" << b.control->objectName().toStdString() << ")";
        }
        w.cmdSaveSettings->click();
    });
    EXPECT_TRUE(boxes.prompts().isEmpty()) << boxes.prompts().join(u'|').toStdString();

    freshStart();
    JobSettings_Class& read = *root->CurrentJob();
    for (const JobControlBinding& b : probe.Bindings()) {
        const QVariant want = fixed.value(b.property, otherValue(b, b.get(defaults)));
        EXPECT_EQ(b.get(read), want) << b.property.toStdString();
    }
    EXPECT_EQ(read.IntegrationType(), QStringLiteral("ODMA"));
}

TEST_F(JobEditorTest, CloseStoresNothingNotEvenWhatTheTabsChangeAtOnce)
{
    useJob("ProfileFileType=\"TIF\"\r\nUseSecureTIFFormat=True\r\nIntegrationType=\"EMAIL\"");
    const QByteArray before = settingsBytes();
    MsgBoxRecorder boxes;
    inEditor([&](Job_Form& w) {
        w.FileFormat_ComboBox->setCurrentText(QStringLiteral("PDF"));
        w.FileFormat_ComboBox->activated(w.FileFormat_ComboBox->currentIndex());
        EXPECT_EQ(w.FileOptions_Label->text(), QStringLiteral("Options: Multi-page, Image Only"));
        EXPECT_EQ(w.EditedJob()->ProfileFileType(), QStringLiteral("PDF"));
        w.lstIntegrationType->setCurrentText(QStringLiteral("TRIM Captura 4.3"));
        w.lstIntegrationType->activated(w.lstIntegrationType->currentIndex());
        EXPECT_TRUE(w.EditedJob()->UseUncompressedColourTIFS());
        w.chkIEDespeckle3->setChecked(true);
        w.chkUseLandscape->setChecked(true);
    });
    EXPECT_EQ(settingsBytes(), before);
    ProfileFile::DropCache();
    freshStart();
    EXPECT_EQ(root->CurrentJob()->ProfileFileType(), QStringLiteral("TIF"));
    EXPECT_TRUE(root->CurrentJob()->UseSecureTIFFormat());

    // A later save of the job stores none of the abandoned changes.
    inEditor([&](Job_Form& w) { w.cmdSaveSettings->click(); });
    freshStart();
    JobSettings_Class& job = *root->CurrentJob();
    EXPECT_EQ(job.ProfileFileType(), QStringLiteral("TIF"));
    EXPECT_TRUE(job.UseSecureTIFFormat());
    EXPECT_FALSE(job.UseUncompressedColourTIFS());
    EXPECT_EQ(job.IntegrationType(), QStringLiteral("EMAIL"));
    EXPECT_FALSE(job.IEDespeckle3());
    EXPECT_FALSE(job.UseLandscape());
}

TEST_F(JobEditorTest, SaveRefusesWithTheMessagesAndWritesNothing)
{
    const struct
    {
        const char* name;
        std::function<void(Job_Form&)> edit;
        const char* message;
    } cases[] = {
        {"text output without OmniPage",
         [](Job_Form& w) { w.FileFormat_ComboBox->setCurrentText(QStringLiteral("RTF")); },
         "RTF, TXT and XLS file output formats are currently only supported through the Omnipage OCR "
         "engine."},
        {"custom paper with one size",
         [](Job_Form& w) {
             w.txtCustomHeight->setEnabled(true);
             w.txtCustomHeight->setText(QStringLiteral("11"));
             w.txtCustomWidth->clear();
         },
         "Invalid Custom Paper Size"},
        {"base name with a file character",
         [](Job_Form& w) {
             w.chkAutoNaming->setChecked(true);
             w.txtImageBaseFilename->setText(QStringLiteral("a|b_"));
         },
         "Invalid Syntax or Characters in Base Filename."},
    };
    for (const auto& c : cases) {
        useJob("ImageBaseNumber=5");
        const QByteArray before = settingsBytes();
        MsgBoxRecorder boxes;
        inEditor([&](Job_Form& w) {
            c.edit(w);
            w.txtImageBaseNumber->setText(QStringLiteral("9"));
            EXPECT_FALSE(w.SaveSettings_Click(true)) << c.name;
        });
        // The folder checks of the Save button come first; the refusal is the last message.
        ASSERT_FALSE(boxes.prompts().isEmpty()) << c.name;
        EXPECT_TRUE(boxes.prompts().last().startsWith(QString::fromLatin1(c.message)))
            << c.name << ": " << boxes.prompts().join(u'|').toStdString();
        EXPECT_EQ(settingsBytes(), before) << c.name;
    }
}

TEST_F(JobEditorTest, SeparationMethodShowsAndStoresFixedPageCount)
{
    const struct
    {
        const char* stored;
        int option;        // the option set at load (-1: none)
        const char* box;   // the count box at load
        int choose;        // the option the operator chooses (-1: none)
        const char* typed; // then types into the count box (nullptr: leaves it)
        int32_t count;
        bool useFixed;
    } cases[] = {
        {"-1", 2, "-1", -1, nullptr, -1, true}, {"6", 0, "6", -1, nullptr, 6, true},
        {"0", 1, "0", 0, "", 1, true}, // fixed count with an empty box stores 1
        {"3", 0, "3", 1, nullptr, 0, false},    {"0", 1, "0", 2, nullptr, -1, true},
    };
    for (const auto& c : cases) {
        useJob(QByteArray("UseBatchScanning=True\r\nFixedPageCount=") + c.stored);
        MsgBoxRecorder boxes;
        inEditor([&](Job_Form& w) {
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(w.optSeparator[i]->isChecked(), i == c.option) << c.stored;
            EXPECT_EQ(w.txtFixedPageCount->text(), QString::fromLatin1(c.box));
            EXPECT_EQ(w.cmdBarcode1Settings->isEnabled(), c.option == 2);
            if (c.choose >= 0) w.optSeparator[c.choose]->click();
            if (c.typed) w.txtFixedPageCount->setText(QString::fromLatin1(c.typed));
            w.cmdSaveSettings->click();
        });
        freshStart();
        EXPECT_EQ(root->CurrentJob()->FixedPageCount(), c.count) << c.stored << " " << c.choose;
        EXPECT_EQ(root->CurrentJob()->UseFixedPageCount(), c.useFixed) << c.stored << " " << c.choose;
    }
}

TEST_F(JobEditorTest, RestrictedModesLockTheJobListAndTheSettingsButScanAndOutput)
{
    useJob("");
    const struct
    {
        int32_t mode;
        bool listEnabled, jobButtons, settingsEnabled;
    } cases[] = {
        {0, false, true, true},
        {1, false, false, false},
        {2, true, false, false},
        {Job_Form::NoRestriction, true, true, true},
    };
    for (const auto& c : cases) {
        Job_Form window;
        ModalAnswer answer([&](QWidget& w) {
            if (&w != &window) return int(QDialog::Rejected);
            EXPECT_EQ(window.lstSettings->isEnabled(), c.listEnabled) << c.mode;
            EXPECT_EQ(!window.New_Button->isHidden(), c.jobButtons) << c.mode;
            EXPECT_EQ(!window.Delete_Button->isHidden(), c.jobButtons) << c.mode;
            for (int i = 0; i < window.FraJobSettings.size(); ++i)
                EXPECT_EQ(window.FraJobSettings[i]->isEnabled(), c.settingsEnabled || i == 0 || i == 4)
                    << c.mode << " frame " << i;
            window.cmdExit->click();
            return window.result();
        });
        EXPECT_FALSE(window.ShowRestricted(c.mode, 0)) << "nothing was scanned or imported";
    }
}

TEST_F(JobEditorTest, FileTypesGoIntoTheJobOnSaveOnly)
{
    useJob("FilesToImport=\"*.tif|*.pdf\"");
    MsgBoxRecorder boxes;
    QStringList offered;
    const auto editTypes = [&](Job_Form& w) {
        ModalAnswer types([&](QWidget& d) {
            auto& f = static_cast<ImportFileType_Form&>(d);
            for (int i = 0; i < f.ImportFiles_ListBox->count(); ++i)
                offered << f.ImportFiles_ListBox->item(i)->text();
            // The operator takes "*.tif" out: chosen in the list, then Remove.
            f.ImportFiles_ListBox->setCurrentRow(0);
            f.RemoveImportFile_Button->click();
            f.OK_Button->click();
            return f.result();
        });
        w.FileTypes_Command->click();
    };
    inEditor([&](Job_Form& w) { editTypes(w); }); // closed: nothing stored
    EXPECT_EQ(offered, (QStringList{QStringLiteral("*.tif"), QStringLiteral("*.pdf")}));
    freshStart();
    EXPECT_EQ(root->CurrentJob()->FilesToImport(), QStringLiteral("*.tif|*.pdf"));
    inEditor([&](Job_Form& w) {
        editTypes(w);
        w.cmdSaveSettings->click();
    });
    freshStart();
    EXPECT_EQ(root->CurrentJob()->FilesToImport(), QStringLiteral("*.pdf"));
}

// Options... opens the output image options of the chosen file type on the job being
// edited: what they set is stored with Save, and nothing of it when the editor is closed.
TEST_F(JobEditorTest, OutputOptionsReachTheJobWithSaveOnly)
{
    MsgBoxRecorder boxes(MsgBoxResult::Yes); // the job's folders are made on Save
    QString shownFor;
    const auto setSearchable = [&](Job_Form& w) {
        w.FileFormat_ComboBox->setCurrentText(QStringLiteral("PDF"));
        w.FileFormat_ComboBox->activated(w.FileFormat_ComboBox->currentIndex());
        ASSERT_TRUE(w.FileOptions_Button->isEnabled());
        ModalAnswer options([&](QWidget& d) {
            auto* f = qobject_cast<OutputImageOptions_Form*>(&d);
            if (!f) return int(QDialog::Rejected);
            shownFor = f->fraPDF->isEnabled() ? QStringLiteral("PDF") : QStringLiteral("other");
            f->chkTextSearchable->setChecked(true);
            f->OK_Button->click();
            return f->result();
        });
        w.FileOptions_Button->click();
        EXPECT_EQ(options.count(), 1);
    };
    inEditor([&](Job_Form& w) { setSearchable(w); }); // closed: nothing stored
    EXPECT_EQ(shownFor, QStringLiteral("PDF"));
    freshStart();
    EXPECT_FALSE(root->CurrentJob()->UseTextSearchablePDF());
    inEditor([&](Job_Form& w) {
        setSearchable(w);
        w.cmdSaveSettings->click();
    });
    freshStart();
    EXPECT_EQ(root->CurrentJob()->ProfileFileType(), QStringLiteral("PDF"));
    EXPECT_TRUE(root->CurrentJob()->UseTextSearchablePDF());
}

TEST_F(JobEditorTest, BrowseButtonsPutTheChosenFolderInTheirBoxes)
{
    useJob("");
    TempFolder chosen;
    MsgBoxRecorder boxes;
    inEditor([&](Job_Form& w) {
        for (auto [button, box] :
             {std::pair{w.cmdBrowseImport, w.txtImportPath}, std::pair{w.cmdBrowseOutput, w.txtOutputPath}}) {
            QString title;
            ModalAnswer choose([&](QWidget& d) {
                auto& dialog = static_cast<QFileDialog&>(d);
                title = dialog.windowTitle();
                dialog.setDirectory(chosen.path());
                dialog.selectFile(chosen.path());
                return acceptFileDialog(dialog);
            });
            button->click();
            EXPECT_EQ(QDir::cleanPath(box->text()), QDir::cleanPath(chosen.path())) << title.toStdString();
            EXPECT_TRUE(title == QLatin1String("Select Input Directory") ||
                        title == QLatin1String("Select Output Directory"));
        }
        w.cmdSaveSettings->click();
    });
    freshStart();
    EXPECT_EQ(QDir::cleanPath(root->CurrentJob()->DefOutputDirectory()), QDir::cleanPath(chosen.path()));
    EXPECT_EQ(QDir::cleanPath(root->CurrentJob()->DefInputDirectory()), QDir::cleanPath(chosen.path()));
}

TEST_F(JobEditorTest, HideSetupOpensCompactAndShowAsksTheJobPassword)
{
    useJob("");
    root->UserSettings().setAdminPassword(QStringLiteral("secret"));
    root->UserSettings().setModuleState(1); // the jobs module asks the administrator's password
    root->UserSettings().setDisplaySetup(true);
    MsgBoxRecorder boxes;
    Job_Form window;
    ModalAnswer shown([&](QWidget& d) {
        if (&d != &window) return int(QDialog::Rejected);
        Job_Form& w = window;
        EXPECT_EQ(w.cmdDetails->text(), QStringLiteral("Show"));
        EXPECT_TRUE(w.Scan_SSTab->isHidden());
        EXPECT_FALSE(w.New_Button->isEnabled());
        const auto answerPassword = [&](const QString& typed) {
            ModalAnswer ask([&](QWidget& d) {
                auto& form = static_cast<Password_Form&>(d);
                if (typed.isEmpty()) {
                    form.Cancel_Button->click();
                } else {
                    form.User_ComboBox->setCurrentText(QStringLiteral("Admin"));
                    form.Password_TextBox->setText(typed);
                    form.OK_Button->click();
                }
                return form.result();
            });
            w.cmdDetails->click();
        };
        answerPassword(QString()); // cancelled: still compact
        EXPECT_TRUE(w.Scan_SSTab->isHidden());
        answerPassword(QStringLiteral("secret"));
        EXPECT_EQ(w.cmdDetails->text(), QStringLiteral("Hide"));
        EXPECT_FALSE(w.Scan_SSTab->isHidden());
        EXPECT_TRUE(w.New_Button->isEnabled());
        w.cmdDetails->click(); // compacting asks nothing
        EXPECT_TRUE(w.Scan_SSTab->isHidden());
        w.cmdExit->click();
        return w.result();
    });
    EXPECT_FALSE(window.ShowActionsForm(QString(), -1, 0)) << "nothing was scanned or imported";
    // Unticked, the window opens in full without a password.
    root->UserSettings().setDisplaySetup(false);
    Job_Form full;
    bool fullShown = false;
    ModalAnswer open([&](QWidget& d) {
        if (&d != &full) return int(QDialog::Rejected);
        fullShown = !full.Scan_SSTab->isHidden() && full.cmdDetails->text() == QLatin1String("Hide");
        full.cmdExit->click();
        return full.result();
    });
    EXPECT_FALSE(full.ShowActionsForm(QString(), -1, 0)) << "nothing was scanned or imported";
    EXPECT_TRUE(fullShown);
    EXPECT_EQ(open.count(), 1); // no password window
}

TEST_F(JobEditorTest, TheCompactWindowKeepsItsOwnSizeAndTheFullOneItsStoredSize)
{
    // A full window sized by the operator and closed stores its size; the compact window
    // opened next is not spread out to it, and the full window opened after gets it back.
    useJob("");
    const auto openWith = [&](bool compact, const std::function<void(Job_Form&)>& inside) {
        root->UserSettings().setDisplaySetup(compact);
        Job_Form window;
        ModalAnswer shown([&](QWidget& d) {
            if (&d != &window) return int(QDialog::Rejected);
            inside(window);
            window.cmdExit->click();
            return window.result();
        });
        EXPECT_FALSE(window.ShowActionsForm(QString(), -1, 0)) << "nothing was scanned or imported";
    };
    const QSize large(1100, 900);
    openWith(false, [&](Job_Form& w) {
        ASSERT_FALSE(w.Scan_SSTab->isHidden());
        w.resize(large);
    });
    QSize compactSize, fullSize;
    openWith(true, [&](Job_Form& w) {
        ASSERT_TRUE(w.Scan_SSTab->isHidden());
        compactSize = w.size();
        EXPECT_EQ(compactSize, w.sizeHint());
    });
    EXPECT_LT(compactSize.height(), large.height() / 2);
    openWith(false, [&](Job_Form& w) { fullSize = w.size(); });
    EXPECT_EQ(fullSize, large);
}

TEST_F(JobEditorTest, BarcodeButtonOpensTheDialogAndSaveStoresItsSettings)
{
    useJob("UseBatchScanning=True\r\nFixedPageCount=-1\r\nBarcodeType=\"code 39\"");
    MsgBoxRecorder boxes;
    QString shownType;
    inEditor([&](Job_Form& w) {
        ASSERT_TRUE(w.cmdBarcode1Settings->isEnabled());
        EXPECT_TRUE(w.cmdBarcode1Settings->styleSheet().contains(QStringLiteral("192, 255, 192")));
        EXPECT_TRUE(w.cmdBarcode2Settings->styleSheet().isEmpty()); // its type is NONE
        {
            ModalAnswer dialog([&](QWidget& d) {
                auto& f = static_cast<BarcodeSettings_Form&>(d);
                shownType = f.lstType->currentText();
                f.txtStartsWith->setText(QStringLiteral("INV"));
                f.OK_Button->click();
                return f.result();
            });
            w.cmdBarcode1Settings->click();
        }
        w.cmdSaveSettings->click();
    });
    EXPECT_EQ(shownType, QStringLiteral("CODE 39"));
    freshStart();
    EXPECT_EQ(root->CurrentJob()->BarcodeStartsWith(), QStringLiteral("INV"));
    EXPECT_EQ(root->CurrentJob()->BarcodeType(), QStringLiteral("CODE 39"));
}

// "Clear" empties the job's workflow folder (its files and the two lock files; other
// folders stay) and removes the job's current-work rows of this workstation and operator;
// answering No leaves everything.
TEST_F(JobEditorTest, ClearEmptiesTheWorkflowFolderAndTheJobsCurrentWorkRows)
{
    useJob("UpdateAuditDatabase=True\r\nEnableInputQueuePolling=True");
    const QString folder = QDir(root->UserSettings().WorkFlowFolder()).filePath(QStringLiteral("Scan"));
    const QStringList files = {QStringLiteral("a.tif"), QStringLiteral("b.txt"),
                               QStringLiteral("lock/enhanced.lck"), QStringLiteral("lock/importdirname.txt"),
                               QStringLiteral("sub/keep.tif")};
    for (const QString& name : files) {
        const QString path = QDir(folder).filePath(name);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    ASSERT_TRUE(Audit_Code::PrepareAuditDatabase());
    const QString computer = root->ComputerName(), user = Network_Code::GetLoggedOnUserName();
    for (const char* job : {"Scan", "Other"})
        ASSERT_TRUE(Audit_Code::AuditCurrentWorkAddEvent(
            QString::fromLatin1(job), QStringLiteral("QVX"), computer, user, QStringLiteral("/in/a.tif"),
            QStringLiteral("now"), QStringLiteral("2026/01/02 03:04:05")));
    const auto currentWorkJobs = [] {
        Db::Connection c;
        const Audit_Code::AuditDatabase db = Audit_Code::CurrentAuditDatabase();
        EXPECT_TRUE(Audit_Code::OpenAuditConnection(c, db.path, db.useOdbc, db.dsn, db.user, db.password));
        const Db::Recordset r =
            c.query(QStringLiteral("select Job_Type from Current_Work order by Job_Type"));
        QStringList jobs;
        for (int i = 0; i < r.rowCount(); ++i)
            jobs << r.row(i)[0].toString();
        return jobs;
    };
    ASSERT_EQ(currentWorkJobs(), (QStringList{"Other", "Scan"}));

    MsgBoxRecorder boxes(MsgBoxResult::Yes);
    boxes.queueAnswer(MsgBoxResult::No);
    inEditor([&](Job_Form& w) {
        w.cmdClearImportCache->click(); // No
        for (const QString& name : files)
            EXPECT_TRUE(QFile::exists(QDir(folder).filePath(name))) << name.toStdString();
        w.cmdClearImportCache->click(); // Yes
    });
    ASSERT_GE(boxes.prompts().size(), 2);
    EXPECT_EQ(boxes.prompts()[0],
              QStringLiteral("Are you sure you want to clear this job types workflow sub directory?"));
    EXPECT_EQ(boxes.prompts().size(), 2) << boxes.prompts().join(u'|').toStdString();
    for (const QString& name : files)
        EXPECT_EQ(QFile::exists(QDir(folder).filePath(name)), name == QLatin1String("sub/keep.tif"))
            << name.toStdString();
    EXPECT_EQ(currentWorkJobs(), (QStringList{"Other"}));
}

// Clear empties only a folder strictly inside the workflow folder: a job whose name leads
// out of it (a settings file from elsewhere may hold one) clears nothing and says so.
TEST_F(JobEditorTest, ClearStaysInsideTheWorkflowFolderWhateverTheJobsName)
{
    InstallSettings(nullptr);
    root.reset();
    ProfileFile::DropCache();
    tmp.write(QStringLiteral("Velmora.cfg"),
              "[Settings]\r\nAppDataPath=\"" + data.path().toUtf8() +
                  "\"\r\nSettingNames=\"Scan;..\"\r\nLastSettingName=\"Scan\"\r\n\r\n[Settings_Scan]\r\n"
                  "EnableInputQueuePolling=True\r\n\r\n[Settings_..]\r\nEnableInputQueuePolling=True\r\n");
    root = std::make_unique<VelmoraSettings_Class>();
    root->MainStore().setFileName(settingsFile());
    ASSERT_TRUE(root->Load());
    InstallSettings(root.get());
    ASSERT_TRUE(root->UserSettings().Jobs().Contains(QStringLiteral("..")));

    const QString workFlow = root->UserSettings().WorkFlowFolder();
    const QString dataFile = data.write(QStringLiteral("Velmora.cfg"), "kept");
    const QString otherJobFile = data.write(QStringLiteral("WorkFlow/Other/a.tif"), "kept");
    const QString scanFile = data.write(QStringLiteral("WorkFlow/Scan/a.tif"), "x");
    ASSERT_TRUE(QFileInfo::exists(workFlow + QStringLiteral("/Scan/a.tif")));

    MsgBoxRecorder boxes(MsgBoxResult::Yes);
    inEditor([&](Job_Form& w) {
        w.lstSettings->setCurrentIndex(w.lstSettings->findText(QStringLiteral("..")));
        w.lstSettings_Click();
        ASSERT_EQ(w.lstSettings->currentText(), QStringLiteral(".."));
        w.cmdClearImportCache->click();
        EXPECT_TRUE(QFileInfo::exists(dataFile));
        EXPECT_TRUE(QFileInfo::exists(otherJobFile));
        EXPECT_TRUE(QFileInfo::exists(scanFile));
        ASSERT_FALSE(boxes.prompts().isEmpty());
        EXPECT_EQ(boxes.prompts().last(),
                  QStringLiteral("The workflow subdirectory of job .. is not inside the "
                                 "workflow folder, nothing was cleared."));

        // The real job's Clear empties its own folder and leaves the data folder alone.
        w.lstSettings->setCurrentIndex(w.lstSettings->findText(QStringLiteral("Scan")));
        w.lstSettings_Click();
        w.cmdClearImportCache->click();
    });
    EXPECT_FALSE(QFileInfo::exists(scanFile));
    EXPECT_TRUE(QFileInfo::exists(dataFile));
    EXPECT_TRUE(QFileInfo::exists(otherJobFile));
    EXPECT_TRUE(QFileInfo::exists(settingsFile()));
}

// "Load" copies the image and text files of the chosen folder (not its sub-folders) into
// the job's input folder, over files of the same name, and says how many; a cancelled
// choice copies nothing.
TEST_F(JobEditorTest, LoadCopiesTheFoldersImageAndTextFilesIntoTheInputFolder)
{
    TempFolder disc, input;
    useJob("DefInputDirectory=\"" + input.path().toUtf8() + "\"");
    for (const char* name : {"a.TIF", "b.pdf", "c.jpg", "d.doc", "e.txt", "sub/f.tif"}) {
        const QString path = disc.file(QString::fromLatin1(name));
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("new ") + name);
    }
    input.write(QStringLiteral("a.TIF"), "old");
    MsgBoxRecorder boxes;
    QString title;
    inEditor([&](Job_Form& w) {
        {
            ModalAnswer cancel([](QWidget&) { return int(QDialog::Rejected); });
            w.cmdLoadCD->click();
        }
        EXPECT_TRUE(boxes.prompts().isEmpty());
        ModalAnswer choose([&](QWidget& d) {
            auto& dialog = static_cast<QFileDialog&>(d);
            title = dialog.windowTitle();
            dialog.setDirectory(disc.path());
            dialog.selectFile(disc.path());
            return acceptFileDialog(dialog);
        });
        w.cmdLoadCD->click();
    });
    EXPECT_EQ(title, QStringLiteral("Select Load Directory"));
    EXPECT_EQ(boxes.prompts(), QStringList{QStringLiteral("4  files loaded")});
    QStringList there = QDir(input.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    EXPECT_EQ(there, (QStringList{"a.TIF", "b.pdf", "c.jpg", "e.txt"}));
    EXPECT_EQ(TempFolder::read(input.file(QStringLiteral("a.TIF"))), QByteArray("new a.TIF"));
}

// In the document-management start modes the editor withdraws what the library takes:
// batch scanning is always on, no destination but "None", no folder, mail or FTP import,
// no profiling choices; a save stores the withdrawn settings cleared.
TEST_F(JobEditorTest, DocumentManagementModeWithdrawsDestinationsImportsAndProfiling)
{
    useJob(folderKeys() +
           "UseBatchScanning=False\r\nIntegrationType=\"EMAIL\"\r\nUpdateAuditDatabase=True\r\n"
           "EnableInputQueuePolling=True\r\nSuppressProfileMessages=False\r\nCombineDocuments=True");
    Startup().IsBatchMode = true;
    MsgBoxRecorder boxes;
    inEditor([&](Job_Form& w) {
        EXPECT_TRUE(w.ChkUseBatchScanning->isChecked());
        EXPECT_FALSE(w.ChkUseBatchScanning->isEnabled());
        ASSERT_EQ(w.lstIntegrationType->count(), 1);
        EXPECT_EQ(w.lstIntegrationType->currentText(), QStringLiteral("None"));
        EXPECT_FALSE(w.FraJobSettings[1]->isEnabled());
        EXPECT_FALSE(w.chkEnableInputQueuePolling->isChecked());
        for (QWidget* hidden : std::initializer_list<QWidget*>{
                 w.ImportSource_OptionButton[1], w.txtPOP3Server, w.FTPImport_TextBox[0],
                 w.chkRemoveEmptySubDirectories, w.Reorder_ComboBox, w.chkUseLosslessCompression,
                 w.optSeparator[2], w.cmdBarcode1Settings, w.chkUpdateAuditDatabase, w.chkCombineDocuments,
                 w.chkDiscardBatchHeaderPage, w.cmdAdvancedAuditStamp})
            EXPECT_TRUE(hidden->isHidden()) << hidden->objectName().toStdString();
        EXPECT_FALSE(w.FraJobSettings[3]->isEnabled());
        EXPECT_TRUE(w.chkSuppressProfileMessages->isChecked());
        EXPECT_FALSE(w.FraJobSettings[5]->isEnabled());
        w.cmdSaveSettings->click();
    });
    Startup().IsBatchMode = false;
    EXPECT_TRUE(boxes.prompts().isEmpty()) << boxes.prompts().join(u'|').toStdString();
    freshStart();
    JobSettings_Class& stored = *root->CurrentJob();
    EXPECT_TRUE(stored.UseBatchScanning());
    EXPECT_EQ(stored.IntegrationType(), QStringLiteral("NONE"));
    EXPECT_FALSE(stored.UpdateAuditDatabase());
    EXPECT_FALSE(stored.EnableInputQueuePolling());
    EXPECT_FALSE(stored.CombineDocuments());
}

// The window keeps its place under "Actions" and opens there again.
TEST_F(JobEditorTest, TheWindowOpensWhereItWasClosed)
{
    useJob("");
    MsgBoxRecorder boxes;
    // A place where the whole window is on the screen (one beside its edge is moved onto it).
    QPoint place;
    inEditor([&](Job_Form& w) {
        const QRect screen = w.screen()->geometry();
        const QSize outer = w.frameGeometry().size();
        place = QPoint(std::max(0, (screen.width() - outer.width()) / 3),
                       std::max(0, (screen.height() - outer.height()) / 3));
        w.move(place);
    });
    EXPECT_TRUE(settingsBytes() != TempFolder::read(settingsFile())) << "the place is stored";
    QPoint opened;
    inEditor([&](Job_Form& w) { opened = w.pos(); });
    EXPECT_EQ(opened, place);
}

// DocuShare's three custom properties show and store their name, type, length, default
// values (a stored trailing ";" dropped) and mandatory flag; a row without a name stores
// the plain defaults. The DOCS application name is stored in capitals. The ODMA tab lists
// the registered systems up to the first empty entry, and a click chooses one.
TEST_F(JobEditorTest, DocuShareCustomPropertiesAndOdmaDestinationsRoundTrip)
{
    useJob(folderKeys() +
           "IntegrationType=\"ODMA\"\r\nDocushareCustomName0=\"Ref\"\r\nDocushareCustomType0=\"Integer\"\r\n"
           "DocushareCustomLength0=\"10\"\r\nDocushareCustomDefaults0=\"a;b;\"\r\n"
           "MandatoryDocushareCustomField0=True\r\nDocushareCustomType1=\"Date\"\r\nDocushareCustomLength1="
           "\"4\"");
    m_prepare = [](Job_Form& w) {
        w.setOdmaSystemsSource([](QString*) {
            return QStringList{QStringLiteral("DOCS"), QStringLiteral("WORKSITE"), QString(),
                               QStringLiteral("AFTER")};
        });
    };
    MsgBoxRecorder boxes;
    inEditor([&](Job_Form& w) {
        QStringList values;
        for (int i = 0; i < w.cmbCustomDefaults[0]->count(); ++i)
            values << w.cmbCustomDefaults[0]->itemText(i);
        EXPECT_EQ(values, (QStringList{"a", "b"}));
        EXPECT_EQ(w.EditedJob()->DocushareCustomDefaults(0), QStringLiteral("a;b"));
        EXPECT_EQ(w.cmbCustomType[0]->currentText(), QStringLiteral("Integer"));
        EXPECT_EQ(w.txtCustomLength[0]->text(), QStringLiteral("10"));
        EXPECT_TRUE(w.chkMandatoryCustomField[0]->isChecked());
        w.cmbCustomDefaults[0]->setEditText(QStringLiteral("c"));
        w.cmdAddToList[0]->click();
        w.cmbCustomDefaults[0]->setCurrentIndex(0); // "a"
        w.cmdDeleteFromList[0]->click();
        w.txtProfileAPPNAME->setText(QStringLiteral(" acrobat "));

        w.cmdAdvancedOptions->click();
        EXPECT_EQ(w.Scan_SSTab->currentIndex(), 8);
        ASSERT_EQ(w.lstODMADestinations->count(), 2);
        w.lstODMADestinations->itemClicked(w.lstODMADestinations->item(1));
        EXPECT_EQ(w.txtODMADestination->text(), QStringLiteral("WORKSITE"));
        w.cmdSaveSettings->click();
    });
    EXPECT_TRUE(boxes.prompts().isEmpty()) << boxes.prompts().join(u'|').toStdString();
    freshStart();
    JobSettings_Class& stored = *root->CurrentJob();
    EXPECT_EQ(stored.DocushareCustomName(0), QStringLiteral("Ref"));
    EXPECT_EQ(stored.DocushareCustomType(0), QStringLiteral("Integer"));
    EXPECT_EQ(stored.DocushareCustomLength(0), QStringLiteral("10"));
    EXPECT_EQ(stored.DocushareCustomDefaults(0), QStringLiteral("b;c"));
    EXPECT_TRUE(stored.MandatoryDocushareCustomField(0));
    EXPECT_EQ(stored.DocushareCustomType(1), QStringLiteral("String"));
    EXPECT_EQ(stored.DocushareCustomLength(1), QStringLiteral("0"));
    EXPECT_EQ(stored.ODMADestination(), QStringLiteral("WORKSITE"));
    EXPECT_EQ(stored.ProfileAppName(), QStringLiteral("ACROBAT"));

    // A failing ODMA service is told, and the list stays empty.
    m_prepare = [](Job_Form& w) {
        w.setOdmaSystemsSource([](QString* error) {
            *error = QStringLiteral("The ODMA service is not available");
            return QStringList();
        });
    };
    inEditor([&](Job_Form& w) {
        w.cmdAdvancedOptions->click();
        EXPECT_EQ(w.lstODMADestinations->count(), 0);
    });
    EXPECT_EQ(boxes.prompts(), QStringList{QStringLiteral("The ODMA service is not available")});
}

// The text boxes take only the keys their values allow: digits, one decimal point, a
// leading minus, no quotes or no double quote (and no semicolon in DocuShare's custom
// property names and values, which are stored ";"-separated).
TEST_F(JobEditorTest, TextBoxesRefuseTheKeysTheirValuesCannotHold)
{
    useJob("");
    const struct
    {
        const char* box;
        const char* typed;
        const char* shown;
    } cases[] = {
        {"txtBrightness", "1a2-", "12"},
        {"txtFixedPageCount", "3.x4", "34"},
        {"txtCustomHeight", "8.5.1x", "8.51"},
        {"txtIECropBorderPixels", "-5-1", "-51"},
        {"txtPOP3Server", "a'b\"c", "abc"},
        {"txtEmailSubject", "x\"y'z", "xy'z"},
        {"txtFTPPort", "2x1", "21"},
        {"txtCustomName_0", "a;b\"c'", "abc'"},
        {"cmbCustomDefaults_1", "v;w\"", "vw"},
        {"txtCustomLength_2", "1.5.x", "1.5"},
        {"txtImageBaseFilename", "a'b", "a'b"}, // no filter
    };
    MsgBoxRecorder boxes;
    inEditor([&](Job_Form& w) {
        for (const auto& c : cases) {
            QWidget* control = w.findChild<QWidget*>(QString::fromLatin1(c.box));
            ASSERT_NE(control, nullptr) << c.box;
            control->setEnabled(true);
            auto* list = qobject_cast<QComboBox*>(control);
            QLineEdit* entry = list ? list->lineEdit() : qobject_cast<QLineEdit*>(control);
            ASSERT_NE(entry, nullptr) << c.box;
            entry->clear();
            QTest::keyClicks(entry, QString::fromLatin1(c.typed));
            EXPECT_EQ(entry->text(), QString::fromLatin1(c.shown)) << c.box;
        }
    });
}

// The action panel's boxes as the operator types: a starting page that is no page number
// becomes 1; an edited page count disables Scan until it holds a count, and while a
// document is shown a count of 0 or letters is refused with a message.
TEST_F(JobEditorTest, ActionPanelBoxesCheckWhatIsTyped)
{
    useJob("");
    MsgBoxRecorder boxes;
    for (const bool document : {false, true}) {
        m_prepare = [document](Job_Form& w) { w.setDocumentLoaded(document); };
        inEditor([&](Job_Form& w) {
            w.StartingPage_TextBox->setText(QStringLiteral("4"));
            w.StartingPage_TextBox->textEdited(QStringLiteral("4"));
            EXPECT_EQ(w.StartingPage_TextBox->text(), QStringLiteral("4"));
            for (const char* typed : {"x", "0"}) {
                w.StartingPage_TextBox->setText(QString::fromLatin1(typed));
                w.StartingPage_TextBox->textEdited(w.StartingPage_TextBox->text());
                EXPECT_EQ(w.StartingPage_TextBox->text(), QStringLiteral("1")) << typed;
            }
            ASSERT_TRUE(w.Scan_Button->isEnabled());
            w.PagesToScan_TextBox->clear();
            w.PagesToScan_TextBox->textEdited(QString());
            EXPECT_FALSE(w.Scan_Button->isEnabled());
            QTest::keyClicks(w.PagesToScan_TextBox, QStringLiteral("3"));
            EXPECT_TRUE(w.Scan_Button->isEnabled());
            w.PagesToScan_TextBox->setText(QStringLiteral("0"));
            w.PagesToScan_TextBox->textEdited(QStringLiteral("0"));
            EXPECT_EQ(w.Scan_Button->isEnabled(), !document);
            EXPECT_EQ(w.PagesToScan_TextBox->text(), document ? QString() : QStringLiteral("0"));
        });
        EXPECT_EQ(boxes.prompts().contains(QStringLiteral("Pages to Scan value must be greater than 0")),
                  document);
    }
}

// The import buttons follow the processing boxes as they are ticked: " &Import" and
// "Clear" with folder processing, "Import" with file processing, "Load" with either.
TEST_F(JobEditorTest, ImportButtonsFollowTheProcessingBoxes)
{
    useJob("EnableImportFileProcessing=False\r\nEnableInputQueuePolling=False");
    m_prepare = [](Job_Form& w) {
        w.setImportFileCall([] { return false; });
        w.setImportFolderCall([] { return false; });
    };
    MsgBoxRecorder boxes;
    inEditor([&](Job_Form& w) {
        const auto usable = [](QWidget* button) { return !button->isHidden() && button->isEnabled(); };
        EXPECT_FALSE(usable(w.cmdImportDir));
        EXPECT_FALSE(usable(w.cmdClearImportCache));
        EXPECT_FALSE(usable(w.cmdImportFile));
        EXPECT_FALSE(w.cmdLoadCD->isEnabled());
        w.chkEnableInputQueuePolling->click();
        EXPECT_TRUE(usable(w.cmdImportDir));
        EXPECT_TRUE(usable(w.cmdClearImportCache));
        EXPECT_FALSE(usable(w.cmdImportFile));
        EXPECT_TRUE(w.cmdLoadCD->isEnabled());
        w.chkEnableImportFileProcessing->click();
        EXPECT_TRUE(usable(w.cmdImportFile));
        w.chkEnableInputQueuePolling->click();
        EXPECT_FALSE(usable(w.cmdImportDir));
        EXPECT_FALSE(usable(w.cmdClearImportCache));
        EXPECT_TRUE(w.cmdLoadCD->isEnabled());
        w.chkEnableImportFileProcessing->click();
        EXPECT_FALSE(usable(w.cmdImportFile));
        EXPECT_FALSE(w.cmdLoadCD->isEnabled());
    });
}

// A job that names its output by the date, shown on a later day, numbers from 1 under
// today's name, and that is stored as soon as the job is shown (even when the editor is
// then closed).
TEST_F(JobEditorTest, ADateNamedJobShownOnANewDayIsStoredNumberingFromOne)
{
    useJob(folderKeys() +
           "UseDateAsBaseFileName=True\r\nImageBaseFilename=\"20200101_\"\r\nImageBaseNumber=7");
    MsgBoxRecorder boxes;
    inEditor([&](Job_Form& w) { EXPECT_EQ(w.txtImageBaseNumber->text(), QStringLiteral("1")); });
    EXPECT_TRUE(boxes.prompts().isEmpty()) << boxes.prompts().join(u'|').toStdString();
    freshStart();
    EXPECT_EQ(root->CurrentJob()->ImageBaseNumber(), 1);
    EXPECT_EQ(root->CurrentJob()->ImageBaseFilename(),
              QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + u'_');
}

// Leaving a percentage box: a value out of range is told and refused, a good one goes into
// its up-down and is stored in hundredths of a percent.
TEST_F(JobEditorTest, PercentageBoxesRefuseValuesOutOfRange)
{
    useJob(folderKeys() + "BlankPageWhitePercent=9990");
    MsgBoxRecorder boxes;
    inEditor([&](Job_Form& w) {
        w.BlankPagePercentWhite_TextBox->setText(QStringLiteral("150"));
        w.BlankPagePercentWhite_TextBox->editingFinished();
        EXPECT_EQ(w.BlankPagePercentWhite_UpDown->value(), 9990);
        EXPECT_EQ(boxes.prompts(),
                  QStringList{QStringLiteral("Percentage must be between 0 and 100, please re-enter.")});
        w.BlankPagePercentWhite_TextBox->setText(QStringLiteral("50.5"));
        w.BlankPagePercentWhite_TextBox->editingFinished();
        EXPECT_EQ(w.BlankPagePercentWhite_UpDown->value(), 5050);
        w.cmdSaveSettings->click();
    });
    EXPECT_EQ(boxes.prompts().size(), 1) << boxes.prompts().join(u'|').toStdString();
    freshStart();
    EXPECT_EQ(root->CurrentJob()->BlankPageWhitePercent(), 5050);
}

// A settings file the program cannot replace (a folder stands in its place): Save says
// that the job was not saved, and Scan and Import stop at their save; the window stays
// open with the edits, and once the file can be written again Save stores them.
TEST_F(JobEditorTest, ASaveThatCannotBeWrittenSaysSoAndScanAndImportStop)
{
    useJob(folderKeys() +
           "EnableScannerProcessing=True\r\nEnableImportFileProcessing=True\r\nImageBaseNumber=5");
    int started = 0;
    m_prepare = [&](Job_Form& w) {
        w.setScanCall([&](int32_t, int32_t) { return ++started > 0; });
        w.setImportFileCall([&] { return ++started > 0; });
    };
    const QString file = settingsFile();
    const struct
    {
        const char* button;
        std::function<void(Job_Form&)> press;
    } presses[] = {
        {"Save", [](Job_Form& w) { w.cmdSaveSettings->click(); }},
        {"Scan", [](Job_Form& w) { w.Scan_Button->click(); }},
        {"Import", [](Job_Form& w) { w.cmdImportFile->click(); }},
    };
    MsgBoxRecorder boxes;
    inEditor([&](Job_Form& w) {
        ASSERT_TRUE(QFile::rename(file, file + QStringLiteral(".kept")));
        ASSERT_TRUE(QDir().mkdir(file));
        for (const auto& p : presses) {
            SCOPED_TRACE(p.button);
            const qsizetype before = boxes.requests().size();
            w.txtImageBaseNumber->setText(QStringLiteral("9"));
            p.press(w);
            EXPECT_NE(w.result(), int(QDialog::Accepted)) << "the window stays open";
            const QList<MsgBoxRequest> shown = boxes.requests().mid(before);
            ASSERT_FALSE(shown.isEmpty());
            EXPECT_EQ(shown.last().prompt.left(shown.last().prompt.indexOf(u'\n')),
                      QStringLiteral("The job Scan could not be saved to the settings file ") + file +
                          QStringLiteral("."));
            EXPECT_EQ(w.txtImageBaseNumber->text(), QStringLiteral("9"));
        }
        EXPECT_EQ(started, 0) << "nothing was scanned or imported";
        // The file can be written again: the same Save stores the edits.
        ASSERT_TRUE(QDir().rmdir(file));
        ASSERT_TRUE(QFile::rename(file + QStringLiteral(".kept"), file));
        EXPECT_TRUE(w.SaveSettings_Click(false));
    });
    freshStart();
    EXPECT_EQ(root->CurrentJob()->ImageBaseNumber(), 9);
}

// Saving a job that does not send mail clears "e-mail after profiling" (set by the last
// profiling run of an e-mail job); an e-mail job's save leaves it as it is.
TEST_F(JobEditorTest, SavingAJobThatSendsNoMailClearsMailAfterProfiling)
{
    const struct
    {
        const char* type;
        bool kept;
    } cases[] = {{"NONE", false}, {"APPEND", false}, {"EMAIL", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        useJob(folderKeys() + "IntegrationType=\"" + QByteArray(c.type) + "\"");
        Startup().EmailAfterProfile = true;
        MsgBoxRecorder boxes;
        inEditor([&](Job_Form& w) { w.cmdSaveSettings->click(); });
        EXPECT_EQ(Startup().EmailAfterProfile, c.kept) << boxes.prompts().join(u'|').toStdString();
        Startup().EmailAfterProfile = false;
    }
}

} // namespace
