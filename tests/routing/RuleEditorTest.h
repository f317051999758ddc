#pragma once
// A fixture for the rule editor of the Routing Admin window: the route "Test" of RouteTest
// with the rules a test lists, the window made over it, modal windows answered (a name
// prompt takes the next queued answer, the rule order and rule import dialogs are handed
// to the test's act, a file dialog chooses the queued file), the desktop's "open" recorded,
// and the stored rules read back through a fresh load of the settings file.

#include "forms/InputBox_Dialog.h"
#include "platform/ini/ProfileFile.h"
#include "platform/system/Shell.h"
#include "routing/RouteTest.h"
#include "routing/admin/Route_Form.h"
#include "routing/admin/RoutingImportRules_Form.h"
#include "routing/admin/RoutingRuleOrder_Form.h"
#include "settings/RouteRule_Class.h"
#include "settings/RouteRules_Collection.h"
#include "settings/Route_Class.h"
#include "settings/Routing_Collection.h"
#include "support/FileDialogAnswers.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QListWidget>

#include <deque>
#include <functional>
#include <memory>

class RuleEditorTest : public RouteTest
{
protected:
    // While it lives the settings file cannot be written, as on a full disk: a folder stands
    // where its lock file goes (tests run as root, so a read-only folder would not do).
    class UnwritableSettingsFile
    {
    public:
        explicit UnwritableSettingsFile(const QString& settingsFolder)
            : m_lock(QDir(settingsFolder).filePath(QStringLiteral(".Velmora.cfg.lock")))
        {
            QFile::remove(m_lock);
            EXPECT_TRUE(QDir().mkpath(m_lock));
        }
        ~UnwritableSettingsFile() { QDir(m_lock).removeRecursively(); }
        UnwritableSettingsFile(const UnwritableSettingsFile&) = delete;
        UnwritableSettingsFile& operator=(const UnwritableSettingsFile&) = delete;

    private:
        QString m_lock;
    };

    void SetUp() override
    {
        RouteTest::SetUp();
        m_previousModal = MsgBoxTesting::setModalHook([this](QWidget& w) { return answerModal(w); });
        m_previousShell = Shell::Testing::setHook([this](const Shell::Request& r) {
            opened << r.target;
            return true;
        });
    }
    void TearDown() override
    {
        form.reset();
        Shell::Testing::setHook(m_previousShell);
        MsgBoxTesting::setModalHook(m_previousModal);
        RouteTest::TearDown();
    }

    int answerModal(QWidget& window)
    {
        shown << window.objectName();
        if (auto* input = qobject_cast<InputBox_Dialog*>(&window)) {
            asked << input->windowTitle() + u'|' + input->lblPrompt->text() + u'|' + input->txtInput->text();
            if (names.empty()) return int(QDialog::Rejected);
            input->txtInput->setText(names.front());
            names.pop_front();
            return int(QDialog::Accepted);
        }
        if (auto* order = qobject_cast<RoutingRuleOrder_Form*>(&window)) {
            if (onOrder) onOrder(*order);
            return order->result();
        }
        if (auto* mapping = qobject_cast<RoutingImportRules_Form*>(&window)) {
            if (onMapping) onMapping(*mapping);
            return mapping->result();
        }
        if (auto* files = qobject_cast<QFileDialog*>(&window)) {
            if (chosenFile.isEmpty()) return int(QDialog::Rejected);
            FileDialogAnswers::selectFiles(*files, {chosenFile});
            return int(QDialog::Accepted);
        }
        return int(QDialog::Rejected);
    }

    // The window over the route "Test" with these rules before UNMATCHED.
    void openWindow(const QList<Rule>& rules)
    {
        useRoute("", rules);
        form = std::make_unique<Route_Form>();
    }
    // Selects the rule in the rule list as the operator does (the list filled from the route
    // first when the window's load left it empty).
    void selectRule(const QString& name)
    {
        QComboBox* list = form->cmbRoutingRule;
        if (list->count() == 0) list->addItems(route().RoutingRules().names());
        const int at = list->findText(name, Qt::MatchFixedString);
        ASSERT_GE(at, 0) << name.toStdString();
        list->setCurrentIndex(at);
        Q_EMIT list->activated(at);
    }
    Route_Class& route() { return *RequireSettings().CurrentRoute(); }
    QStringList ruleList() const
    {
        QStringList out;
        for (int i = 0; i < form->cmbRoutingRule->count(); ++i)
            out << form->cmbRoutingRule->itemText(i);
        return out;
    }
    static QStringList items(const QListWidget* list)
    {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
        return out;
    }

    // The route "Test" as a fresh load of the settings file gives it.
    struct Stored
    {
        std::unique_ptr<VelmoraSettings_Class> root;
        Route_Class* route = nullptr;
        RouteRule_Class* rule(const QString& name) const { return route->RoutingRules().Item(name).get(); }
        QStringList ruleNames() const { return route->RoutingRules().names(); }
    };
    Stored stored()
    {
        ProfileFile::DropCache();
        Stored s;
        s.root = std::make_unique<VelmoraSettings_Class>();
        s.root->MainStore().setFileName(tmp.file(QStringLiteral("Velmora.cfg")));
        EXPECT_TRUE(s.root->Load());
        s.route = s.root->UserSettings().Routes().Item(QStringLiteral("Test")).get();
        EXPECT_NE(s.route, nullptr);
        if (s.route && !s.route->isLoaded()) {
            EXPECT_TRUE(s.route->Load());
        }
        return s;
    }
    QByteArray settingsFile() const { return TempFolder::read(tmp.file(QStringLiteral("Velmora.cfg"))); }

    std::unique_ptr<Route_Form> form;
    std::deque<QString> names; // answers of the name prompt, in order
    QStringList asked;         // "title|prompt|offered" of each name prompt
    QStringList shown;         // object names of the modal windows shown
    QStringList opened;        // what the desktop was asked to open
    QString chosenFile;        // the file a file dialog chooses
    std::function<void(RoutingRuleOrder_Form&)> onOrder;
    std::function<void(RoutingImportRules_Form&)> onMapping;

private:
    ModalHook m_previousModal;
    Shell::Hook m_previousShell;
};
