// Profiling into TRIM Context from the main window, for what the profiling destination adds
// around the dialog: the filed record's barcode cover sheet (the record's reference as its
// value, its number as the caption) when the job shows its messages, the OCR text the
// operator accepted going beside the document so that the record carries it, and File > Exit
// dropping the connection the dialog made.

#include "foundation/Trap.h"
#include "connectors/trim_context/TRIM_Code.h"
#include "forms/OcrWindowResults.h"
#include "forms/PrintBarcode_Form.h"
#include "forms/dms/TRIM50_Form.h"
#include "forms/dms/TrimClientWindows.h"
#include "forms/InternalOCR_Form.h"
#include "foundation/StartupGlobals.h"
#include "mainwindow/ShippedProfileTestBase.h"
#include "platform/dms/trim_context/TrimContextStore.h"
#include "support/TrimDialogAnswers.h"

#include <QDirIterator>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

const QString kTrimRoadDb = QStringLiteral("45");

class RoadDmsProfileTrim : public ShippedProfileTestBase
{
protected:
    void SetUp() override
    {
        ShippedProfileTestBase::SetUp();
        if (HasFatalFailure()) return;
        TrimContext::TrimContextStore::setFailingCall(QString());
        QString error;
        ASSERT_TRUE(store.create(&error)) << error.toStdString();
        ASSERT_TRUE(store.addDatabase(kTrimRoadDb, QStringLiteral("Records"), &error)) << error.toStdString();
        store.addRecordType(kTrimRoadDb, QStringLiteral("Letter"));
        ASSERT_TRUE(store.makeCurrent(&error)) << error.toStdString();
    }
    void TearDown() override
    {
        DropResult(TRIM_Code::DisconnectFromTRIM(), "a connection a refused call left may not close cleanly; the next test starts afresh");
        Startup().ConnectedTRIMDatabase.clear();
        EXPECT_TRUE(TrimContext::TrimContextStore::unconfigure());
        ShippedProfileTestBase::TearDown();
    }
    int answerModal(QWidget& window) override
    {
        if (auto* form = qobject_cast<TRIM50_Form*>(&window)) {
            form->Default_Title_TextBox->setText(QStringLiteral("Letter of March"));
            form->btnOK->click();
            return form->result();
        }
        if (auto* sheet = qobject_cast<PrintBarcode_Form*>(&window)) {
            sheets << sheet->BarcodeValue_TextBox->text() + u'|' + sheet->Caption_TextBox->text();
            return 0;
        }
        if (auto* list = qobject_cast<TrimPickOne_Dialog*>(&window)) {
            TrimDialogAnswers::cancel(*list);
            return list->result();
        }
        return 0;
    }
    // The operator's job: each document filed into TRIM Context as a new record of type Letter,
    // into an output folder of the test's.
    void startTrimJob(const QByteArray& keys)
    {
        startWithJob(QByteArray(), "TRIM Filing",
                     "IntegrationType=\"TRIM50\"\r\nTRIMDatabase=\"45\"\r\nTRIMDefaultRecordType=\"Letter\"\r\n"
                     "DefOutputDirectory=\"" +
                         output.path().toUtf8() + "\"\r\nUseAutoNaming=True\r\n" + keys);
    }
    QStringList outputFiles() const
    {
        QStringList names;
        QDirIterator it(output.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            names << QDir(output.path()).relativeFilePath(it.next());
        return names;
    }

    TempFolder trimFolder;
    TempFolder output;
    TrimContext::TrimContextStore store{trimFolder.file(QStringLiteral("store"))};
    QStringList sheets;
};

} // namespace

TEST_F(RoadDmsProfileTrim, TheFiledRecordsBarcodeSheetIsShownAndExitDropsTheConnection)
{
    startTrimJob("SuppressProfileMessages=False");
    loadPages({11, 12});

    pressProfile();

    const QList<TrimContext::StoredRecord> records = store.records(kTrimRoadDb);
    ASSERT_EQ(records.size(), 1) << prompts().join(u'|').toStdString();
    const std::optional<QString> reference =
        TRIM_Code::BuildTRIMUri(QStringLiteral("R"), kTrimRoadDb, QString::number(records[0].uri));
    ASSERT_TRUE(reference.has_value());
    EXPECT_EQ(sheets, QStringList{*reference + u'|' + records[0].number});
    EXPECT_TRUE(TRIM_Code::TRIMIsConnected());

    ASSERT_TRUE(main().menus->mnuFile_Exit->isEnabled());
    main().menus->mnuFile_Exit->trigger();

    EXPECT_FALSE(TRIM_Code::TRIMIsConnected());
    EXPECT_EQ(TRIM_Code::TRIMDatabase(), nullptr);
}

TEST_F(RoadDmsProfileTrim, SuppressedMessagesShowNoSheet)
{
    startTrimJob("SuppressProfileMessages=True");
    loadPages({11, 12});

    pressProfile();

    EXPECT_EQ(store.records(kTrimRoadDb).size(), 1) << prompts().join(u'|').toStdString();
    EXPECT_TRUE(sheets.isEmpty());
}

// The text of the operator's OCR goes beside the document in the output folder, where the
// dialog takes it into the record's notes; once the record is saved its file goes.
TEST_F(RoadDmsProfileTrim, TheAcceptedOcrTextGoesIntoTheRecordAndItsFileGoes)
{
    startTrimJob("TRIMNotesAttribute=\"Notes\"\r\nTRIMUseOCRFile=False");
    loadPages({11, 12});
    ASSERT_TRUE(OcrWindowResults::Accept(QStringLiteral("Dear Sir, your letter of March"),
                                         QStringLiteral("InternalOCR_Form"), QStringLiteral("cmdOK_Click")));
    ASSERT_TRUE(QFileInfo::exists(InternalOCR_Form::AdHocOCRTextPath()));

    pressProfile();

    const QList<TrimContext::StoredRecord> records = store.records(kTrimRoadDb);
    ASSERT_EQ(records.size(), 1) << prompts().join(u'|').toStdString();
    EXPECT_TRUE(records[0].notes.contains(QStringLiteral("Dear Sir, your letter of March")))
        << records[0].notes.toStdString();
    EXPECT_FALSE(QFileInfo::exists(InternalOCR_Form::AdHocOCRTextPath()));
    for (const QString& name : outputFiles())
        EXPECT_FALSE(name.contains(QStringLiteral("_OCR"), Qt::CaseInsensitive)) << name.toStdString();
    EXPECT_FALSE(Startup().OCRTextAvailable);
}
