#pragma once
// The fixture of the output-naming tests: a fresh folder holding the output, input and
// cache folders, a job in memory whose output folder is that output folder, the shared
// records cleared, the message boxes recorded, and the one-line question and the save
// dialog (the program's own dialogs) answered from queues.

#include "forms/InputBox_Dialog.h"
#include "forms/NamingPrompts_Dialogs.h"
#include "foundation/CurrentDocumentState.h"
#include "foundation/StartupGlobals.h"
#include "output/OutputGlobals.h"
#include "output/OutputPaths.h"
#include "output/Profile_Code_Naming.h"
#include "recognition/BarcodeGlobals.h"
#include "settings/JobSettings_Class.h"
#include "support/InstalledSettings.h"
#include "support/LoggedTest.h"
#include "support/MsgBoxRecorder.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>

#include <deque>
#include <memory>
#include <optional>

class NamingTest : public LoggedTest
{
protected:
    void SetUp() override
    {
        LoggedTest::SetUp();
        settings = std::make_unique<InstalledSettings>(root.path());
        for (const char* folder : {"Output", "Input", "Cache"})
            QDir(root.path()).mkpath(QString::fromLatin1(folder));
        job.setDefOutputDirectory(outputFolder());
        job.setDefInputDirectory(inputFolder());
        job.setProfileFileType(QStringLiteral("TIF"));
        job.setUseAutoNaming(true);
        job.setAutoCreateSubVersions(true);
        job.setMultiPage(true);
        job.setFixedPageCount(0);
        job.setInputSource(0);
        Output() = OutputGlobals();
        Barcodes() = BarcodeGlobals();
        Startup().InputFileBaseName.clear();
        Startup().InputSubFolder.clear();
        MsgBoxTesting::setModalHook([this](QWidget& window) { return answerDialog(window); });
    }
    void TearDown() override
    {
        MsgBoxTesting::setModalHook({});
        settings.reset();
        LoggedTest::TearDown();
    }

    QString outputFolder() const { return root.file(QStringLiteral("Output")); }
    QString inputFolder() const { return root.file(QStringLiteral("Input")); }
    QString cacheFolder() const { return root.file(QStringLiteral("Cache")); }
    QString out(const QString& relative) const { return outputFolder() + u'/' + relative; }
    // Creates an empty file (and its folders) below the output folder.
    void touch(const QString& relative) const
    {
        root.write(QStringLiteral("Output/") + relative, QByteArray());
    }
    bool exists(const QString& relative) const { return QFileInfo::exists(out(relative)); }
    // Every entry of the test's folder, so a test can see that nothing appeared outside
    // the output folder.
    QStringList entriesOutsideOutput() const
    {
        QStringList entries;
        for (const QString& name :
             QDir(root.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
            entries << name;
        for (const QString& name : QDir(inputFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
            entries << QStringLiteral("Input/") + name;
        return entries;
    }

    // The barcode values of the current document.
    static void barcodes(const QString& raw, const QString& mask, const QString& mask2 = QString(),
                         const QString& header = QString(), const QString& header2 = QString())
    {
        BarcodeGlobals& b = Barcodes();
        b.FoundBarcodeValue = raw;
        b.FoundBarcodeMaskValue = mask;
        b.FoundBarcodeMask2Value = mask2;
        b.FoundBatchHeaderBarcodeMaskValue = header;
        b.FoundBatchHeaderBarcodeMask2Value = header2;
    }
    // A job that separates documents by barcode and names them by the document barcode.
    void barcodeJob()
    {
        job.setFixedPageCount(-1);
        job.setBarcodeType(QStringLiteral("CODE39"));
        job.setUseBarcodeAsFileName(true);
    }

    bool autoName()
    {
        return Profile_Code::ProcessAutoProfiling(context, barcodeText, documentTime, workFile, subFolder,
                                                  cacheFolder());
    }
    bool nonAutoName()
    {
        return Profile_Code::ProcessNonAutoProfiling(context, barcodeText, documentTime, chosenFolder,
                                                     chosenFileName, workFile, subFolder, cacheFolder());
    }
    QString name() const { return Output().OutputFileName; }
    // The texts of the message boxes shown so far.
    QStringList messages() const
    {
        QStringList texts;
        for (const MsgBoxRequest& r : boxes.requests())
            texts << r.prompt;
        return texts;
    }
    bool refusedWithMessage() const
    {
        return !boxes.requests().isEmpty() && (boxes.requests().back().style & 0x70) == MsgBoxStyle::Critical;
    }

    // ---- Dialog answers ------------------------------------------------------------------
    struct Asked
    {
        QString prompt;   // the input box's prompt, or the save dialog's title
        QString title;    // the input box's title
        QString proposal; // the input box's default answer, or the save dialog's file name
        QString folder;   // the save dialog's folder
        QStringList filters;
    };
    // Answers of the input box in turn ("" cancels); then it is cancelled.
    std::deque<QString> inputAnswers;
    // Paths the save dialog chooses in turn (nullopt cancels); then it is cancelled.
    std::deque<std::optional<QString>> saveAnswers;
    QList<Asked> asked;
    int unansweredInputs = 0;

    int answerDialog(QWidget& window)
    {
        if (auto* input = qobject_cast<InputBox_Dialog*>(&window)) {
            asked << Asked{input->lblPrompt->text(), input->windowTitle(), input->txtInput->text(), {}, {}};
            if (inputAnswers.empty()) {
                // The filename question asks until it gets a name: end it rather than hang.
                if (++unansweredInputs > 3) {
                    ADD_FAILURE() << "input box asked without an answer: "
                                  << input->lblPrompt->text().toStdString();
                    input->txtInput->setText(QStringLiteral("Unanswered"));
                    return int(QDialog::Accepted);
                }
                return int(QDialog::Rejected);
            }
            input->txtInput->setText(inputAnswers.front());
            inputAnswers.pop_front();
            return int(QDialog::Accepted);
        }
        if (auto* dialog = qobject_cast<QFileDialog*>(&window)) {
            auto* nameEdit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            asked << Asked{dialog->windowTitle(),
                           {},
                           nameEdit ? nameEdit->text() : QString(),
                           dialog->directory().absolutePath(),
                           dialog->nameFilters()};
            if (saveAnswers.empty() || !saveAnswers.front()) {
                if (!saveAnswers.empty()) saveAnswers.pop_front();
                return int(QDialog::Rejected);
            }
            dialog->selectFile(*saveAnswers.front());
            saveAnswers.pop_front();
            return int(QDialog::Accepted);
        }
        return 0;
    }

    TempFolder root;
    std::unique_ptr<InstalledSettings> settings;
    JobSettings_Class job;
    NamingPrompts_Dialogs prompts;
    CurrentDocumentState document;
    Profile_Code::NamingContext context{job, prompts, QString(), &document};
    MsgBoxRecorder boxes;

    QString barcodeText;
    QDateTime documentTime = QDateTime(QDate(2024, 1, 31), QTime(9, 30));
    QString workFile;
    QString subFolder;
    QString chosenFolder;
    QString chosenFileName;
};
