#pragma once
// A real start on a fresh machine: no data or settings folders yet, the shipped
// Default.cfg beside the program (a test may give a shipped job a key it does not set
// before the start), message boxes answered by a recorder, file dialogs answered with the
// files the test chose, and any other modal window answered by the test or closed at once.

#include "mainwindow/Main_Form.h"
#include "mainwindow/Main_FormMenus.h"
#include "startup/StartUpTestSupport.h"
#include "support/FileDialogAnswers.h"
#include "support/MsgBoxRecorder.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>
#include <QTimer>

#include <functional>
#include <optional>

class FreshStartTest : public StartUpRunTest<>
{
protected:
    void SetUp() override
    {
        removeDataFolders();
        StartUpRunTest::SetUp();
        baseHook = MsgBoxTesting::setModalHook([this](QWidget& window) {
            modals << window.objectName();
            if (answerWindow)
                if (const std::optional<int> answer = answerWindow(window)) return *answer;
            auto* dialog = qobject_cast<QFileDialog*>(&window);
            if (!dialog || files.isEmpty()) return 0;
            FileDialogAnswers::selectFiles(*dialog, files);
            return int(QDialog::Accepted);
        });
    }
    void TearDown() override
    {
        MsgBoxTesting::setModalHook(baseHook);
        StartUpRunTest::TearDown();
    }
    bool start(const QString& commandLine = QString())
    {
        int exitCode = -1;
        return Globals_Code::StartUp(commandLine, &exitCode, program.path());
    }
    // The operator's File > Exit, then the end of the program: what start-up took is
    // released, and the quit that the exit asks of the event loop is taken by a short run
    // of the loop, so that later event loops of the test program run.
    void exitProgram()
    {
        Main_Form* main = Main_Form::instance();
        ASSERT_NE(main, nullptr);
        main->menus->mnuFile_Exit->trigger();
        ASSERT_TRUE(Globals_Code::ProcessEnded());
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
        Globals_Code::ReleaseGlobals();
        ProfileFile::DropCache();
    }
    // Gives a shipped job a key it does not set, in the Default.cfg the start seeds from.
    void setShippedJobKey(const QString& job, const QString& key, const QString& value)
    {
        const QString path = program.file("Default.cfg");
        QByteArray text = TempFolder::read(path);
        const QByteArray section = "[Settings_" + job.toUtf8() + "]\r\n";
        const qsizetype at = text.indexOf(section);
        ASSERT_GE(at, 0) << job.toStdString();
        text.insert(at + section.size(), key.toUtf8() + '=' + value.toUtf8() + "\r\n");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }
    static QString dataFolder()
    {
        return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
               QStringLiteral("/Pellinor/Velmora");
    }

    MsgBoxRecorder boxes{MsgBoxResult::OK};
    ModalHook baseHook;
    // Files chosen in the next file dialogs.
    QStringList files;
    // A window the test answers itself: the answer, or none to leave it to the fixture.
    std::function<std::optional<int>(QWidget&)> answerWindow;
};
