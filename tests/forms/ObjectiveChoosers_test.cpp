// The group and user chooser (both library versions) and the workflow chooser (7.0) over a
// real store: what they list, what Select and Save answer, and what they refuse.

#include "ObjectiveFormTest.h"

#include "forms/dms/ObjectiveGroupUserBrowse_Form.h"
#include "forms/dms/ObjectiveWorkflowBrowse_Form.h"

#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

namespace {

using Objective::ObjectiveStore;

// Drives the two chooser windows as an operator would, over a store filled with known groups,
// users, object types and workflows. Each choose helper logs on, sets windowHandler and calls the
// form's static Browse; the handler gives the live form to the test's lambda, which clicks in it,
// and Browse returns what was chosen. Lambdas copy captions, lists and button states into locals,
// so most checks run after the window has ended. The workflow fixture builds on the first one,
// whose users serve as slip owners. A failing call set on ObjectiveStore has to be cleared again
// before later steps use the store.
class ObjectiveChoosers : public ObjectiveFormTest
{
protected:
    void SetUp() override
    {
        ObjectiveFormTest::SetUp();
        // A fatal ASSERT in the base SetUp only leaves that function, so without this check the
        // store would be used although its setup failed.
        if (HasFatalFailure()) return;
        financeTeam = store.addGroup(q("Finance Team"));
        records = store.addGroup(q("Records"));
        // Two members in one group and one in the other: the refused-read cases count on two hits
        // for Finance Team, and Carol must not turn up until Records is opened.
        ann = store.addUser(q("Ann Lee"), {financeTeam});
        bob = store.addUser(q("Bob Ray"), {financeTeam});
        carol = store.addUser(q("Carol Tan"), {records});
        // An empty id must stop the test here: a chooser that answers nothing returns an empty
        // string too, and would then compare equal to the id expected.
        ASSERT_FALSE(financeTeam.isEmpty() || records.isEmpty() || ann.isEmpty() || bob.isEmpty() || carol.isEmpty())
            << store.lastError().toStdString();
    }

    // Opens the group and user chooser for the field; operatorActs plays the operator.
    QString chooseGroupOrUser(int32_t field, const QString& version,
                              const std::function<void(ObjectiveGroupUserBrowse_Form&)>& operatorActs)
    {
        logOn(version);
        bool seen = false;
        // Any window other than the chooser is answered with 0 and leaves seen false, so a run
        // where only some other window appeared fails at the end of the helper.
        windowHandler = [&](QWidget& w) -> int {
            auto* f = qobject_cast<ObjectiveGroupUserBrowse_Form*>(&w);
            if (!f) return 0;
            seen = true;
            operatorActs(*f);
            // The form's own result goes back as the modal answer; it is still 0 when the
            // operator's last action did not end the dialog.
            return f->result();
        };
        const QString chosen = ObjectiveGroupUserBrowse_Form::Browse(nullptr, field, version);
        // The handler refers to this function's locals, so it is removed before they go out of
        // scope.
        windowHandler = {};
        EXPECT_TRUE(seen) << "the chooser was not shown";
        return chosen;
    }
    // Opens the workflow chooser for the field (7.0).
    QString chooseWorkflow(int32_t field, const std::function<void(ObjectiveWorkflowBrowse_Form&)>& operatorActs)
    {
        logOn(q("7.0"));
        bool seen = false;
        windowHandler = [&](QWidget& w) -> int {
            auto* f = qobject_cast<ObjectiveWorkflowBrowse_Form*>(&w);
            if (!f) return 0;
            seen = true;
            operatorActs(*f);
            return f->result();
        };
        const QString chosen = ObjectiveWorkflowBrowse_Form::Browse(nullptr, field);
        windowHandler = {};
        EXPECT_TRUE(seen) << "the chooser was not shown";
        return chosen;
    }
    static QStringList items(const QComboBox& box)
    {
        QStringList out;
        for (int i = 0; i < box.count(); ++i)
            out << box.itemText(i);
        return out;
    }
    // Kept apart from slipFramesDisabled because neither is the negation of the other: with one
    // frame off and three on, both answer false, so frames switched only in part fail either
    // check.
    static bool slipFramesEnabled(const ObjectiveWorkflowBrowse_Form& f)
    {
        return f.SlipOwner_Frame->isEnabled() && f.SlipTitle_Frame->isEnabled() && f.SlipComment_Frame->isEnabled() &&
               f.Scheduling_Frame->isEnabled();
    }
    static bool slipFramesDisabled(const ObjectiveWorkflowBrowse_Form& f)
    {
        return !f.SlipOwner_Frame->isEnabled() && !f.SlipTitle_Frame->isEnabled() &&
               !f.SlipComment_Frame->isEnabled() && !f.Scheduling_Frame->isEnabled();
    }
    // The operator chooses the object type at that position in the list.
    static void chooseType(ObjectiveWorkflowBrowse_Form& f, int index)
    {
        f.ObjectType_ComboBox->setCurrentIndex(index);
        // QComboBox emits activated only for a choice made by the user, not for setCurrentIndex,
        // so the signal is emitted by hand. It is sent even if the index was already the current
        // one.
        Q_EMIT f.ObjectType_ComboBox->activated(index);
    }

    QString financeTeam, records, ann, bob, carol;
};

} // namespace

// Choosing users: the top node lists the groups, a double click on a group lists its members
// under it, and only a user can be selected. Both versions.
TEST_F(ObjectiveChoosers, AUserIsChosenFromTheMembersOfAGroup)
{
    for (const QString& version : {q("7.0"), q("6.3")}) {
        SCOPED_TRACE(version.toStdString());
        const int32_t field = addField(3);
        QStringList groups, members, all;
        QString caption, userCaption;
        // Both flags start at the opposite of what is expected, so a lambda that never ran cannot
        // pass the checks below.
        bool groupSelectable = true, userSelectable = false;
        const QString chosen = chooseGroupOrUser(field, version, [&](ObjectiveGroupUserBrowse_Form& f) {
            caption = f.windowTitle();
            EXPECT_FALSE(f.ChoosingGroups);
            EXPECT_FALSE(f.cmdSelectGroupUser->isEnabled());
            EXPECT_EQ(f.cmdSelectGroupUser->toolTip(),
                      q("Choose a selection from the list above and return to the previous screen"));
            EXPECT_EQ(f.cmdClose->toolTip(), q("Close this screen"));
            QTreeWidget& tree = *f.tvwObjective;
            EXPECT_EQ(tree.topLevelItem(0)->text(0), q("Groups"));
            groups = childrenOf(node(tree, q("t0")));
            doubleClick(tree, financeTeam);
            // The second double click must not list the members again; a repeat would show as
            // extra entries in members and in the key count.
            doubleClick(tree, financeTeam);
            members = childrenOf(node(tree, financeTeam));
            // Five keys are expected: the top node, two groups and the two members of Finance
            // Team. Records has not been opened, so Carol is not among them.
            all = keys(tree);
            // Read while the group is still the selected node; the click on Bob that follows is
            // what should enable the button.
            groupSelectable = f.cmdSelectGroupUser->isEnabled();
            click(tree, bob);
            userSelectable = f.cmdSelectGroupUser->isEnabled();
            userCaption = f.cmdSelectGroupUser->text();
            EXPECT_EQ(ObjectiveTreeNodes::Picture(node(tree, financeTeam)), 1);
            EXPECT_EQ(ObjectiveTreeNodes::Picture(node(tree, bob)), 2);
            f.cmdSelectGroupUser->click();
        });
        EXPECT_EQ(caption, q("Velmora - Select Objective User:"));
        EXPECT_EQ(groups, (QStringList{financeTeam + q("=Finance Team"), records + q("=Records")}));
        EXPECT_EQ(members, (QStringList{ann + q("=Ann Lee"), bob + q("=Bob Ray")}));
        EXPECT_EQ(all.size(), 5) << all.join(u',').toStdString();
        EXPECT_FALSE(groupSelectable);
        EXPECT_TRUE(userSelectable);
        EXPECT_EQ(userCaption, q("&Select User"));
        EXPECT_EQ(chosen, bob);
    }
    EXPECT_TRUE(boxes.prompts().isEmpty()) << boxes.prompts().join(u'|').toStdString();
}

// A members' search the library refuses, or a member it does not give, is told with the
// library's words; the members it did give are still listed: a refused read never shows as a
// group with fewer users. Both versions.
TEST_F(ObjectiveChoosers, ARefusedMembersSearchOrMemberIsTold)
{
    struct Case
    {
        // The call set to fail; the empty name sets none. Refusing the whole search lists nobody,
        // while each name with a number costs just one of the two hits, so one member stays
        // listed.
        const char* failing;
        int listed;          // members listed under "Finance Team"
        const char* message; // how the box begins; "" none
    };
    const Case cases[] = {
        {"", 2, ""},
        {"ObjPBSearchObject2", 0, "The Objective search (user) failed: The Objective server refused"},
        {"ObjPBGetSearchResult:1", 1,
         "The Objective library did not give 1 of the 2 hits of its search (user): The Objective server refused"},
        {"ObjPBGetObjectAttr:1", 1,
         "The Objective library did not give 1 of the 2 hits of its search (user): The Objective server refused"},
        {"ObjPBGetObjectAttr:2", 1,
         "The Objective library did not give 1 of the 2 hits of its search (user): The Objective server refused"},
    };
    for (const QString& version : {q("7.0"), q("6.3")}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(version.toStdString() + " " + c.failing);
            const int32_t field = addField(3);
            // The boxes pile up over all ten passes (two versions by five cases), so each pass
            // counts from where it began.
            const qsizetype before = boxes.prompts().size();
            QStringList members;
            chooseGroupOrUser(field, version, [&](ObjectiveGroupUserBrowse_Form& f) {
                // Set once the window is open with its groups listed and cleared right after the
                // double click, so the refusal strikes only the reading of the members.
                ObjectiveStore::setFailingCall(QLatin1String(c.failing));
                doubleClick(*f.tvwObjective, financeTeam);
                ObjectiveStore::setFailingCall(QString());
                members = childrenOf(node(*f.tvwObjective, financeTeam));
                f.cmdClose->click();
            });
            EXPECT_EQ(members.size(), c.listed) << members.join(u',').toStdString();
            // The case without a failure ends here: it must add no box, and in the very first pass
            // last() below would be called on an empty list.
            if (!*c.message) {
                EXPECT_EQ(boxes.prompts().size(), before) << boxes.prompts().join(u'|').toStdString();
                continue;
            }
            // Fatal on purpose, since the lines below take the last box. It also shows that one
            // lost member gives one box, not one for each call involved.
            ASSERT_EQ(boxes.prompts().size(), before + 1) << members.join(u',').toStdString();
            EXPECT_TRUE(boxes.prompts().last().startsWith(QLatin1String(c.message)))
                << boxes.prompts().last().toStdString();
            EXPECT_EQ(boxes.requests().last().style, MsgBoxStyle::Critical);
        }
    }
}

// Choosing groups: a double click on a group adds nothing, a group is selected, and Select on
// the top node "Groups" answers nothing.
TEST_F(ObjectiveChoosers, AGroupIsChosenAndTheTopNodeAnswersNothing)
{
    const int32_t field = addField(2);
    QString caption, groupCaption;
    QStringList members;
    const QString chosen = chooseGroupOrUser(field, q("7.0"), [&](ObjectiveGroupUserBrowse_Form& f) {
        caption = f.windowTitle();
        EXPECT_TRUE(f.ChoosingGroups);
        // The double click also leaves the group selected, so Select can be pressed below without
        // a separate click.
        doubleClick(*f.tvwObjective, records);
        members = childrenOf(node(*f.tvwObjective, records));
        groupCaption = f.cmdSelectGroupUser->text();
        EXPECT_TRUE(f.cmdSelectGroupUser->isEnabled());
        f.cmdSelectGroupUser->click();
    });
    EXPECT_EQ(caption, q("Velmora - Select Objective Group:"));
    EXPECT_EQ(members, QStringList());
    EXPECT_EQ(groupCaption, q("&Select Group"));
    EXPECT_EQ(chosen, records);

    EXPECT_EQ(chooseGroupOrUser(field, q("6.3"),
                                [&](ObjectiveGroupUserBrowse_Form& f) {
                                    click(*f.tvwObjective, q("t0"));
                                    EXPECT_FALSE(f.cmdSelectGroupUser->isEnabled());
                                    // A click on a disabled button does nothing, so the slot is
                                    // called directly to show that it refuses the top node by
                                    // itself and does not rely on the button's state.
                                    f.cmdSelectGroupUser_Click();
                                }),
              QString());
}

// Every opening starts without a result: a second opening left with Close answers nothing,
// and Enter on a group while a user is asked for chooses nothing.
TEST_F(ObjectiveChoosers, ClosingOrEnterOnAGroupAnswersNothing)
{
    const int32_t field = addField(3);
    EXPECT_EQ(chooseGroupOrUser(field, q("7.0"),
                                [&](ObjectiveGroupUserBrowse_Form& f) {
                                    // Carol's node exists only after her group has been opened, so
                                    // the double click has to come before the click on her.
                                    doubleClick(*f.tvwObjective, records);
                                    click(*f.tvwObjective, carol);
                                    f.cmdSelectGroupUser->click();
                                }),
              carol);
    EXPECT_EQ(chooseGroupOrUser(field, q("7.0"), [&](ObjectiveGroupUserBrowse_Form& f) { f.cmdClose->click(); }),
              QString());
    bool stayed = false;
    EXPECT_EQ(chooseGroupOrUser(field, q("7.0"),
                                [&](ObjectiveGroupUserBrowse_Form& f) {
                                    click(*f.tvwObjective, records);
                                    // The tree acts on the key's release, so no press is sent.
                                    // sendEvent delivers at once and does not take ownership,
                                    // which lets the state be read on the next line and the same
                                    // event be sent again further down.
                                    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
                                    QCoreApplication::sendEvent(f.tvwObjective, &release);
                                    // Kept in the middle of the run because the same window goes
                                    // on to choose Carol: no id stored and a result of 0 mean that
                                    // Enter on the group neither chose nor closed.
                                    stayed = f.ObjectiveGroupUserObjectID.isEmpty() && f.result() == 0;
                                    click(*f.tvwObjective, q("t0"));
                                    click(*f.tvwObjective, records);
                                    doubleClick(*f.tvwObjective, records);
                                    click(*f.tvwObjective, carol);
                                    QCoreApplication::sendEvent(f.tvwObjective, &release);
                                }),
              carol)
        << "Enter chooses a user";
    EXPECT_TRUE(stayed) << "Enter on a group chose it for a user field";
}

namespace {

// Adds types and workflows to the groups and users above: two workflows for invoice, one for
// letter and none for memo, which provides the empty list. Review hangs on dotdA1, the type the
// chooser offers as "document" when the field names none.
class ObjectiveWorkflowChooser : public ObjectiveChoosers
{
protected:
    void SetUp() override
    {
        ObjectiveChoosers::SetUp();
        if (HasFatalFailure()) return;
        invoice = store.addObjectType(q("Invoice"));
        letter = store.addObjectType(q("Letter"));
        memo = store.addObjectType(q("Memo"));
        approve = store.addWorkflow(q("Approve Invoice"), {invoice});
        pay = store.addWorkflow(q("Pay Invoice"), {invoice});
        fileLetter = store.addWorkflow(q("File Letter"), {letter});
        review = store.addWorkflow(q("Review"), {q("dotdA1")});
        ASSERT_FALSE(invoice.isEmpty() || letter.isEmpty() || memo.isEmpty() || approve.isEmpty() || pay.isEmpty() ||
                     fileLetter.isEmpty() || review.isEmpty())
            << store.lastError().toStdString();
    }
    QString invoice, letter, memo, approve, pay, fileLetter, review;
};

} // namespace

// The field's object types are offered in lower case and nothing is loaded until one is
// chosen; choosing one lists its autostart workflows and puts the type into the prefix.
TEST_F(ObjectiveWorkflowChooser, TheFieldsTypesAreOfferedAndAChosenTypeListsItsWorkflows)
{
    const int32_t field = addField(4, QString(), q("Invoice, Letter"));
    QStringList types, before, after, owners;
    QString prefix, caption;
    bool framesOffBefore = false, framesOnAfter = false;
    const QString chosen = chooseWorkflow(field, [&](ObjectiveWorkflowBrowse_Form& f) {
        caption = f.windowTitle();
        types = items(*f.ObjectType_ComboBox);
        // No type is preselected when the field names its types, which is why the workflow list is
        // still empty and the slip frames are off at this point.
        EXPECT_EQ(f.ObjectType_ComboBox->currentIndex(), -1);
        before = items(*f.Workflow_Combobox);
        framesOffBefore = slipFramesDisabled(f);
        owners = items(*f.SlipOwner_Combobox);
        EXPECT_EQ(f.SlipOwner_Combobox->currentIndex(), -1);
        // The owner ids run parallel to the names in the list: the entry at the chosen index
        // supplies the id that Save packs, so the two must have equal length.
        EXPECT_EQ(f.SlipOwnerIds.size(), owners.size());
        chooseType(f, 0);
        after = items(*f.Workflow_Combobox);
        framesOnAfter = slipFramesEnabled(f);
        // Read before the test types its own prefix over the one that choosing the type filled in.
        prefix = f.SlipTitlePrefix_Textbox->text();
        EXPECT_EQ(f.Workflow_Combobox->currentIndex(), 0);
        // The first workflow is preselected, so moving to the second proves that Save packs the
        // operator's choice: index 1 is Pay Invoice.
        f.Workflow_Combobox->setCurrentIndex(1);
        f.SlipOwner_Combobox->setCurrentIndex(owners.indexOf(q("Ann Lee")));
        f.SlipTitlePrefix_Textbox->setText(q("INV"));
        f.SlipComment_Textbox->setText(q("Paid"));
        f.Save_Button->click();
    });
    EXPECT_EQ(caption, q("Velmora - Insert Objective Workflow Item"));
    EXPECT_EQ(types, (QStringList{q("invoice"), q("letter")}));
    EXPECT_EQ(before, QStringList());
    EXPECT_TRUE(framesOffBefore);
    // Checked with contains, not as an exact list, because the store also holds users this fixture
    // did not add, such as John Smith.
    EXPECT_TRUE(owners.contains(q("Ann Lee")) && owners.contains(q("Carol Tan")) && owners.contains(q("John Smith")))
        << owners.join(u',').toStdString();
    EXPECT_EQ(after, (QStringList{q("Approve Invoice"), q("Pay Invoice")}));
    EXPECT_TRUE(framesOnAfter);
    EXPECT_EQ(prefix, q("invoice"));
    // Four parts joined by " || ": workflow id, owner id, title prefix, comment. The first two are
    // ids although the lists show names.
    EXPECT_EQ(chosen, pay + q(" || ") + ann + q(" || INV || Paid"));
    EXPECT_TRUE(boxes.prompts().isEmpty()) << boxes.prompts().join(u'|').toStdString();
}

// With no types set the field offers "document" and lists its workflows at once; Save with no
// owner packs an empty owner; "..." lists the workflows again.
TEST_F(ObjectiveWorkflowChooser, NoTypesMeansDocumentAndItsWorkflowsAtOnce)
{
    const int32_t field = addField(4);
    QStringList types, workflows;
    const QString chosen = chooseWorkflow(field, [&](ObjectiveWorkflowBrowse_Form& f) {
        types = items(*f.ObjectType_ComboBox);
        // No type is chosen by hand here; the button lists for the type already current, and the
        // single Review below shows that it replaces the list and does not append to it.
        f.BrowseWorkflows_Button->click();
        workflows = items(*f.Workflow_Combobox);
        EXPECT_TRUE(slipFramesEnabled(f));
        f.SlipTitlePrefix_Textbox->setText(q("INV"));
        f.SlipComment_Textbox->setText(q("Paid"));
        f.Save_Button->click();
    });
    EXPECT_EQ(types, QStringList{q("document")});
    EXPECT_EQ(workflows, QStringList{q("Review")});
    // The empty owner keeps its place between two separators, so the prefix is still the third
    // part and the comment the fourth.
    EXPECT_EQ(chosen, review + q(" ||  || INV || Paid"));
}

// A refused search of the slip owners is told, not shown as a list without owners.
TEST_F(ObjectiveWorkflowChooser, ARefusedOwnerSearchIsTold)
{
    const int32_t field = addField(4, QString(), q("Invoice"));
    QStringList owners;
    // Set before the window opens, because the owners are searched for before the handler gets the
    // form. The lambda clears it first thing, and the line after the helper clears it again in
    // case the lambda never ran.
    ObjectiveStore::setFailingCall(q("ObjPBSearchObject2"));
    chooseWorkflow(field, [&](ObjectiveWorkflowBrowse_Form& f) {
        ObjectiveStore::setFailingCall(QString());
        owners = items(*f.SlipOwner_Combobox);
        f.Cancel_Button->click();
    });
    ObjectiveStore::setFailingCall(QString());
    EXPECT_TRUE(owners.isEmpty()) << owners.join(u',').toStdString();
    ASSERT_EQ(boxes.prompts().size(), 1) << boxes.prompts().join(u'|').toStdString();
    EXPECT_TRUE(boxes.prompts()[0].startsWith(q("The Objective search (user) failed: ")))
        << boxes.prompts()[0].toStdString();
}

// A type without autostart workflows leaves the list empty and Save refuses; a type the
// server does not know and a list the server refuses are told; Cancel answers nothing.
TEST_F(ObjectiveWorkflowChooser, NoWorkflowUnknownTypeAndRefusedListAreTold)
{
    // The uneven blanks after the commas are deliberate: the names must come out trimmed. Each
    // type leads to a different outcome: no workflows, unknown to the server, and a refused list.
    const int32_t field = addField(4, QString(), q("memo,nosuch, letter"));
    QStringList told;
    const QString chosen = chooseWorkflow(field, [&](ObjectiveWorkflowBrowse_Form& f) {
        EXPECT_EQ(items(*f.ObjectType_ComboBox), (QStringList{q("memo"), q("nosuch"), q("letter")}));
        chooseType(f, 0);
        EXPECT_EQ(items(*f.Workflow_Combobox), QStringList());
        EXPECT_TRUE(slipFramesDisabled(f));
        // Choosing memo raised no box of its own, so the first message recorded is this refusal to
        // save without a workflow.
        f.Save_Button->click();
        EXPECT_EQ(f.result(), 0) << "the window stays";
        chooseType(f, 1);
        EXPECT_EQ(items(*f.Workflow_Combobox), QStringList());
        // The prefix follows the chosen type even when the server does not know that type.
        EXPECT_EQ(f.SlipTitlePrefix_Textbox->text(), q("nosuch"));
        // Set only now, so that the first two types got a real answer from the server and only the
        // listing for letter is refused.
        ObjectiveStore::setFailingCall(q("ObjPBGetAutostartWorkflowsForObjectType"));
        chooseType(f, 2);
        ObjectiveStore::setFailingCall(QString());
        EXPECT_EQ(items(*f.Workflow_Combobox), QStringList());
        told = boxes.prompts();
        f.Cancel_Button->click();
    });
    EXPECT_EQ(chosen, QString());
    // Fatal because the entries are indexed below. Exactly three boxes, in the order of the steps:
    // the refused Save, the unknown type, the refused list.
    ASSERT_EQ(told.size(), 3) << told.join(u'|').toStdString();
    EXPECT_EQ(told[0], q("You must select one Workflow!"));
    EXPECT_EQ(told[1], q("The object type is invalid, it does not exist! Please use a valid object type."));
    EXPECT_TRUE(told[2].startsWith(q("Get Autostart Workflows error: The Objective server refused the call")))
        << told[2].toStdString();
    EXPECT_EQ(boxes.requests()[0].style, MsgBoxStyle::Critical);
    EXPECT_EQ(boxes.requests()[1].style, MsgBoxStyle::Critical);
    // The refused list is shown in a plain box, unlike the two critical ones before it.
    EXPECT_EQ(boxes.requests()[2].style, MsgBoxStyle::OKOnly);
}
