#pragma once
// The hooks of a test of an unattended upload start: any message box is a failure, each modal
// window that opens is recorded by its object name, and the Upload window's status as the run
// left it is kept. Installed for the object's lifetime. UnattendedUploadTest: the start-up
// run of an upload on a fresh workstation with those hooks and an empty archive store.

#include "connectors/common/UploadGlobals.h"
#include "foundation/MsgBox.h"
#include "startup/StartUpTestSupport.h"
#include "upload/UploadRun.h"
#include "upload/VelmoraArchiver_Code.h"
#include "upload/admin/Upload_Form.h"

#include <QLineEdit>
#include <QStringList>

#include <memory>

#include <gtest/gtest.h>

class UnattendedUploadHooks
{
public:
    explicit UnattendedUploadHooks(QStringList& modals)
    {
        m_box = MsgBoxTesting::setMsgBoxHook([](const MsgBoxRequest& request) {
            ADD_FAILURE() << "a box in an unattended upload run: " << request.prompt.toStdString();
            return int(MsgBoxResult::OK);
        });
        m_modal = MsgBoxTesting::setModalHook([this, &modals](QWidget& window) {
            modals << window.objectName();
            if (auto* upload = qobject_cast<Upload_Form*>(&window)) status = upload->txtStatus->text();
            return 0;
        });
    }
    ~UnattendedUploadHooks()
    {
        MsgBoxTesting::setModalHook(m_modal);
        MsgBoxTesting::setMsgBoxHook(m_box);
    }
    UnattendedUploadHooks(const UnattendedUploadHooks&) = delete;
    UnattendedUploadHooks& operator=(const UnattendedUploadHooks&) = delete;

    // The Upload window's status when it closed.
    QString status;

private:
    MsgBoxHook m_box;
    ModalHook m_modal;
};

class UnattendedUploadTest : public StartUpRunTest<>
{
protected:
    void SetUp() override
    {
        removeDataFolders();
        StartUpRunTest::SetUp();
        UploadState() = UploadGlobals{};
        VelmoraArchiver_Code::ResetArchiveStore();
        hooks = std::make_unique<UnattendedUploadHooks>(modals);
    }
    void TearDown() override
    {
        Upload_Code::SetRunStepHook({});
        hooks.reset();
        VelmoraArchiver_Code::ResetArchiveStore();
        StartUpRunTest::TearDown();
    }

    std::unique_ptr<UnattendedUploadHooks> hooks;
};
