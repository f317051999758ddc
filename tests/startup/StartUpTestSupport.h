#pragma once
// The surroundings of a headless run of the start routine: a program folder holding the
// shipped Default.cfg, short splash and instance waits, and modal windows closed at once
// (their names recorded in modals). Tear-down releases what the start routine took.

#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"
#include "platform/ini/ProfileFile.h"
#include "startup/Globals_Code.h"
#include "startup/StartupWindows.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QStringList>

#include <gtest/gtest.h>

// How long a test waits for a started program to reach the state it looks at (its first
// page file, a delivery, an audit row). Generous on purpose: on a small machine running the
// whole test suite the program gets a fraction of a core for an OCR or routing run of
// minutes, and the wait ends as soon as the state is reached.
inline constexpr int kChildStateWaitMs = 420000;

template <typename TestBase = ::testing::Test> class StartUpRunTest : public TestBase
{
protected:
    void SetUp() override
    {
        QFile::copy(QStringLiteral(VELMORA_SOURCE_DIR "/resources/Default.cfg"), program.file("Default.cfg"));
        StartupWindows::setSplashWaitForTests(50);
        previousModal = MsgBoxTesting::setModalHook([this](QWidget& window) {
            modals << window.objectName();
            return 0;
        });
        Globals_Code::setInstanceWaitForTests(20);
    }
    void TearDown() override
    {
        Globals_Code::ReleaseGlobals();
        MsgBoxTesting::setModalHook(previousModal);
        ProfileFile::DropCache();
        Debug_Code::Reset();
    }

    // A fresh workstation: the data and settings folders of an earlier test go.
    static void removeDataFolders()
    {
        for (auto location : {QStandardPaths::GenericDataLocation, QStandardPaths::GenericConfigLocation})
            QDir(QStandardPaths::writableLocation(location) + QStringLiteral("/Pellinor/Velmora"))
                .removeRecursively();
    }

    // The settings file the program folder ships, and shipping another in its place.
    QByteArray shippedSettings() const { return TempFolder::read(program.file("Default.cfg")); }
    void shipSettings(const QByteArray& cfg)
    {
        QFile::remove(program.file("Default.cfg"));
        program.write(QStringLiteral("Default.cfg"), cfg);
    }

    TempFolder program;
    ModalHook previousModal;
    QStringList modals; // windows shown modally, by name
};
