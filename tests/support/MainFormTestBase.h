#pragma once
// The main window over fresh settings for the window tests: stand-alone mode (no
// documents folder), the page selection and separator lists empty, message boxes
// answered by a recorder, modal windows rejected (or answered by the fixture), and
// bilevel TIFF documents written and loaded as the working document.

#include "capture/Pages_Code.h"
#include "foundation/StartupGlobals.h"
#include "mainwindow/Main_Form.h"
#include "platform/imaging/ImageFiles.h"
#include "platform/system/Shell.h"
#include "support/CaptureSettingsTest.h"
#include "support/MsgBoxRecorder.h"
#include "support/TiffTestFiles.h"

#include <QCoreApplication>
#include <QDialog>

#include <gtest/gtest.h>

#include <memory>

class MainFormTestBase : public CaptureSettingsTest
{
protected:
    // boxAnswer: the message boxes' answer when a test queued none.
    explicit MainFormTestBase(int boxAnswer = MsgBoxResult::No) : boxes(boxAnswer) {}

    void SetUp() override
    {
        CaptureSettingsTest::SetUp();
        Startup() = StartupGlobals{};
        Startup().IsNoDocsMode = true;
        if (!settingsBeforeForm.isEmpty()) {
            useSettings(settingsBeforeForm, QByteArray());
            if (HasFatalFailure()) return;
        }
        Pages_Code::SetSelectedPages(Collection());
        Pages_Code::SetSeparatorPages(Collection());
        // File dialogs and other modal windows are cancelled unless a test answers them.
        // As a shown modal window does, the window first runs its pending events (its layout
        // takes its sizes) before the test acts in it as the operator would.
        previousModal = MsgBoxTesting::setModalHook([this](QWidget& window) {
            QCoreApplication::processEvents();
            return answerModal(window);
        });
        m_modalHooked = true;
        if (recordShell) {
            previousShell = Shell::Testing::setHook([this](const Shell::Request& request) {
                shellRequests << request.verb + u' ' + request.target;
                return true;
            });
            m_shellHooked = true;
        }
        form = std::make_unique<Main_Form>();
    }
    void TearDown() override
    {
        form.reset();
        if (m_shellHooked) Shell::Testing::setHook(previousShell);
        if (m_modalHooked) MsgBoxTesting::setModalHook(previousModal);
        m_shellHooked = m_modalHooked = false;
        Pages_Code::SetSelectedPages(Collection());
        Pages_Code::SetSeparatorPages(Collection());
        CaptureSettingsTest::TearDown();
    }
    // The answer to a modal window the test did not answer otherwise.
    virtual int answerModal(QWidget&) { return int(QDialog::Rejected); }

    // The working copy every loaded document becomes.
    QString workingFile() const { return cacheFolder() + QStringLiteral("/Velmoratmp.tif"); }
    // Seeds of pages that differ page by page: first, first + 1, ...
    static QList<int> seeds(int pages, int first = 10)
    {
        QList<int> list;
        for (int i = 0; i < pages; ++i)
            list << first + i;
        return list;
    }
    // Writes bilevel pages of these seeds as a file in the temporary folder.
    QString bilevelTiff(const QString& name, const QList<int>& pageSeeds)
    {
        const QString path = tmp.file(name);
        EXPECT_TRUE(TiffTestFiles::writeBilevel(path, pageSeeds)) << name.toStdString();
        return path;
    }
    // Writes them and loads the file as the working document (as Open does, unsplit, with
    // openOnly).
    void loadBilevel(const QString& name, const QList<int>& pageSeeds, bool openOnly = false)
    {
        const QString path = tmp.file(name);
        ASSERT_TRUE(TiffTestFiles::writeBilevel(path, pageSeeds)) << name.toStdString();
        form->gxLoadImageFile(path, QString(), 1, false, openOnly);
        ASSERT_TRUE(form->isDocumentLoaded());
    }

    // Writes the pages as one TIFF file of that name in the temporary folder (replacing
    // one written before) and loads it as the working document.
    void loadPageImages(const QList<PixImage>& pages, const QString& name = QStringLiteral("pages.tif"))
    {
        const QString path = tmp.file(name);
        QFile::remove(path);
        ImageFiles::SaveOptions options;
        for (const PixImage& p : pages) {
            ASSERT_TRUE(ImageFiles::writePage(path, p, {}, options));
            options.append = true;
        }
        form->gxLoadImageFile(path);
        ASSERT_TRUE(form->isDocumentLoaded());
    }

    MsgBoxRecorder boxes;
    std::unique_ptr<Main_Form> form;
    ModalHook previousModal;
    Shell::Hook previousShell;
    QStringList shellRequests;

    // Set by a fixture's constructor: extra [Settings] keys loaded before the window is made
    // ("Key=Value" lines), and whether shell requests (open, print, ...) are recorded in
    // shellRequests instead of carried out.
    QByteArray settingsBeforeForm;
    bool recordShell = false;

private:
    bool m_modalHooked = false;
    bool m_shellHooked = false;
};
