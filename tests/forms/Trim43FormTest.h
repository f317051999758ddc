#pragma once
// The fixture of the TRIM 4.3 dialog tests: a job "Scan" set up for the TRIM 4.3 API
// server (login, password and database), a server store with the database "45", its user
// and the record types "Document" and "File" made the workstation's server, the server's
// windows answered (answers), the message boxes recorded (boxes), and the document to file.

#include "foundation/StartupGlobals.h"
#include "output/ProfileGlobals.h"
#include "platform/dms/trim43/Trim43Store.h"
#include "support/CaptureSettingsTest.h"
#include "support/MsgBoxRecorder.h"
#include "support/TiffTestFiles.h"
#include "support/Trim43WindowAnswers.h"

#include <QDir>

#include <memory>

class Trim43FormTest : public CaptureSettingsTest
{
protected:
    static inline const QString kPassword = QStringLiteral("Tr1m-Secret");

    void SetUp() override
    {
        CaptureSettingsTest::SetUp();
        if (HasFatalFailure()) return;
        Profiling() = ProfilingGlobals{};
        Startup().OCRTextAvailable = false;
        Startup().ImportedDMSDocument.clear();
        QString error;
        ASSERT_TRUE(store.create(&error)) << error.toStdString();
        ASSERT_TRUE(store.addDatabase(QStringLiteral("45"), &error)) << error.toStdString();
        ASSERT_TRUE(store.addUser(QStringLiteral("45"), QStringLiteral("clerk"), kPassword, &error));
        ASSERT_TRUE(
            store.addRecordType(QStringLiteral("45"), QStringLiteral("Document"), &documentType, &error));
        ASSERT_TRUE(store.addRecordType(QStringLiteral("45"), QStringLiteral("File"), &fileType, &error));
        ASSERT_TRUE(store.makeCurrent(&error)) << error.toStdString();
        JobSettings_Class& job = *root->CurrentJob();
        job.setIntegrationType(QStringLiteral("TRIM43"));
        job.setTRIMLogin(QStringLiteral("clerk"));
        job.setTRIMPassword(kPassword);
        job.setTRIMDatabaseName(QStringLiteral("45"));
        job.setTRIMConfirmEachProfile(false);
        document = picked.file(QStringLiteral("doc1.tif"));
        ASSERT_TRUE(TiffTestFiles::writeBilevel(document, {11, 12}));
        answers = std::make_unique<Trim43WindowAnswers>();
    }
    void TearDown() override
    {
        answers.reset();
        Trim43::Trim43Store::setFailingCall(QString());
        Trim43::SetClientWindows(nullptr);
        CaptureSettingsTest::TearDown();
    }

    JobSettings_Class& job() { return *root->CurrentJob(); }
    // A record added to the server's store; its uri.
    int32_t addRecord(const QString& title, const QString& file = QString(), bool checkedOut = false,
                      const QList<std::pair<QString, QString>>& attributes = {}, bool restricted = false)
    {
        Trim43::NewRecord record;
        record.database = QStringLiteral("45");
        record.recordType = QStringLiteral("File");
        record.title = title;
        record.file = file;
        record.checkedOut = checkedOut;
        record.attributes = attributes;
        record.restricted = restricted;
        int32_t uri = 0;
        QString error;
        EXPECT_TRUE(store.addRecord(record, &uri, &error)) << error.toStdString();
        return uri;
    }
    Trim43::StoredRecord stored(int32_t uri)
    {
        Trim43::StoredRecord record;
        EXPECT_TRUE(store.record(uri, &record)) << uri;
        return record;
    }
    // The records the dialogs made (every record after the first `before`).
    QList<Trim43::StoredRecord> recordsAfter(int32_t before)
    {
        QList<Trim43::StoredRecord> made;
        for (const Trim43::StoredRecord& r : store.records())
            if (r.uri > before) made << r;
        return made;
    }
    // Writes the document's OCR text file.
    void writeOcrText(const QByteArray& text) { picked.write(QStringLiteral("doc1_OCR.TXT"), text); }
    // The critical and warning boxes shown so far.
    QStringList complaints() const
    {
        QStringList texts;
        for (const MsgBoxRequest& r : boxes.requests())
            if ((r.style & 0x70) == MsgBoxStyle::Critical || (r.style & 0x70) == MsgBoxStyle::Exclamation)
                texts << r.prompt;
        return texts;
    }
    // The private folders of fetched documents left under the cache.
    QStringList fetchFolders() const
    {
        return QDir(cacheFolder())
            .entryList({QStringLiteral("TRIMAttach-*"), QStringLiteral("DMImport-*")},
                       QDir::Dirs | QDir::NoDotAndDotDot);
    }

    TempFolder storeFolder;
    TempFolder picked;
    Trim43::Trim43Store store{storeFolder.file(QStringLiteral("trim43"))};
    int32_t documentType = 0;
    int32_t fileType = 0;
    QString document;
    MsgBoxRecorder boxes{MsgBoxResult::OK};
    std::unique_ptr<Trim43WindowAnswers> answers;
};
