#pragma once
// The TRIM Context dialogs over a real store of the SDK stand-in: a fresh store with
// database "45" made the workstation's store, the job "Scan" filing into it, real TIFF
// documents with their OCR text files, and the dialogs driven through their controls. Modal
// windows are answered by the test's handler (the dialog under test) and by the SDK's own
// windows' answers below; message boxes are recorded.

#include "connectors/trim_context/TRIM_Code.h"
#include "forms/dms/TRIM50_Form.h"
#include "forms/dms/TrimClientWindows.h"
#include "foundation/StartupGlobals.h"
#include "output/ProfileGlobals.h"
#include "platform/dms/trim_context/TrimContextStore.h"
#include "support/CaptureSettingsTest.h"
#include "support/MsgBoxRecorder.h"
#include "support/TiffTestFiles.h"
#include "support/TrimDialogAnswers.h"

#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <functional>
#include <memory>
#include <optional>

using TrimContext::TrimContextStore;

class Trim50FormTest : public CaptureSettingsTest
{
protected:
    void SetUp() override
    {
        CaptureSettingsTest::SetUp();
        if (HasFatalFailure()) return;
        Profiling() = ProfilingGlobals{};
        Startup().OCRTextAvailable = false;
        Startup().ConnectedTRIMDatabase.clear();
        TrimContextStore::setFailingCall(QString());
        InstallTrimClientWindows();
        QString error;
        ASSERT_TRUE(store.create(&error)) << error.toStdString();
        ASSERT_TRUE(store.addDatabase(kDb, QStringLiteral("Records"), &error)) << error.toStdString();
        ASSERT_TRUE(store.makeCurrent(&error)) << error.toStdString();
        m_previousModal = MsgBoxTesting::setModalHook([this](QWidget& w) { return answer(w); });
        // The SDK's windows first; every other window comes to answer() below.
        m_sdkWindows = std::make_unique<TrimDialogAnswerer>();
    }
    void TearDown() override
    {
        m_sdkWindows.reset();
        MsgBoxTesting::setModalHook(m_previousModal);
        TrimContextStore::setFailingCall(QString());
        EXPECT_TRUE(TRIM_Code::DisconnectFromTRIM());
        Startup().ConnectedTRIMDatabase.clear();
        EXPECT_TRUE(TrimContextStore::unconfigure());
        Profiling() = ProfilingGlobals{};
        Startup().OCRTextAvailable = false;
        CaptureSettingsTest::TearDown();
    }

    JobSettings_Class& job() { return *root->CurrentJob(); }

    // A document of the operator's: a bilevel TIFF of two pages.
    QString document(const QString& name = QStringLiteral("doc1.tif"))
    {
        const QString path = tmp.file(name);
        EXPECT_TRUE(TiffTestFiles::writeBilevel(path, {21, 22}));
        return path;
    }
    // The OCR text file beside a document (CR LF lines).
    QString ocrTextOf(const QString& documentPath, const QByteArray& text)
    {
        const QString path = TRIM_Code::OcrTextFileOf(documentPath);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return path;
    }
    // A saved record of the store; its uri.
    int32_t storedRecord(const QString& title, const QString& number = QString(), const QString& file = QString(),
                         const QString& checkedOutTo = QString())
    {
        TrimContext::NewRecord r;
        r.recordType = QStringLiteral("Document");
        r.title = title;
        r.number = number;
        r.file = file;
        r.checkedOutTo = checkedOutTo;
        QString error;
        const int32_t uri = store.addRecord(kDb, r, &error);
        EXPECT_GT(uri, 0) << error.toStdString();
        return uri;
    }
    TrimContext::StoredRecord record(int32_t uri) const
    {
        TrimContext::StoredRecord r;
        EXPECT_TRUE(store.record(kDb, uri, &r)) << uri;
        return r;
    }
    QList<TrimContext::StoredRecord> records() const { return store.records(kDb); }

    // Shows the profile dialog for the document; handler plays the operator in it. The
    // outcome; the dialog is unloaded afterwards.
    int32_t profile(const QString& path, const std::function<void(TRIM50_Form&)>& handler)
    {
        TRIM50_Form form;
        windowHandler = [&](QWidget& w) {
            if (auto* f = qobject_cast<TRIM50_Form*>(&w)) {
                ++shown;
                handler(*f);
                return f->result();
            }
            return -1;
        };
        const int32_t outcome = form.ShowForm(path);
        form.Unload();
        windowHandler = {};
        return outcome;
    }
    // New Record pressed as the operator does.
    int32_t profileNewRecord(const QString& path)
    {
        return profile(path, [](TRIM50_Form& f) { f.btnOK->click(); });
    }

    static inline const QString kDb = QStringLiteral("45");
    TempFolder storeFolder;
    TrimContextStore store{storeFolder.file(QStringLiteral("store"))};
    MsgBoxRecorder boxes{MsgBoxResult::OK};
    // The SDK's pick-one lists and search dialog, answered in the order queued.
    TrimDialogAnswerer& sdkWindows() { return *m_sdkWindows; }
    // The answer of the input box (the rendition description); rejected when null.
    std::optional<QString> inputAnswer;
    int shown = 0;
    // Answers the window under test (-1: not that window).
    std::function<int(QWidget&)> windowHandler;

private:
    int answer(QWidget& w)
    {
        if (windowHandler) {
            const int r = windowHandler(w);
            if (r >= 0) return r;
        }
        if (w.objectName() == QLatin1String("InputBox_Dialog")) {
            auto* box = w.findChild<QLineEdit*>(QStringLiteral("txtInput"));
            if (!inputAnswer) return int(QDialog::Rejected);
            box->setText(*inputAnswer);
            return int(QDialog::Accepted);
        }
        return int(QDialog::Rejected);
    }

    ModalHook m_previousModal;
    std::unique_ptr<TrimDialogAnswerer> m_sdkWindows;
};
