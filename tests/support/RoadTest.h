#pragma once
// The road as the operator walks it: the real start routine on a fresh data folder from the
// shipped Default.cfg (with the command line a test gives), then the main window's menus,
// buttons and keys. The file dialog is answered with the files a test chose (cancelled when
// it chose none), the windows a test answers by their class through its handlers, and every
// other modal window is closed; message boxes are recorded and answered OK.

#include "audit/Audit_Code_Database.h"
#include "foundation/MsgBox.h"
#include "mainwindow/Main_Form.h"
#include "mainwindow/Main_FormMenus.h"
#include "output/OutputGlobals.h"
#include "output/ProfileGlobals.h"
#include "platform/db/DbConnection.h"
#include "platform/imaging/ImageControl.h"
#include "platform/imaging/PageView.h"
#include "platform/imaging/TiffFile.h"
#include "settings/JobSettings_Class.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"
#include "settings/VelmoraSettings_Class.h"
#include "startup/StartUpTestSupport.h"
#include "support/AuditRows.h"
#include "support/FileDialogAnswers.h"
#include "support/MsgBoxRecorder.h"
#include "support/TempFolder.h"
#include "support/TestPages.h"

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QHash>
#include <QMouseEvent>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

class RoadTest : public StartUpRunTest<>
{
protected:
    void SetUp() override
    {
        removeDataFolders();
        Profiling() = ProfilingGlobals{};
        Output() = OutputGlobals{};
        StartUpRunTest::SetUp();
        m_baseHook = MsgBoxTesting::setModalHook([this](QWidget& window) { return answer(window); });
    }
    void TearDown() override
    {
        Audit_Code::DropWriterConnection();
        MsgBoxTesting::setModalHook(m_baseHook);
        StartUpRunTest::TearDown();
    }

    // Runs the start routine with the command line; the main window it leaves, or null.
    Main_Form* start(const QString& commandLine = QString())
    {
        int exitCode = -1;
        if (!Globals_Code::StartUp(commandLine, &exitCode, program.path())) return nullptr;
        return Main_Form::instance();
    }

    // The shipped settings with the operator's own jobs ("A;B") added after the shipped ones
    // (and, withButtons, after the shipped job buttons: the fifth button is the first job),
    // current the current job; sections: the jobs' sections and any other the test adds.
    void shipWithJobs(const QByteArray& jobs, const QByteArray& current, const QByteArray& sections,
                      bool withButtons = false)
    {
        QByteArray cfg = shippedSettings();
        const QByteArray names = "Scan Documents;Import Files;Colour Scan;Barcode Separation\"";
        const QByteArray settingNames = "SettingNames=\"" + names;
        const QByteArray last = "LastSettingName=\"Scan Documents\"";
        EXPECT_TRUE(cfg.contains(settingNames) && cfg.contains(last));
        EXPECT_EQ(cfg.count(names), 2) << "the jobs and the job buttons";
        const QByteArray added = names.chopped(1) + ';' + jobs + '"';
        if (withButtons)
            cfg.replace(names, added);
        else
            cfg.replace(settingNames, "SettingNames=\"" + added);
        cfg.replace(last, "LastSettingName=\"" + current + '"');
        shipSettings(cfg + sections);
    }

    // File > Exit, the program started anew on the same data folder, and the file opened with
    // File > Open: the main window with the file loaded, or null.
    Main_Form* restartAndOpen(Main_Form* main, const QString& file)
    {
        if (!use(main->menus->mnuFile_Exit)) return nullptr;
        Globals_Code::ReleaseGlobals();
        ProfileFile::DropCache();
        main = start();
        if (!main) return nullptr;
        files = {file};
        if (!use(main->menus->mnuOpenImage) || !main->isDocumentLoaded()) return nullptr;
        return main;
    }

    // A menu item or toolbar button as the operator uses it: it must be there and enabled.
    static ::testing::AssertionResult use(QAction* item)
    {
        if (!item) return ::testing::AssertionFailure() << "no such item";
        if (!item->isVisible() || !item->isEnabled())
            return ::testing::AssertionFailure() << item->objectName().toStdString() << " is "
                                                 << (item->isVisible() ? "disabled" : "hidden");
        item->trigger();
        return ::testing::AssertionSuccess();
    }

    // The next modal window of this class is answered by the handler (which clicks its
    // buttons); its result is the window's own.
    template <typename Window> void onWindow(std::function<void(Window&)> handler)
    {
        m_handlers[QString::fromLatin1(Window::staticMetaObject.className())] = [handler](QWidget& w) {
            auto& window = static_cast<Window&>(w);
            handler(window);
            return window.result();
        };
    }

    // A click on a thumbnail box of the main window, as the operator looks at its page (with
    // Ctrl, as the operator chooses it for profiling).
    static void clickThumbnail(Main_Form& main, int box, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* target = main.picThumb[box]->viewport();
        const QPointF at(5, 5);
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, at, target->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonRelease ? Qt::NoButton
                                                                 : Qt::MouseButtons(Qt::LeftButton),
                              modifiers);
            QCoreApplication::sendEvent(target, &event);
        }
    }

    // The band dragged with the mouse over the page in view at 100 %, as the operator picks
    // the area of an area edit (Crop and the erases) once its item was chosen.
    static void dragArea(Main_Form& main, const QRect& band)
    {
        main.resize(1200, 900);
        main.show();
        main.mnuZoomPercentage_Click(3); // 100 %
        main.picImage->setScrollPosition(QPoint(150, 230));
        QCoreApplication::processEvents();
        QWidget* viewport = main.picImage->viewport();
        const auto at = [&](QPoint p) { return main.picImage->imageToWidget(QPointF(p)).toPoint(); };
        QTest::mousePress(viewport, Qt::LeftButton, {}, at(band.topLeft()));
        QTest::mouseMove(viewport, at(band.center()));
        QTest::mouseMove(viewport, at(band.bottomRight()));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, at(band.bottomRight()));
    }

    // A file of the operator's: text pages of the given widths (each page tells itself apart
    // by its width), 1 bit deep, as a multi-page TIFF.
    QString tiffOfWidths(const QString& name, const QList<int>& widths, int height = 400)
    {
        ImageControl control;
        control.setSaveFileName(picked.file(name));
        control.setSaveFileType(ImageControl::SaveFileType::Tiff);
        control.setTiffCompression(ImageControl::kTiffBilevel);
        for (int i = 0; i < widths.size(); ++i) {
            control.assignImage(TestPages::textPage(widths[i], height));
            control.setAppendOnSave(i > 0);
            EXPECT_TRUE(control.save()) << control.lastError().toStdString();
        }
        return picked.file(name);
    }
    static QString workingFile() { return RequireUserSettings().TempFilePath(0); }
    // The critical and warning boxes shown so far: what the operator was told went wrong.
    QStringList complaints() const
    {
        QStringList texts;
        for (const MsgBoxRequest& r : boxes.requests())
            if ((r.style & 0x70) == MsgBoxStyle::Critical || (r.style & 0x70) == MsgBoxStyle::Exclamation)
                texts << r.prompt;
        return texts;
    }
    // The rows of a table of the audit database start-up made.
    static int auditRows(const QString& table)
    {
        Db::Connection c;
        const Audit_Code::AuditDatabase db = Audit_Code::CurrentAuditDatabase();
        if (!Audit_Code::OpenAuditConnection(c, db.path, db.useOdbc, db.dsn, db.user, db.password)) return -1;
        const Db::Recordset r = c.query(QStringLiteral("select count(*) from ") + table);
        return r.isNull() ? -1 : r.row(0)[0].toInt();
    }

    MsgBoxRecorder boxes{MsgBoxResult::OK};
    TempFolder picked;    // the operator's own files
    QStringList files;    // the next file dialog's answer (taken by it)
    QString dialogFolder; // the folder the last file dialog opened in
    QString dialogOffer;  // the file the last file dialog proposed (empty: none)

private:
    int answer(QWidget& window)
    {
        modals << window.objectName();
        if (auto* dialog = qobject_cast<QFileDialog*>(&window)) {
            dialogFolder = dialog->directory().absolutePath();
            dialogOffer = dialog->selectedFiles().value(0);
            if (QFileInfo(dialogOffer).isDir()) dialogOffer.clear();
            if (files.isEmpty()) return int(QDialog::Rejected);
            FileDialogAnswers::selectFiles(*dialog, files);
            files.clear();
            return int(QDialog::Accepted);
        }
        const auto handler = m_handlers.find(QString::fromLatin1(window.metaObject()->className()));
        if (handler != m_handlers.end()) return handler.value()(window);
        return 0;
    }

    ModalHook m_baseHook;
    QHash<QString, std::function<int(QWidget&)>> m_handlers;
};
