#pragma once
// The Objective browse windows over a real store of the library stand-in: a fresh store made
// the workstation's store, a ZDX "Forms" naming its server and login with one field per test,
// a log-on through the connector as the browse button makes it, and the windows driven
// through their controls. The window under test is answered by the test's handler; message
// boxes are recorded.

#include "connectors/objective/Objective63_Code.h"
#include "connectors/objective/Objective70_Code.h"
#include "forms/FormControls_Code.h"
#include "forms/dms/ObjectiveTreeNodes.h"
#include "settings/ZDX_Class.h"
#include "settings/ZDX_Field_Class.h"
#include "settings/ZDX_Fields_Collection.h"
#include "support/CaptureSettingsTest.h"
#include "support/MsgBoxRecorder.h"
#include "support/ObjectiveTestStore.h"
#include "support/Text.h"

#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <functional>

#include <gtest/gtest.h>

class ObjectiveFormTest : public CaptureSettingsTest
{
protected:
    void SetUp() override
    {
        CaptureSettingsTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(objective.ok()) << objective.error().toStdString();
        useSettings("\r\n[ZDX]\r\nZDXNames=\"Forms\"\r\nLastZDXName=\"Forms\"\r\n",
                    "IntegrationType=\"ZDX\"\r\nZDXName=\"Forms\"\r\n");
        if (HasFatalFailure()) return;
        ASSERT_NE(root->CurrentZDX(), nullptr);
        m_previousModal = MsgBoxTesting::setModalHook([this](QWidget& w) {
            ++shown;
            return windowHandler ? windowHandler(w) : 0;
        });
    }
    void TearDown() override
    {
        MsgBoxTesting::setModalHook(m_previousModal);
        Objective70_Code::DisconnectObjective70();
        Objective63_Code::DisconnectObjective63();
        CaptureSettingsTest::TearDown();
    }

    ZDX_Class& zdx() { return *root->CurrentZDX(); }
    // The ZDX's login to the test store, of that version.
    void useVersion(const QString& version)
    {
        zdx().setObjectiveVersion(version);
        zdx().setObjectiveServer(QLatin1String(ObjectiveTestStore::kServer));
        zdx().setObjectivePort(QString::number(ObjectiveTestStore::kPort));
        zdx().setObjectiveUserid(QLatin1String(ObjectiveTestStore::kLogin));
        zdx().setObjectivePassword(QLatin1String(ObjectiveTestStore::kPassword));
    }
    // Logs on as the browse button does before opening a window.
    void logOn(const QString& version)
    {
        useVersion(version);
        QString user = zdx().ObjectiveUserid();
        QString password = zdx().ObjectivePassword();
        if (version == q("6.3"))
            ASSERT_TRUE(Objective63_Code::ConnectObjective63(zdx().ObjectiveServer(), zdx().ObjectivePort(), user,
                                                             password))
                << Objective63_Code::Objective63ErrorText().toStdString();
        else
            ASSERT_TRUE(Objective70_Code::ConnectObjective70(zdx().ObjectiveServer(), zdx().ObjectivePort(), user,
                                                             password))
                << Objective70_Code::ObjectiveErrorText().toStdString();
    }
    // A field of the ZDX with that browse type; its index.
    int32_t addField(int32_t browseType, const QString& parentFolder = QString(),
                     const QString& workflowTypes = QString())
    {
        ZDX_Class& z = zdx();
        EXPECT_TRUE(z.Fields().AddNew(z.Fields().Count(), -1));
        ZDX_Field_Class& f = *z.Fields().item_index(z.Fields().Count() - 1);
        f.setName(QStringLiteral("Field %1").arg(z.Fields().Count()));
        f.setObjectiveBrowseButtonType(browseType);
        f.setObjectiveParentFolder(parentFolder);
        f.setObjectiveWorkflowObjectTypes(workflowTypes);
        return z.Fields().Count() - 1;
    }

    // The node of a key, null when the tree has none.
    static QTreeWidgetItem* node(const QTreeWidget& tree, const QString& key)
    {
        for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(&tree)); *it; ++it)
            if (ObjectiveTreeNodes::Key(*it) == key) return *it;
        return nullptr;
    }
    // "key=text" of the node's children, in order.
    static QStringList childrenOf(const QTreeWidgetItem* parent)
    {
        QStringList out;
        for (int i = 0; parent && i < parent->childCount(); ++i)
            out << ObjectiveTreeNodes::Key(parent->child(i)) + u'=' + parent->child(i)->text(0);
        return out;
    }
    // Every key of the tree.
    static QStringList keys(const QTreeWidget& tree)
    {
        QStringList out;
        for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(&tree)); *it; ++it)
            out << ObjectiveTreeNodes::Key(*it);
        return out;
    }
    // Selects the node as a click of the operator's does.
    static void click(QTreeWidget& tree, const QString& key)
    {
        QTreeWidgetItem* n = node(tree, key);
        ASSERT_NE(n, nullptr) << key.toStdString();
        tree.setCurrentItem(n);
    }
    // Selects it and double-clicks it.
    static void doubleClick(QTreeWidget& tree, const QString& key)
    {
        click(tree, key);
        if (QTreeWidgetItem* n = node(tree, key)) Q_EMIT tree.itemDoubleClicked(n, 0);
    }

    ObjectiveTestStore objective;
    Objective::ObjectiveStore& store = objective.store;
    MsgBoxRecorder boxes{MsgBoxResult::OK};
    // Answers the window under test (its result); rejects when empty.
    std::function<int(QWidget&)> windowHandler;
    int shown = 0;

private:
    ModalHook m_previousModal;
};
