// Setting up routing as an administrator does: the real start-up on a fresh data folder
// from the shipped Default.cfg, Admin > Routing, a new route and its rules made through the
// window's buttons, boxes and keys, saved and closed. The next session reads the route
// and its rules key by key as they were typed, and Run > Routing then routes a folder of
// scanned documents by those rules.
#include "audit/Audit_Code_Database.h"
#include "forms/InputBox_Dialog.h"
#include "mainwindow/Main_Form.h"
#include "mainwindow/Main_FormMenus.h"
#include "platform/ini/ProfileFile.h"
#include "routing/admin/Route_Form.h"
#include "routing/engine/RoutingGlobals.h"
#include "routing/engine/RoutingPickup.h"
#include "settings/RootSettings.h"
#include "settings/RouteRule_Class.h"
#include "settings/RouteRules_Collection.h"
#include "settings/Route_Class.h"
#include "settings/Routing_Collection.h"
#include "settings/UserSettings_Class.h"
#include "settings/VelmoraSettings_Class.h"
#include "startup/RoutingStartUpTest.h"
#include "support/BarcodeTestPages.h"
#include "support/MsgBoxRecorder.h"
#include "support/TempFolder.h"
#include "support/TestPages.h"
#include "support/TiffTestFiles.h"

#include <ZXing/BarcodeFormat.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <deque>

namespace {

// Document n's page is 1700 + 10 n pixels wide, so an output tells which document it is.
constexpr int kAdminBaseWidth = 1700;

QStringList adminFiles(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// The documents of the TIFF files in a folder, by their page widths.
QList<int> adminDocsIn(const QString& folder)
{
    QList<int> docs;
    for (const QString& f : adminFiles(folder))
        for (int w : TiffTestFiles::pageWidths(QDir(folder).filePath(f)))
            docs << (w - kAdminBaseWidth) / 10;
    std::sort(docs.begin(), docs.end());
    return docs;
}

class RoadRoutingAdminTest : public RoutingStartUpTest
{
protected:
    int answerRouteWindow(Route_Form& route) override
    {
        if (act) act(route);
        return route.result();
    }
    int answerModal(QWidget& window) override
    {
        auto* input = qobject_cast<InputBox_Dialog*>(&window);
        if (!input) return 0;
        if (names.empty()) return int(QDialog::Rejected);
        input->txtInput->setText(names.front());
        names.pop_front();
        return int(QDialog::Accepted);
    }

    // Text typed into a box as the operator types it.
    static void type(QLineEdit* box, const QString& text)
    {
        box->setFocus();
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, text);
    }
    static void chooseRule(Route_Form& w, const QString& name)
    {
        const int index = w.cmbRoutingRule->findText(name);
        ASSERT_GE(index, 0) << name.toStdString();
        w.cmbRoutingRule->setCurrentIndex(index);
        Q_EMIT w.cmbRoutingRule->activated(index);
    }
    // A new rule through New, its keyword typed and entered, its folder typed, Save Rule.
    static void addRule(Route_Form& w, std::deque<QString>& names, const QString& name,
                        const QString& keyword, const QString& folder)
    {
        names.push_back(name);
        w.NewRule_Button->click();
        ASSERT_EQ(w.cmbRoutingRule->currentText(), name);
        type(w.txtIncludeKeyWord, keyword);
        QTest::keyClick(w.txtIncludeKeyWord, Qt::Key_Return);
        ASSERT_TRUE(w.chkOutputOptions[0]->isChecked()) << "a new rule copies to a folder";
        type(w.txtTargetPath, folder);
        w.cmdSaveRule->click();
    }

    // A scanned single-page document n in the source folder: a Code 39 "code" (none when
    // empty) over printed text.
    void writeDocument(int n, const std::string& code)
    {
        std::vector<BarcodePlaced> placed;
        if (!code.empty())
            placed.push_back({barcodeSymbol(ZXing::BarcodeFormat::Code39, code, 3), {200, 150}});
        placed.push_back({TestPages::canvas(1200, 300), {150, 800}});
        const QImage page = barcodeSheet({kAdminBaseWidth + 10 * n, 2200}, placed).image;
        const QString name = QStringLiteral("doc%1.tif").arg(n);
        ASSERT_TRUE(barcodeAppendPages(scratch.file(name), {barcodeScannedPage(page, scratch.path())}));
        ASSERT_TRUE(QFile::rename(scratch.file(name), source.file(name)));
    }

    MsgBoxRecorder boxes{MsgBoxResult::OK};
    std::deque<QString> names; // answers of the name prompts
    std::function<void(Route_Form&)> act;
    TempFolder source, audit, errors, targets, scratch;
};

TEST_F(RoadRoutingAdminTest, ARouteMadeInTheWindowIsStoredAsTypedAndRoutesByItsRules)
{
    int exitCode = -1;
    ASSERT_TRUE(Globals_Code::StartUp(QString(), &exitCode, program.path()));
    ASSERT_NE(Main_Form::instance(), nullptr);
    ASSERT_TRUE(Audit_Code::PrepareAuditDatabase());
    const QString invoices = targets.file(QStringLiteral("invoices"));
    const QString orders = targets.file(QStringLiteral("orders"));
    const QString unmatched = targets.file(QStringLiteral("unmatched"));

    // Admin > Routing: New route "Sorting", by barcode, one document a file, polled each
    // second, logged; the rules INVOICES (INV*) and ORDERS (ORD*), UNMATCHED to its folder.
    QStringList tabsSeen;
    act = [&](Route_Form& w) {
        names.push_back(QStringLiteral("Sorting"));
        w.New_Button->click();
        ASSERT_EQ(w.cmbRoutingName->currentText(), QStringLiteral("Sorting"));
        for (int tab = 0; tab < w.Route_SSTab->count(); ++tab)
            if (w.Route_SSTab->isTabVisible(tab)) tabsSeen << w.Route_SSTab->tabText(tab);

        w.Route_SSTab->setCurrentIndex(0);
        type(w.txtSourcePath, source.path());
        w.Route_SSTab->setCurrentIndex(1);
        w.Separator_Options[3]->click(); // "None": each file is one document
        w.Route_SSTab->setCurrentIndex(2);
        w.RouteType_OptionButton[0]->click(); // "BCR"
        type(w.txtPollingInterval, QStringLiteral("1"));
        w.Route_SSTab->setCurrentIndex(4);
        type(w.txtAuditPath, audit.path());
        type(w.txtErrorPath, errors.path());
        if (!w.chkEnableAuditLog->isChecked()) w.chkEnableAuditLog->click();

        w.Route_SSTab->setCurrentIndex(3);
        addRule(w, names, QStringLiteral("INVOICES"), QStringLiteral("inv*"), invoices);
        addRule(w, names, QStringLiteral("ORDERS"), QStringLiteral("ord*"), orders);
        chooseRule(w, QStringLiteral("UNMATCHED"));
        type(w.txtTargetPath, unmatched);
        w.cmdSaveRule->click();

        w.cmdSave->click();
        w.CmdExit->click();
    };
    Main_Form::instance()->menus->Admin_MenuItem[4]->trigger();
    ASSERT_EQ(modals.count(QStringLiteral("Route_Form")), 1);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(tabsSeen, (QStringList{QStringLiteral("Import"), QStringLiteral("Enhancement"),
                                     QStringLiteral("Processing"), QStringLiteral("Rules"),
                                     QStringLiteral("Logging"), QStringLiteral("Faxing")}))
        << "the ZDX tab stays hidden";
    EXPECT_TRUE(boxes.requests().isEmpty()) << boxes.prompts().join(u'|').toStdString();

    // The next session reads the route and its rules as they were typed.
    {
        ProfileFile::DropCache();
        VelmoraSettings_Class again;
        again.MainStore().setFileName(RequireSettings().MainStore().FileName());
        ASSERT_TRUE(again.Load());
        UserSettings_Class& user = again.UserSettings();
        EXPECT_EQ(user.LastRoutingName(), QStringLiteral("Sorting"));
        auto route = user.Routes().Item(QStringLiteral("Sorting"));
        ASSERT_NE(route, nullptr);
        EXPECT_EQ(route->SourcePath(), source.path());
        EXPECT_EQ(route->AuditPath(), audit.path());
        EXPECT_EQ(route->ErrorPath(), errors.path());
        EXPECT_EQ(route->RoutingType(), 0);
        EXPECT_EQ(route->SeparatorType(), 3);
        EXPECT_EQ(route->PollingInterval(), 1);
        EXPECT_TRUE(route->EnableAuditLog());
        EXPECT_EQ(
            route->RoutingRules().names(),
            (QStringList{QStringLiteral("INVOICES"), QStringLiteral("ORDERS"), QStringLiteral("UNMATCHED")}));
        struct Expected
        {
            QString rule, keywords, folder;
            int threshold;
        };
        for (const Expected& e : {Expected{QStringLiteral("INVOICES"), QStringLiteral("INV*"), invoices, 1},
                                  Expected{QStringLiteral("ORDERS"), QStringLiteral("ORD*"), orders, 1},
                                  Expected{QStringLiteral("UNMATCHED"), QString(), unmatched, 0}}) {
            SCOPED_TRACE(e.rule.toStdString());
            auto rule = route->RoutingRules().Item(e.rule);
            ASSERT_NE(rule, nullptr);
            EXPECT_EQ(rule->IncludeKeyWords(), e.keywords);
            EXPECT_EQ(rule->IncludeMinMatch(), e.threshold);
            EXPECT_TRUE(rule->OutputOption(0));
            EXPECT_EQ(rule->TargetPath(), e.folder);
        }
    }

    // Run > Routing routes the scanned documents by those rules.
    const std::vector<std::string> codes = {"INV-1001", "ORD-2001", "", "INV-1002", "ORD-2002", ""};
    for (int n = 0; n < int(codes.size()); ++n) {
        writeDocument(n, codes[size_t(n)]);
        ASSERT_FALSE(HasFatalFailure());
    }
    bool finished = false;
    act = [&](Route_Form& w) {
        EXPECT_EQ(w.cmbRoutingName->currentText(), QStringLiteral("Sorting"));
        w.show();
        w.cmdStartRouting->click();
        const QDateTime giveUp = QDateTime::currentDateTime().addSecs(180);
        while (!(finished = adminFiles(source.path()).isEmpty() &&
                            adminFiles(Routing_Code::RouteWorkFolder()).isEmpty() &&
                            w.txtJobStatusValue->text().startsWith(QStringLiteral("Waiting.."))) &&
               QDateTime::currentDateTime() < giveUp)
            QTest::qWait(50);
        w.cmdStopRouting->click();
        w.CmdExit->click();
    };
    Main_Form::instance()->menus->mnuRun[2]->trigger();
    EXPECT_TRUE(finished) << "still in the source folder: "
                          << adminFiles(source.path()).join(u'|').toStdString();
    EXPECT_EQ(adminDocsIn(invoices), (QList<int>{0, 3}));
    EXPECT_EQ(adminDocsIn(orders), (QList<int>{1, 4}));
    EXPECT_EQ(adminDocsIn(unmatched), (QList<int>{2, 5}));
    EXPECT_TRUE(adminFiles(errors.path()).isEmpty()) << adminFiles(errors.path()).join(u'|').toStdString();
}

} // namespace
