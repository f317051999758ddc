#pragma once
// The DocuShare windows over a real store of the client stand-in: a fresh store with the
// server "http://docs.example/" and its user "jsmith" made the workstation's store, the job
// "Scan" logging on to it, a root collection "Invoices", real TIFF and PDF documents, and
// the windows driven through their controls. The client's own windows (its collection
// chooser) are answered in the order the test queues (cancelled when nothing is queued); the
// window under test is answered by the test's handler; message boxes are recorded.

#include "connectors/docushare/Docushare_Code.h"
#include "forms/dms/DocuShareClientWindows.h"
#include "foundation/MsgBox.h"
#include "platform/dms/docushare/DocuShareStore.h"
#include "support/CaptureSettingsTest.h"
#include "support/DocuShareClientAnswers.h"
#include "support/MsgBoxRecorder.h"
#include "support/PdfTestFiles.h"
#include "support/TiffTestFiles.h"

#include <QDialog>

#include <functional>
#include <memory>

using DocuShare::DocuShareStore;

class DocuShareFormTest : public CaptureSettingsTest
{
protected:
    void SetUp() override
    {
        CaptureSettingsTest::SetUp();
        if (HasFatalFailure()) return;
        DocuShareStore::setFailingCall(QString());
        Docushare_Code::ResetConnection();
        InstallDocuShareClientWindows();
        ASSERT_TRUE(store.create()) << store.lastError().toStdString();
        ASSERT_TRUE(store.addServer(kAddress)) << store.lastError().toStdString();
        ASSERT_TRUE(store.addUser(kAddress, QStringLiteral("jsmith"), QStringLiteral("secret")));
        ASSERT_TRUE(store.makeCurrent()) << store.lastError().toStdString();
        invoices = store.addCollection(kAddress, QStringLiteral("Invoices"));
        ASSERT_GT(invoices, 0) << store.lastError().toStdString();
        logOnAs(QStringLiteral("jsmith"), QStringLiteral("secret"));
        m_previousModal = MsgBoxTesting::setModalHook([this](QWidget& w) {
            if (windowHandler) {
                const int r = windowHandler(w);
                if (r >= 0) return r;
            }
            return int(QDialog::Rejected);
        });
        // The client's windows first; every other window comes to the handler above.
        m_clientWindows = std::make_unique<DocuShareClientAnswerer>();
    }
    void TearDown() override
    {
        m_clientWindows.reset();
        MsgBoxTesting::setModalHook(m_previousModal);
        DocuShareStore::setFailingCall(QString());
        Docushare_Code::ResetConnection();
        EXPECT_TRUE(DocuShareStore::unconfigure());
        CaptureSettingsTest::TearDown();
    }

    JobSettings_Class& job() { return *root->CurrentJob(); }
    void logOnAs(const QString& user, const QString& password)
    {
        job().setDocuShareServerURL(kAddress);
        job().setDocuShareUser(user);
        job().setDocuSharePassword(password);
    }

    // A document of the operator's: a bilevel TIFF of two pages, or a PDF of one.
    QString tiff(const QString& name = QStringLiteral("scan 7.tif"))
    {
        const QString path = tmp.file(name);
        EXPECT_TRUE(TiffTestFiles::writeBilevel(path, {21, 22}));
        return path;
    }
    // A document of the store in a collection; its handle.
    int32_t storedDocument(int32_t collection, const QString& title, const QString& file)
    {
        DocuShare::NewStoredDocument d;
        d.parent = collection;
        d.title = title;
        d.file = file;
        const int32_t handle = store.addDocument(kAddress, d);
        EXPECT_GT(handle, 0) << store.lastError().toStdString();
        return handle;
    }
    // The documents (not collections) of a collection.
    QList<DocuShare::StoredItem> documentsIn(int32_t collection) const
    {
        QList<DocuShare::StoredItem> documents;
        for (const DocuShare::StoredItem& item : store.children(kAddress, collection))
            if (!item.isCollection()) documents << item;
        return documents;
    }

    static inline const QString kAddress = QStringLiteral("http://docs.example/");
    TempFolder storeFolder;
    DocuShareStore store{storeFolder.file(QStringLiteral("store"))};
    MsgBoxRecorder boxes{MsgBoxResult::OK};
    // The client's collection chooser and server list, answered in the order queued.
    DocuShareClientAnswerer& clientWindows() { return *m_clientWindows; }
    int32_t invoices = 0;
    // Answers the window under test (-1: not that window).
    std::function<int(QWidget&)> windowHandler;

private:
    ModalHook m_previousModal;
    std::unique_ptr<DocuShareClientAnswerer> m_clientWindows;
};
