#pragma once
// A fixture for the Routing Admin window's editing side: the routing fixture's settings
// file (route "Test" current), the desktop's opening recorded, and the modal windows the
// window shows answered: an input box takes the next queued answer (cancelled when none
// is left), a folder chooser the next queued folder (cancelled when none is left), and any
// other modal window is handed to onModal (cancelled without one). Their titles are kept.

#include "forms/InputBox_Dialog.h"
#include "platform/ini/ProfileFile.h"
#include "platform/system/Shell.h"
#include "routing/RouteTest.h"
#include "routing/admin/Route_Form.h"
#include "settings/RootSettings.h"
#include "settings/Route_Class.h"
#include "settings/Routing_Collection.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QRadioButton>

#include <deque>
#include <functional>
#include <memory>

class RouteAdminTest : public RouteTest
{
protected:
    void SetUp() override
    {
        RouteTest::SetUp();
        m_previousShell = Shell::Testing::setHook([this](const Shell::Request& r) {
            opened << r.target;
            return true;
        });
        m_previousModal = MsgBoxTesting::setModalHook([this](QWidget& w) { return answerModal(w); });
    }
    void TearDown() override
    {
        MsgBoxTesting::setModalHook(m_previousModal);
        Shell::Testing::setHook(m_previousShell);
        fresh.reset();
        RouteTest::TearDown();
    }

    int answerModal(QWidget& window)
    {
        if (auto* input = qobject_cast<InputBox_Dialog*>(&window)) {
            asked << input->windowTitle() + u'|' + input->lblPrompt->text() + u'|' + input->txtInput->text();
            if (names.empty()) return int(QDialog::Rejected);
            input->txtInput->setText(names.front());
            names.pop_front();
            return int(QDialog::Accepted);
        }
        if (auto* chooser = qobject_cast<QFileDialog*>(&window)) {
            asked << chooser->windowTitle() + u'|' + chooser->directory().absolutePath();
            if (folders.empty()) return int(QDialog::Rejected);
            chooser->setDirectory(folders.front());
            folders.pop_front();
            static_cast<QDialog&>(*chooser).accept(); // QFileDialog's own accept() checks the choice
            return chooser->result();
        }
        asked << window.objectName() + u'|' + window.windowTitle();
        if (onModal) return onModal(window);
        return int(QDialog::Rejected);
    }

    // The settings with these [Routing] names (LastRoutingName "Test") and these sections
    // after the route "Test" and its UNMATCHED rule; ZDX names "Forms" and "Letters".
    void useRoutes(const QByteArray& routingNames, const QByteArray& sections = QByteArray(),
                   const QByteArray& testKeys = QByteArray())
    {
        useSettings(
            QByteArray(),
            "\r\n[ZDX]\r\nZDXNames=\"Forms;Letters\"\r\n\r\n[Routing]\r\nRoutingNames=\"" + routingNames +
                "\"\r\nLastRoutingName=\"Test\"\r\n\r\n[Routing_Test]\r\nSourcePath=\"" +
                source.path().toUtf8() + "\"\r\nAuditPath=\"" + audit.path().toUtf8() + "\"\r\nErrorPath=\"" +
                errors.path().toUtf8() + "\"\r\nOutboundFaxesPath=\"" + outbound.path().toUtf8() + "\"\r\n" +
                testKeys + "\r\n\r\n[Routing_Test_UNMATCHED]\r\nTargetPath=\"" + unmatchedFolder().toUtf8() +
                "\"\r\n" + sections);
    }

    // The route as the settings file holds it now: the settings read again into a root
    // object of their own.
    Route_Class* freshRoute(const QString& name = QStringLiteral("Test"))
    {
        ProfileFile::DropCache();
        fresh = std::make_unique<VelmoraSettings_Class>();
        fresh->MainStore().setFileName(root->MainStore().FileName());
        if (!fresh->Load()) return nullptr;
        const auto route = fresh->UserSettings().Routes().Item(name);
        if (route && !route->isLoaded()) EXPECT_TRUE(route->Load()) << "the route " << name.toStdString() << " as stored";
        return route.get();
    }
    QStringList freshRouteNames()
    {
        return freshRoute() ? fresh->UserSettings().Routes().names() : QStringList();
    }

    QByteArray settingsFile() const
    {
        QFile file(tmp.file(QStringLiteral("Velmora.cfg")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The lines of the sections whose names start with prefix, in file order.
    QList<QByteArray> sectionLines(const QByteArray& prefix) const
    {
        QList<QByteArray> lines;
        bool inSection = false;
        for (const QByteArray& raw : settingsFile().split('\n')) {
            const QByteArray line = raw.trimmed();
            if (line.startsWith('[')) inSection = line.startsWith('[' + prefix);
            if (inSection && !line.isEmpty()) lines << line;
        }
        return lines;
    }

    template <typename T> static T* control(Route_Form& form, const QString& name)
    {
        T* w = form.findChild<T*>(name);
        EXPECT_NE(w, nullptr) << name.toStdString();
        return w;
    }
    // A route chosen in the route list, as a click on it does.
    static void chooseRoute(Route_Form& form, const QString& name)
    {
        const int at = form.cmbRoutingName->findText(name);
        ASSERT_GE(at, 0) << name.toStdString();
        form.cmbRoutingName->setCurrentIndex(at);
        Q_EMIT form.cmbRoutingName->activated(at);
    }
    static QStringList entries(const QComboBox& list)
    {
        QStringList out;
        for (int i = 0; i < list.count(); ++i)
            out << list.itemText(i);
        return out;
    }

    std::deque<QString> names;   // answers of the name prompt
    std::deque<QString> folders; // answers of the folder chooser
    QStringList asked;           // the input boxes, folder choosers and other modal windows shown
    QStringList opened;          // what the desktop was asked to open
    std::function<int(QWidget&)> onModal;
    std::unique_ptr<VelmoraSettings_Class> fresh;

private:
    Shell::Hook m_previousShell;
    ModalHook m_previousModal;
};
