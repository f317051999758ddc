// The Routing Admin window when what it stores does not reach the settings file: the file on
// a small disk that is full, or a box holding a pasted control character. Save, Save Rule,
// Close, Run Routing, New, New Rule, Delete and Delete Rule say so, keep the operator's edits
// on screen and the entries in their lists, and a fresh load of the settings file shows what
// was really stored; with room on the disk the same edits are stored.
#include "routing/RouteAdminTest.h"
#include "settings/RouteRule_Class.h"
#include "settings/RouteRules_Collection.h"
#include "support/SmallFileSystem.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

class RouteFormUnsavedTest : public RouteAdminTest
{
protected:
    void SetUp() override
    {
        RouteAdminTest::SetUp();
        if (HasFatalFailure()) return;
        useRoutes("Test;_Default;Invoices", "\r\n[Routing_Test_Letters]\r\nTargetPath=\"" +
                                                targets.path().toUtf8() + "\"\r\n\r\n[Routing_Invoices]\r\n",
                  "RoutingRules=\"Letters;UNMATCHED\"");
        if (HasFatalFailure()) return;
        // The settings file moves onto a disk of its own, which a test fills.
        disk = std::make_unique<SmallFileSystem>(tmp.file(QStringLiteral("disk")), 512);
        if (!disk->mounted()) GTEST_SKIP() << disk->failure().toStdString();
        const QString onDisk = disk->path() + QStringLiteral("/Velmora.cfg");
        ASSERT_TRUE(QFile::copy(tmp.file(QStringLiteral("Velmora.cfg")), onDisk));
        ProfileFile::DropCache();
        root->MainStore().setFileName(onDisk);
    }
    void TearDown() override
    {
        RouteAdminTest::TearDown();
        disk.reset();
    }

    // The rule chosen in the rule list, as a click on it does.
    static void chooseRule(Route_Form& form, const QString& name)
    {
        const int at = form.cmbRoutingRule->findText(name, Qt::MatchFixedString);
        ASSERT_GE(at, 0) << name.toStdString();
        form.cmbRoutingRule->setCurrentIndex(at);
        Q_EMIT form.cmbRoutingRule->activated(at);
    }
    QString storedErrorPath() { return freshRoute() ? freshRoute()->ErrorPath() : QStringLiteral("(no route)"); }
    QString storedTarget(const QString& rule)
    {
        Route_Class* route = freshRoute();
        const auto r = route ? route->RoutingRules().Item(rule) : nullptr;
        if (!r) return QStringLiteral("(no rule ") + rule + u')';
        EXPECT_TRUE(r->isLoaded() || r->Load());
        return r->TargetPath();
    }
    QStringList storedRules()
    {
        Route_Class* route = freshRoute();
        return route ? route->RoutingRules().names() : QStringList();
    }
    static QStringList said(const MsgBoxRecorder& recorder, const QString& words)
    {
        return recorder.prompts().filter(words);
    }

    std::unique_ptr<SmallFileSystem> disk;
};

// The route's own settings: Save and Close, and Run Routing which saves first, each on a full
// disk and with a pasted control character. Said; the edit stays on screen; the window stays
// open and nothing routes; the settings file keeps what it held. With room and a clean box,
// the same press stores the edit.
struct RouteSave
{
    const char* name;
    bool fullDisk;
    const char* pasted; // pasted into the error folder box instead of a clean edit
    const char* told;
    std::function<void(Route_Form&)> press;
};

class RouteFormUnsavedSave : public RouteFormUnsavedTest, public ::testing::WithParamInterface<RouteSave>
{
};

TEST_P(RouteFormUnsavedSave, IsSaidKeepsTheEditsAndStoresNothingUntilItCan)
{
    const RouteSave& c = GetParam();
    const QString before = storedErrorPath();
    const QString edited = errors.file(QStringLiteral("edited"));
    const QString typed = c.pasted[0] ? QString::fromUtf8(c.pasted) : edited;
    Route_Form form;
    QSignalSpy closed(&form, &QDialog::finished);
    form.txtErrorPath->setText(typed);
    if (c.fullDisk) ASSERT_TRUE(disk->fill());
    {
        MsgBoxRecorder answers(MsgBoxResult::No); // "close and lose the changes?" No
        c.press(form);
        EXPECT_EQ(said(answers, QString::fromUtf8(c.told)).size(), 1) << answers.prompts().join(u'|').toStdString();
    }
    EXPECT_EQ(form.txtErrorPath->text(), typed) << "the edit stays on screen";
    EXPECT_EQ(closed.count(), 0) << "the window stays open";
    EXPECT_FALSE(form.Polling_Timer->isActive()) << "nothing routes over a route that was not stored";
    EXPECT_FALSE(RoutingState().RoutingActive);
    EXPECT_EQ(storedErrorPath(), before);

    ASSERT_TRUE(disk->makeRoom());
    form.txtErrorPath->setText(edited);
    MsgBoxRecorder quiet(MsgBoxResult::OK);
    c.press(form);
    EXPECT_TRUE(said(quiet, QStringLiteral("could not be saved")).isEmpty()) << quiet.prompts().join(u'|').toStdString();
    EXPECT_EQ(storedErrorPath(), edited);
    if (form.Polling_Timer->isActive()) form.cmdStopRouting->click();
}

const auto pressSave = [](Route_Form& f) { f.cmdSave->click(); };
const auto pressClose = [](Route_Form& f) { f.CmdExit->click(); };
const auto pressRun = [](Route_Form& f) { f.cmdStartRouting->click(); };

INSTANTIATE_TEST_SUITE_P(
    Presses, RouteFormUnsavedSave,
    ::testing::Values(RouteSave{"SaveFullDisk", true, "", "The route Test could not be saved", pressSave},
                      RouteSave{"CloseFullDisk", true, "", "The route Test could not be saved", pressClose},
                      RouteSave{"RunFullDisk", true, "", "The route Test could not be saved", pressRun},
                      RouteSave{"SaveControlCharacter", false, "/tmp/a\x01" "b", "cannot be saved", pressSave},
                      RouteSave{"CloseControlCharacter", false, "/tmp/a\x1b" "b", "cannot be saved", pressClose},
                      RouteSave{"RunLineBreak", false, "/tmp/a\r\nb", "cannot be saved", pressRun}),
    [](const ::testing::TestParamInfo<RouteSave>& info) { return std::string(info.param.name); });

// Save Rule on a full disk and with a pasted control character: said, the rule list stays
// locked with the edit on screen, nothing of it stored; with room, stored.
struct RuleSave
{
    const char* name;
    bool fullDisk;
    const char* pasted;
    const char* told;
};

class RouteFormUnsavedRule : public RouteFormUnsavedTest, public ::testing::WithParamInterface<RuleSave>
{
};

TEST_P(RouteFormUnsavedRule, SaveRuleIsSaidAndKeepsTheRuleOnScreen)
{
    const RuleSave& c = GetParam();
    const QString before = storedTarget(QStringLiteral("Letters"));
    const QString edited = targets.file(QStringLiteral("edited"));
    const QString typed = c.pasted[0] ? QString::fromUtf8(c.pasted) : edited;
    Route_Form form;
    chooseRule(form, QStringLiteral("Letters"));
    form.txtTargetPath->setText(typed);
    if (c.fullDisk) ASSERT_TRUE(disk->fill());
    {
        MsgBoxRecorder answers(MsgBoxResult::OK);
        form.cmdSaveRule->click();
        EXPECT_EQ(said(answers, QString::fromUtf8(c.told)).size(), 1) << answers.prompts().join(u'|').toStdString();
        // New Rule, with the rule unsaved, shows no other rule over it.
        names = {QStringLiteral("Other")};
        form.NewRule_Button->click();
    }
    EXPECT_EQ(form.cmbRoutingRule->currentText(), QStringLiteral("Letters"));
    EXPECT_EQ(form.txtTargetPath->text(), typed) << "the edit stays on screen";
    EXPECT_FALSE(form.cmbRoutingRule->isEnabled()) << "the rule list stays locked";
    EXPECT_EQ(storedTarget(QStringLiteral("Letters")), before);
    EXPECT_FALSE(storedRules().contains(QStringLiteral("Other")));

    ASSERT_TRUE(disk->makeRoom());
    form.txtTargetPath->setText(edited);
    MsgBoxRecorder quiet(MsgBoxResult::OK);
    form.cmdSaveRule->click();
    EXPECT_TRUE(quiet.prompts().filter(QStringLiteral("could not be saved")).isEmpty());
    EXPECT_TRUE(form.cmbRoutingRule->isEnabled());
    EXPECT_EQ(storedTarget(QStringLiteral("Letters")), edited);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, RouteFormUnsavedRule,
    ::testing::Values(RuleSave{"FullDisk", true, "", "The rule Letters could not be saved"},
                      RuleSave{"ControlCharacter", false, "/tmp/a\x01" "b", "cannot be saved"},
                      RuleSave{"LineBreak", false, "/tmp/a\nb", "cannot be saved"}),
    [](const ::testing::TestParamInfo<RuleSave>& info) { return std::string(info.param.name); });

// New and Delete of routes and rules on a full disk: said, the lists stay as the settings file
// has them; with room, done.
struct ListChange
{
    const char* name;
    const char* told;
    std::function<void(Route_Form&, RouteFormUnsavedTest&)> press;
    std::function<QStringList(Route_Form&)> list;
    std::function<QStringList(RouteFormUnsavedTest&)> stored;
    const char* entry;
    bool adds;
};

class RouteFormUnsavedList : public RouteFormUnsavedTest, public ::testing::WithParamInterface<ListChange>
{
public:
    QStringList routeNames() { return freshRouteNames(); }
    QStringList ruleNames() { return storedRules(); }
    void queueName(const QString& name) { names = {name}; }
};

TEST_P(RouteFormUnsavedList, OnAFullDiskIsSaidAndTheListKeepsWhatIsStored)
{
    const ListChange& c = GetParam();
    const QString entry = QString::fromLatin1(c.entry);
    Route_Form form;
    chooseRoute(form, QStringLiteral("Test"));
    if (QString::fromLatin1(c.name).endsWith(QLatin1String("Rule"))) chooseRule(form, QStringLiteral("Letters"));
    ASSERT_EQ(c.list(form).contains(entry), !c.adds);
    ASSERT_TRUE(disk->fill());
    {
        MsgBoxRecorder answers(MsgBoxResult::OK);
        c.press(form, *this);
        EXPECT_EQ(said(answers, QString::fromUtf8(c.told)).size(), 1) << answers.prompts().join(u'|').toStdString();
    }
    EXPECT_EQ(c.list(form).contains(entry), !c.adds) << "the list keeps what the settings file has";
    EXPECT_EQ(c.stored(*this).contains(entry), !c.adds);

    ASSERT_TRUE(disk->makeRoom());
    MsgBoxRecorder answers(MsgBoxResult::OK);
    if (!c.adds) chooseRoute(form, QStringLiteral("Test"));
    if (!c.adds && QString::fromLatin1(c.name).endsWith(QLatin1String("Rule"))) chooseRule(form, entry);
    c.press(form, *this);
    EXPECT_EQ(c.list(form).contains(entry), c.adds);
    EXPECT_EQ(c.stored(*this).contains(entry), c.adds);
}

QStringList listed(const QComboBox& list)
{
    QStringList out;
    for (int i = 0; i < list.count(); ++i)
        out << list.itemText(i);
    return out;
}
const auto routeList = [](Route_Form& f) { return listed(*f.cmbRoutingName); };
const auto ruleList = [](Route_Form& f) { return listed(*f.cmbRoutingRule); };
const auto storedRouteNames = [](RouteFormUnsavedTest& t) {
    return static_cast<RouteFormUnsavedList&>(t).routeNames();
};
const auto storedRuleNames = [](RouteFormUnsavedTest& t) { return static_cast<RouteFormUnsavedList&>(t).ruleNames(); };

INSTANTIATE_TEST_SUITE_P(
    Lists, RouteFormUnsavedList,
    ::testing::Values(
        ListChange{"NewRoute", "Route Receipts could not be saved",
                   [](Route_Form& f, RouteFormUnsavedTest& t) {
                       static_cast<RouteFormUnsavedList&>(t).queueName(QStringLiteral("Receipts"));
                       f.New_Button->click();
                   },
                   routeList, storedRouteNames, "Receipts", true},
        ListChange{"DeleteRoute", "Route Test could not be deleted",
                   [](Route_Form& f, RouteFormUnsavedTest&) { f.Delete_Button->click(); }, routeList,
                   storedRouteNames, "Test", false},
        ListChange{"NewRule", "Rule Receipts could not be saved",
                   [](Route_Form& f, RouteFormUnsavedTest& t) {
                       static_cast<RouteFormUnsavedList&>(t).queueName(QStringLiteral("Receipts"));
                       f.NewRule_Button->click();
                   },
                   ruleList, storedRuleNames, "Receipts", true},
        ListChange{"DeleteRule", "Rule Letters could not be deleted",
                   [](Route_Form& f, RouteFormUnsavedTest&) { f.cmdDeleteRule->click(); }, ruleList,
                   storedRuleNames, "Letters", false}),
    [](const ::testing::TestParamInfo<ListChange>& info) { return std::string(info.param.name); });

} // namespace
