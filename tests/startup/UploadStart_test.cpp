// The UPLOAD start mode: "velmora -UPLOAD <upload type>" opens the Upload Admin window on
// that upload type, whose load presses Run over the type's index file once; the program
// then goes on as in its base mode.
#include "connectors/common/UploadGlobals.h"
#include "mainwindow/Main_Form.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"
#include "settings/VelmoraSettings_Class.h"
#include "startup/StartUpTestSupport.h"
#include "support/MsgBoxRecorder.h"
#include "support/TempFolder.h"
#include "upload/admin/Upload_Form.h"

#include <QComboBox>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

class UploadStartTest : public StartUpRunTest<>
{
protected:
    void SetUp() override
    {
        removeDataFolders();
        StartUpRunTest::SetUp();
        UploadState() = UploadGlobals{};
        hook = MsgBoxTesting::setModalHook([this](QWidget& window) {
            modals << window.objectName();
            if (auto* upload = qobject_cast<Upload_Form*>(&window)) {
                type = upload->cmbUploadTypes->currentText();
                inputBox = upload->txtInputFile->text();
                status = upload->txtStatus->text();
                inputFileWhenShown = UploadState().UploadInputFile;
                modeWhenShown = RequireSettings().UploadMode;
            }
            return 0;
        });
    }
    void TearDown() override
    {
        MsgBoxTesting::setModalHook(hook);
        StartUpRunTest::TearDown();
    }
    // The shipped settings with two upload types, Invoices naming indexFile.
    void shipUploadTypes(const QString& indexFile)
    {
        QFile shipped(program.file("Default.cfg"));
        ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
        QByteArray cfg = shipped.readAll();
        shipped.close();
        ASSERT_FALSE(cfg.contains("[Upload]"));
        cfg +=
            "\r\n[Upload]\r\nUploadNames=\"_Default;Invoices\"\r\n\r\n[Upload_Invoices]\r\nInputTextFile=\"" +
            indexFile.toUtf8() + "\"\r\nEDRMSTab=\"DocuShare\"\r\nInputFieldNumber0=1\r\n";
        QFile::remove(program.file("Default.cfg"));
        program.write(QStringLiteral("Default.cfg"), cfg);
    }

    TempFolder files;
    MsgBoxRecorder boxes{MsgBoxResult::OK};
    ModalHook hook;
    QString type, inputBox, status, inputFileWhenShown;
    bool modeWhenShown = true;
};

TEST_F(UploadStartTest, OpensTheUploadWindowOnTheStartsTypeAndRunsItsIndexFileOnce)
{
    const QString index = files.write(QStringLiteral("index.txt"), "missing.tif,a,b\r\n");
    shipUploadTypes(index);
    int exitCode = -1;
    ASSERT_TRUE(Globals_Code::StartUp(QStringLiteral("-UPLOAD \"invoices\""), &exitCode, program.path()));
    ASSERT_NE(Main_Form::instance(), nullptr) << "the program goes on as in its base mode";
    EXPECT_EQ(modals.count(QStringLiteral("Upload_Form")), 1);
    EXPECT_EQ(type, QStringLiteral("Invoices"));
    EXPECT_EQ(inputBox, index);
    EXPECT_EQ(inputFileWhenShown, index) << "Run handed the input file to the run";
    EXPECT_FALSE(status.isEmpty()) << "the run reported";
    EXPECT_NE(status, QStringLiteral("Initialising data..."));
    EXPECT_FALSE(modeWhenShown) << "the start mode runs once";
    EXPECT_EQ(RequireUserSettings().LastUploadName(), QStringLiteral("Invoices"));
}

} // namespace
