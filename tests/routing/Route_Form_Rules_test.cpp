// The rule editor of the Routing Admin window, driven through its controls: every rule
// property saved by Save Rule and read back from the settings file, the rule UNMATCHED,
// keyword entry and removal, the save warnings, New, Copy and their name prompt, Delete,
// and the edit state that locks the rule list until the change is saved.
#include "routing/RuleEditorTest.h"
#include "support/FtpTestServer.h"
#include "support/TiffTestFiles.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using R = RouteRule_Class;

// Adds the operator's gestures and the two states of the edit lock to the rule editor fixture. The
// gestures go through the widgets' own key events and signals, so the window's filters and
// connected handlers run as they would at the desk. The lock is judged by which controls are
// enabled, so a test sees what the operator could press next.
class RuleEditorFormTest : public RuleEditorTest
{
protected:
    // Types text into a box as the operator does (key filters apply) and presses Enter.
    static void typeAndEnter(QLineEdit* box, const QString& text)
    {
        // The keys go in at the cursor and the box is not emptied first, so text already there
        // stays and is joined with the new. Callers start from an empty box or clear it
        // themselves.
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
    }
    static void doubleClick(QListWidget* list, int row)
    {
        // The row is made current before the signal goes out, so a handler that looks at the
        // list's selection instead of the signal's item finds the same keyword.
        list->setCurrentRow(row);
        // Emitting the signal directly needs no mouse position, so it works even when the list has
        // never been laid out on a screen.
        Q_EMIT list->itemDoubleClicked(list->item(row));
    }
    // Locked means that the six controls which would leave or change the list of rules are
    // disabled while Save Rule stays enabled. That last condition matters: Save Rule is the way
    // out of the lock, and a window with both disabled would be stuck.
    bool ruleListLocked() const
    {
        return !form->cmbRoutingRule->isEnabled() && !form->NewRule_Button->isEnabled() &&
               !form->CopyRule_Button->isEnabled() && !form->cmdDeleteRule->isEnabled() &&
               !form->cmdOrderRules->isEnabled() && !form->cmdImportRulesList->isEnabled() &&
               form->cmdSaveRule->isEnabled();
    }
    // Not the exact opposite of ruleListLocked: it looks at four controls, and a half-locked
    // window satisfies neither. If just the delete button stayed disabled, both would return
    // false, so tests ask for the state they expect instead of negating the other.
    bool ruleListFree() const
    {
        return form->cmbRoutingRule->isEnabled() && form->NewRule_Button->isEnabled() &&
               form->cmdDeleteRule->isEnabled() && form->cmdImportRulesList->isEnabled();
    }
};

// A keyword holding ";" would come back from the settings file as two keywords: Enter
// refuses it with the reason, in either list, and leaves it in the box to mend.
TEST_F(RuleEditorFormTest, AKeywordWithASemicolonIsRefused)
{
    // One keyword is stored beforehand and the exclude list is empty, so the two passes check a
    // refusal against a filled list and against an empty one.
    openWindow({{"Letters", "IncludeKeyWords=\"LETTER\"\r\nIncludeMinMatch=1"}});
    selectRule(QStringLiteral("Letters"));
    Route_Form& f = *form;
    for (const auto& [entry, list] : {std::pair{f.txtIncludeKeyWord, f.lstIncludeKeyWords},
                                      std::pair{f.txtExcludeKeyWord, f.lstExcludeKeyWords}}) {
        SCOPED_TRACE(entry->objectName().toStdString());
        const QStringList before = items(list);
        // A new recorder for each pass starts empty, so the count of one below covers this entry
        // alone.
        MsgBoxRecorder typed;
        typeAndEnter(entry, QStringLiteral("invoice;paid"));
        ASSERT_EQ(typed.prompts().size(), 1);
        // The message shows capitals because the box has already turned the typed letters into
        // upper case: "invoice;paid" has become "INVOICE;PAID" before Enter is pressed.
        EXPECT_EQ(typed.prompts()[0],
                  QStringLiteral("The keyword INVOICE;PAID contains \";\", which separates the keywords of a "
                                 "rule: enter each word as a keyword of its own"));
        EXPECT_EQ(typed.requests()[0].style, MsgBoxStyle::Exclamation);
        EXPECT_EQ(items(list), before);
        EXPECT_EQ(entry->text(), QStringLiteral("INVOICE;PAID"));
        // Save Rule warns of a keyword left in its box, so the refused text is removed before the
        // next pass and the save at the end.
        entry->clear();
    }
    // Saving and loading again shows that nothing of the refused entry reached the rule, neither
    // whole nor as two words.
    f.cmdSaveRule->click();
    EXPECT_EQ(stored().rule(QStringLiteral("Letters"))->IncludeKeyWords(), QStringLiteral("LETTER"));
}

// A rule or route the settings file does not take (its lock cannot be made: a folder stands
// where the lock file goes) is reported by Save Rule and by Save.
TEST_F(RuleEditorFormTest, ASaveTheSettingsFileDoesNotTakeIsReported)
{
    openWindow({{"Letters", ""}});
    selectRule(QStringLiteral("Letters"));
    Route_Form& f = *form;
    // Made after the window is open and the rule is chosen, so loading is undisturbed and the
    // failure belongs to the saves alone.
    const UnwritableSettingsFile unwritable(tmp.path());
    // With a folder filled in, the warning about a missing directory does not appear, and the
    // single box counted below is the failure report itself.
    f.txtTargetPath->setText(targets.path());
    MsgBoxRecorder saved;
    f.cmdSaveRule->click();
    ASSERT_EQ(saved.prompts().size(), 1);
    // The text after the line break is the reason, which the test leaves open; the fixed start
    // with the rule's name is what it holds the window to.
    EXPECT_TRUE(saved.prompts()[0].startsWith(QStringLiteral("The rule Letters could not be saved:\n")))
        << saved.prompts()[0].toStdString();
    EXPECT_EQ(saved.requests()[0].style, MsgBoxStyle::Critical);

    // The recorder still holds the report from Save Rule, so the route's message is looked for by
    // its start and not by its place or by a count.
    f.cmdSave->click();
    bool routeSaid = false;
    for (const QString& prompt : saved.prompts())
        if (prompt.startsWith(QStringLiteral("The route Test could not be saved:\n"))) routeSaid = true;
    EXPECT_TRUE(routeSaid) << saved.prompts().join(u'|').toStdString();
}

// Each control changed, one Save Rule, and every key read back from a fresh load.
TEST_F(RuleEditorFormTest, SaveRuleStoresEveryPropertyFromItsControl)
{
    // The second rule serves two checks further down: that saving Letters leaves its neighbour
    // alone, and that there is another rule to switch to before Letters is shown again.
    openWindow({{"Letters", ""}, {"Other", ""}});
    selectRule(QStringLiteral("Letters"));
    Route_Form& f = *form;
    EXPECT_EQ(f.EditedRuleName(), QStringLiteral("Letters"));
    EXPECT_TRUE(f.chkOutputOptions[0]->isChecked()) << "a new rule copies to its folder";
    EXPECT_EQ(f.RuleFTP_Port_TextBox->text(), QStringLiteral("21"));

    // A click toggles, so this and the later clicks rely on the state the rule was loaded with.
    // The assertion on the first output box above pins the one that starts on.
    f.chkDisableRule->click();
    typeAndEnter(f.txtIncludeKeyWord, QStringLiteral("invoice"));
    typeAndEnter(f.txtIncludeKeyWord, QStringLiteral("order"));
    // Two keywords are in the list by now, so 2 asks for both of them. The exclude threshold is
    // not typed at all: its expected 1 comes from adding DRAFT, which lifts it from 0.
    f.txtIncludeMinMatchCount->setText(QStringLiteral("2"));
    typeAndEnter(f.txtExcludeKeyWord, QStringLiteral("draft"));
    // The blanks at both ends are there to be trimmed: "  /srv/letters  " must be stored as
    // "/srv/letters". The e-mail message below is checked in the same way.
    f.txtTargetPath->setText(QStringLiteral("  /srv/letters  "));
    // Output 0 goes from on to off, while outputs 1 to 3 go from off to on, so each of the four is
    // stored with a value other than the one it started with.
    f.chkOutputOptions[0]->click();
    for (int i = 1; i <= 3; ++i)
        f.chkOutputOptions[i]->click();
    QTest::keyClicks(f.txtTargetEmail, QStringLiteral("post@example.com"));
    f.txtTargetEmailMessage->setText(QStringLiteral(" A letter for you "));
    // Typed key by key because the filter works on key presses: the blank is dropped and
    // "ftp.example.com" remains. The user, password and folder below lose their quote characters
    // in the same way, while the slash in the folder stays.
    QTest::keyClicks(f.txtFTPServer, QStringLiteral("ftp.exa mple.com"));
    // The box already shows 21, and typing would be joined to it. From an empty box "21x21" loses
    // the letter and gives 2121.
    f.RuleFTP_Port_TextBox->clear();
    QTest::keyClicks(f.RuleFTP_Port_TextBox, QStringLiteral("21x21"));
    QTest::keyClicks(f.txtFTPUsername, QStringLiteral("cl'erk"));
    QTest::keyClicks(f.txtFTPPassword, QStringLiteral("se\"cret"));
    QTest::keyClicks(f.FTP_TargetFolder_TextBox, QStringLiteral("in/'box"));
    f.RuleFTPAllowPlain_CheckBox->click();
    f.RuleFTPCAFile_TextBox->setText(QStringLiteral("/etc/ca.pem"));
    // The dash and the blank are filtered out, so "0-123 45" becomes "012345". The leading zero
    // must survive, which is why the number is compared as text.
    QTest::keyClicks(f.txtFaxNumber, QStringLiteral("0-123 45"));
    f.optOutputFormat[2]->click();
    f.cmdSaveRule->click();
    EXPECT_TRUE(boxes.requests().isEmpty()) << boxes.prompts().join(u'\n').toStdString();

    const Stored s = stored();
    RouteRule_Class* rule = s.rule(QStringLiteral("Letters"));
    ASSERT_NE(rule, nullptr);
    const struct
    {
        // The index tells apart values that share a key, here the four outputs numbered 0 to 3;
        // the other keys are read with index 0.
        int key;
        int index;
        QVariant expected;
    } cases[] = {
        {R::Key_DisableRule, 0, true},
        {R::Key_IncludeKeyWords, 0, QStringLiteral("INVOICE;ORDER")},
        {R::Key_IncludeMinMatch, 0, 2},
        {R::Key_ExcludeKeyWords, 0, QStringLiteral("DRAFT")},
        {R::Key_ExcludeMinMatch, 0, 1},
        {R::Key_OutputOption, 0, false},
        {R::Key_OutputOption, 1, true},
        {R::Key_OutputOption, 2, true},
        {R::Key_OutputOption, 3, true},
        {R::Key_TargetPath, 0, QStringLiteral("/srv/letters")},
        {R::Key_TargetEmail, 0, QStringLiteral("post@example.com")},
        {R::Key_TargetEmailMessage, 0, QStringLiteral("A letter for you")},
        {R::Key_FTPServer, 0, QStringLiteral("ftp.example.com")},
        {R::Key_FTPPort, 0, QStringLiteral("2121")},
        {R::Key_FTPUser, 0, QStringLiteral("clerk")},
        {R::Key_FTPPassword, 0, QStringLiteral("secret")},
        {R::Key_FTPFolder, 0, QStringLiteral("in/box")},
        {R::Key_FTPAllowPlain, 0, true},
        {R::Key_FTPCAFile, 0, QStringLiteral("/etc/ca.pem")},
        {R::Key_TargetFaxNumber, 0, QStringLiteral("012345")},
        {R::Key_OutputFormat, 0, 2},
        {R::Key_RecreateImportSubDirectories, 0, false},
    };
    // Both sides are compared as text, so one table can hold booleans, numbers and strings: true
    // is compared as "true" and 2 as "2". The key and index are printed because the loop would
    // otherwise not say which property failed.
    for (const auto& c : cases)
        EXPECT_EQ(rule->value(c.key, c.index).toString(), c.expected.toString())
            << "key " << c.key << " index " << c.index;
    // Both checks are needed. The absence of the plain password would also hold if nothing had
    // been stored, so the key must be there as well.
    EXPECT_TRUE(settingsFile().contains("TargetFTPPassword=")) << "the password is stored";
    EXPECT_FALSE(settingsFile().contains("secret")) << "the password is stored scrambled";

    // The other rule kept its values; showing the saved rule again shows what was saved.
    EXPECT_EQ(s.rule(QStringLiteral("Other"))->IncludeKeyWords(), QString());
    // Going to the other rule and back makes the window fill its controls from the saved rule.
    // Without the detour they would still hold what was typed, and the checks below would prove
    // nothing.
    selectRule(QStringLiteral("Other"));
    selectRule(QStringLiteral("Letters"));
    EXPECT_EQ(items(f.lstIncludeKeyWords), (QStringList{QStringLiteral("INVOICE"), QStringLiteral("ORDER")}));
    // This label shows how many keywords the list holds, which is the highest threshold that can
    // still be met.
    EXPECT_EQ(f.lblIncludeMaxMatchCount->text(), QStringLiteral("2"));
    EXPECT_EQ(f.txtFTPPassword->text(), QStringLiteral("secret"));
    EXPECT_TRUE(f.optOutputFormat[2]->isChecked());
    EXPECT_FALSE(f.txtTargetPath->isEnabled()) << "the folder box follows its destination";
    EXPECT_TRUE(f.txtFTPServer->isEnabled());
    EXPECT_TRUE(f.RuleFTPCAFile_TextBox->isEnabled());
}

// The FTP boxes are usable only while the FTP destination is on.
TEST_F(RuleEditorFormTest, DestinationBoxesFollowTheirCheckBoxes)
{
    // The FTP output is on in the file, so the first checks cover the state set when a rule is
    // loaded, and the clicks further down cover the change made by the operator.
    openWindow({{"Letters", "OutputOption_2=True"}});
    selectRule(QStringLiteral("Letters"));
    Route_Form& f = *form;
    const QList<QWidget*> ftp{
        f.txtFTPServer,         f.RuleFTP_Port_TextBox,     f.txtFTPUsername,
        f.txtFTPPassword,       f.FTP_TargetFolder_TextBox, f.RuleFTPAllowPlain_CheckBox,
        f.RuleFTPCAFile_TextBox};
    for (QWidget* w : ftp)
        EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
    // The e-mail output is off, which closes the address box but not the message box. A change
    // that ties the whole e-mail group to its check box would break the next line.
    EXPECT_FALSE(f.txtTargetEmail->isEnabled());
    EXPECT_TRUE(f.txtTargetEmailMessage->isEnabled()) << "the message stays usable";
    f.chkOutputOptions[2]->click();
    for (QWidget* w : ftp)
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    f.chkOutputOptions[1]->click();
    EXPECT_TRUE(f.txtTargetEmail->isEnabled());
}

// UNMATCHED: no keywords (its lists emptied and locked), thresholds 0, Disable Rule locked,
// and the only rule that may recreate the import sub-folders.
TEST_F(RuleEditorFormTest, UnmatchedIsLockedAndEmptied)
{
    // UNMATCHED is given keywords, thresholds and a disabled state on purpose: with an empty rule
    // the test could not tell emptied controls from controls that never had a value.
    openWindow({{"Letters", ""},
                {"UNMATCHED", "IncludeKeyWords=\"A;B\"\r\nIncludeMinMatch=2\r\nExcludeKeyWords=\"C\"\r\n"
                              "ExcludeMinMatch=1\r\nDisableRule=True"}});
    Route_Form& f = *form;
    selectRule(QStringLiteral("UNMATCHED"));
    EXPECT_EQ(f.EditedRuleName(), QStringLiteral("UNMATCHED"));
    // The casts give the entries of the braced list one common type, which the loop needs since
    // the controls are of different classes.
    for (QWidget* w :
         {static_cast<QWidget*>(f.lstIncludeKeyWords), static_cast<QWidget*>(f.lstExcludeKeyWords),
          static_cast<QWidget*>(f.txtIncludeKeyWord), static_cast<QWidget*>(f.txtExcludeKeyWord),
          static_cast<QWidget*>(f.txtIncludeMinMatchCount), static_cast<QWidget*>(f.txtExcludeMinMatchCount),
          static_cast<QWidget*>(f.chkDisableRule)})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_EQ(f.lstIncludeKeyWords->count(), 0);
    EXPECT_EQ(f.lstExcludeKeyWords->count(), 0);
    EXPECT_EQ(f.txtIncludeMinMatchCount->text(), QStringLiteral("0"));
    EXPECT_EQ(f.txtExcludeMinMatchCount->text(), QStringLiteral("0"));
    EXPECT_EQ(f.lblIncludeMaxMatchCount->text(), QStringLiteral("0"));
    EXPECT_EQ(f.lblExcludeMaxMatchCount->text(), QStringLiteral("0"));
    EXPECT_TRUE(f.chkDisableRule->isChecked()) << "its value stays as loaded";
    EXPECT_TRUE(f.RecreateImportSubDirectories_Checkbox->isEnabled());
    f.RecreateImportSubDirectories_Checkbox->click();
    // The save writes what the emptied controls show, so the keywords and thresholds the file held
    // for UNMATCHED are replaced by empty text and 0, as the fresh load below confirms.
    f.cmdSaveRule->click();
    {
        const Stored s = stored();
        RouteRule_Class* unmatched = s.rule(QStringLiteral("UNMATCHED"));
        EXPECT_EQ(unmatched->IncludeKeyWords(), QString());
        EXPECT_EQ(unmatched->ExcludeKeyWords(), QString());
        EXPECT_EQ(unmatched->IncludeMinMatch(), 0);
        EXPECT_EQ(unmatched->ExcludeMinMatch(), 0);
        EXPECT_TRUE(unmatched->RecreateImportSubDirectories());
    }

    // An ordinary rule must undo the locking, and the sub-folder box, just ticked for UNMATCHED,
    // must come up unticked and closed. Otherwise the setting of one rule would show on another.
    selectRule(QStringLiteral("Letters"));
    EXPECT_TRUE(f.lstIncludeKeyWords->isEnabled());
    EXPECT_TRUE(f.chkDisableRule->isEnabled());
    EXPECT_FALSE(f.RecreateImportSubDirectories_Checkbox->isEnabled());
    EXPECT_FALSE(f.RecreateImportSubDirectories_Checkbox->isChecked());
}

// Follows one rule while keywords are added, repeated, saved and taken back, checking list, count,
// threshold and lock on the way. The threshold goes from 0 to 1 with the first keyword and stays 1
// with the second; set to 2 by hand, it falls to 1 and then to 0 as the keywords leave.
TEST_F(RuleEditorFormTest, KeywordsAreTypedInUpperCaseAddedWithEnterAndTakenBackByDoubleClick)
{
    openWindow({{"Letters", ""}});
    selectRule(QStringLiteral("Letters"));
    Route_Form& f = *form;
    EXPECT_TRUE(ruleListFree());
    QTest::keyClick(f.txtIncludeKeyWord, Qt::Key_Return);
    EXPECT_EQ(f.lstIncludeKeyWords->count(), 0) << "Enter in an empty box adds nothing";
    EXPECT_TRUE(ruleListFree());

    // Enter is sent apart from the letters so that the capitals can be seen in the box before the
    // keyword moves to the list.
    QTest::keyClicks(f.txtIncludeKeyWord, QStringLiteral("invoice"));
    EXPECT_EQ(f.txtIncludeKeyWord->text(), QStringLiteral("INVOICE"));
    QTest::keyClick(f.txtIncludeKeyWord, Qt::Key_Return);
    EXPECT_EQ(items(f.lstIncludeKeyWords), QStringList{QStringLiteral("INVOICE")});
    EXPECT_EQ(f.lblIncludeMaxMatchCount->text(), QStringLiteral("1"));
    EXPECT_EQ(f.txtIncludeMinMatchCount->text(), QStringLiteral("1")) << "threshold 0 becomes 1";
    EXPECT_TRUE(f.txtIncludeKeyWord->text().isEmpty());
    EXPECT_TRUE(ruleListLocked()) << "another rule cannot be chosen until the change is saved";

    typeAndEnter(f.txtIncludeKeyWord, QStringLiteral("invoice"));
    EXPECT_EQ(items(f.lstIncludeKeyWords),
              (QStringList{QStringLiteral("INVOICE"), QStringLiteral("INVOICE")}))
        << "a keyword in the list already is added again";
    EXPECT_EQ(f.lstIncludeKeyWords->currentRow(), 0) << "the first equal item is selected";
    EXPECT_EQ(f.txtIncludeMinMatchCount->text(), QStringLiteral("1")) << "a threshold above 0 stays";
    // Saving frees the rule list, so the lock seen after the next double-click is caused by that
    // removal and not left over from the additions.
    f.cmdSaveRule->click();
    EXPECT_TRUE(ruleListFree());

    // Taking keywords back: the threshold never stays above the count.
    f.txtIncludeMinMatchCount->setText(QStringLiteral("2"));
    // The threshold of 2 equals the number of keywords here. Removing the second leaves one, so
    // both the count label and the threshold must come down to 1; a threshold of 2 could never be
    // met.
    doubleClick(f.lstIncludeKeyWords, 1);
    EXPECT_EQ(f.txtIncludeKeyWord->text(), QStringLiteral("INVOICE"));
    EXPECT_EQ(f.lstIncludeKeyWords->count(), 1);
    EXPECT_EQ(f.lblIncludeMaxMatchCount->text(), QStringLiteral("1"));
    EXPECT_EQ(f.txtIncludeMinMatchCount->text(), QStringLiteral("1"));
    EXPECT_TRUE(ruleListLocked());
    // The box is emptied so that the INVOICE found in it later can come only from the second
    // double-click and not from the first.
    f.txtIncludeKeyWord->clear();
    doubleClick(f.lstIncludeKeyWords, 0);
    EXPECT_EQ(f.txtIncludeMinMatchCount->text(), QStringLiteral("0"));
    // The list is empty by now and the signal carries no item, so the handler has to cope with
    // null. The box must keep the keyword put there by the last removal.
    f.lstIncludeKeyWords->clearSelection();
    Q_EMIT f.lstIncludeKeyWords->itemDoubleClicked(nullptr);
    EXPECT_EQ(f.txtIncludeKeyWord->text(), QStringLiteral("INVOICE")) << "no selection: nothing happens";

    // Saved with the keyword left in the box: the warning, then an empty list, threshold 0.
    f.cmdSaveRule->click();
    // The whole record is compared, not just its last entry, so this also shows that the earlier
    // save, with its box empty, gave no warning.
    EXPECT_EQ(boxes.prompts(), QStringList{QStringLiteral(
                                   "A Match Keyword Was Not Added To The Match List For The Rule Letters!")});
    const Stored s = stored();
    // The warning does not add the keyword for the operator: what is left in the box is not
    // stored.
    EXPECT_EQ(s.rule(QStringLiteral("Letters"))->IncludeKeyWords(), QString());
    EXPECT_EQ(s.rule(QStringLiteral("Letters"))->IncludeMinMatch(), 0);

    // The exclusion list works the same way.
    f.txtIncludeKeyWord->clear();
    typeAndEnter(f.txtExcludeKeyWord, QStringLiteral("Draft"));
    EXPECT_EQ(items(f.lstExcludeKeyWords), QStringList{QStringLiteral("DRAFT")});
    EXPECT_EQ(f.lblExcludeMaxMatchCount->text(), QStringLiteral("1"));
    EXPECT_EQ(f.txtExcludeMinMatchCount->text(), QStringLiteral("1"));
}

// Each warning names the rule, has the error icon, and never stops the save.
TEST_F(RuleEditorFormTest, SaveRuleWarnsOfMissingTargetsAndKeywordsAndStillSaves)
{
    // The path is empty in the file, and three more outputs are switched on without a target, so
    // all four destinations lack what they need.
    openWindow({{"Letters", "TargetPath=\"\""}});
    selectRule(QStringLiteral("Letters"));
    Route_Form& f = *form;
    f.txtTargetPath->clear();
    for (int i = 1; i <= 3; ++i)
        f.chkOutputOptions[i]->click();
    // Set without pressing Enter, so both words stay in their boxes and never reach the lists.
    f.txtIncludeKeyWord->setText(QStringLiteral("LEFT"));
    f.txtExcludeKeyWord->setText(QStringLiteral("OVER"));
    f.cmdSaveRule->click();
    // The order is part of the check: the destinations by their output number, then the match
    // keyword, then the exclude keyword. The message about a rule that routes nothing is absent,
    // because FTP and fax count as destinations once they are switched on, even without a server
    // or a number.
    const QStringList expected{
        QStringLiteral("Invalid Route To Directory Specified For Rule Letters!"),
        QStringLiteral("Invalid Route To Email Address Specified For Rule Letters!"),
        QStringLiteral("Invalid Route To FTP Server Address Specified For Rule Letters!"),
        QStringLiteral("Invalid Route To Fax Number Specified For Rule Letters!"),
        QStringLiteral("A Match Keyword Was Not Added To The Match List For The Rule Letters!"),
        QStringLiteral("An Exclude Keyword Was Not Added To The Exclude List For The Rule Letters!"),
    };
    EXPECT_EQ(boxes.prompts(), expected);
    for (const MsgBoxRequest& r : boxes.requests())
        EXPECT_EQ(r.style, MsgBoxStyle::Critical);
    const Stored s = stored();
    RouteRule_Class* rule = s.rule(QStringLiteral("Letters"));
    // The outputs stay on although their targets are missing: the save warns but does not correct
    // the rule.
    for (int i = 0; i <= 3; ++i)
        EXPECT_TRUE(rule->OutputOption(i)) << i;
    EXPECT_EQ(rule->TargetPath(), QString());
}

// A rule that sends documents nowhere (no directory with a path, no e-mail with an address,
// no FTP, no fax) is saved, and Save Rule says that it routes nothing and that its documents
// will be set aside; a rule with any destination says nothing of the kind.
TEST_F(RuleEditorFormTest, SaveRuleSaysARuleThatSendsNowhereRoutesNothing)
{
    // The first three rules send nowhere, the other four somewhere. The second relies on the
    // directory output being on by default, so only its path is missing. The third has to switch
    // that output off, leaving e-mail without an address as its single destination.
    const struct
    {
        const char* name;
        QByteArray keys;
        bool nowhere;
    } cases[] = {
        {"EveryOutputOff", "OutputOption_0=False\r\nTargetPath=\"/tmp/x\"", true},
        {"DirectoryWithoutAPath", "TargetPath=\"\"", true},
        {"EmailWithoutAnAddress", "OutputOption_0=False\r\nOutputOption_1=True", true},
        {"DirectoryWithAPath", "TargetPath=\"/tmp/x\"", false},
        {"EmailWithAnAddress", "OutputOption_0=False\r\nOutputOption_1=True\r\nTargetEmail=\"a@example.com\"",
         false},
        {"FtpOnly", "OutputOption_0=False\r\nOutputOption_2=True\r\nTargetFTPServer=\"ftp.example.com\"",
         false},
        {"FaxOnly", "OutputOption_0=False\r\nOutputOption_3=True\r\nTargetFaxNumber=\"0299998888\"", false},
    };
    // What happens to the documents such a rule matches depends on the route's Halt on Error
    // as the window shows it.
    const QString start =
        QStringLiteral("The rule Letters routes nothing: it has no directory with a path, no "
                       "e-mail address, no FTP and no fax. ");
    for (const auto& c : cases)
        for (const bool halt : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (halt ? " halt" : ""));
            openWindow({{"Letters", c.keys}});
            // The box is changed in the window without saving the route, so the message has to
            // follow what the window shows and not what the file holds.
            form->chkHaltOnError->setChecked(halt);
            selectRule(QStringLiteral("Letters"));
            // The recorder collects over all the runs, so the number of boxes before the save
            // marks where this run begins. The filter then drops other warnings, such as the one
            // for a missing e-mail address, which the same save can give.
            const qsizetype before = boxes.prompts().size();
            form->cmdSaveRule->click();
            const QStringList said = boxes.prompts().mid(before).filter(QStringLiteral("routes nothing"));
            if (!c.nowhere) {
                EXPECT_TRUE(said.isEmpty()) << said.join(u'|').toStdString();
                continue;
            }
            ASSERT_EQ(said.size(), 1) << boxes.prompts().join(u'|').toStdString();
            EXPECT_EQ(
                said[0],
                start + (halt
                             ? QStringLiteral("With Halt on Error on, routing halts at the first document it "
                                              "matches: the document waits in the route's work folder, the "
                                              "error log and the error notice name it, and routing goes on "
                                              "only when the rule is corrected and Run Routing is pressed.")
                             : QStringLiteral("The documents it matches will be set aside in the error "
                                              "folder.")));
            EXPECT_NE(stored().rule(QStringLiteral("Letters")), nullptr) << "saved all the same";
        }
}

// The number offered is the first one free: Letters 2 exists, so copying Letters offers Letters 3.
// The copy goes in front of UNMATCHED, which has to stay last, and it is written to the settings
// file at once, with no Save Rule needed.
TEST_F(RuleEditorFormTest, CopyProposesTheNextFreeNumberAndPlacesTheCopyBeforeUnmatched)
{
    openWindow({{"Letters", "IncludeKeyWords=\"LETTER\"\r\nIncludeMinMatch=1\r\nOutputFormat=1"},
                {"Letters 2", ""}});
    selectRule(QStringLiteral("Letters"));
    // The answer has to wait in the queue before the click, since the prompt is answered while the
    // click is handled. When the queue is empty the prompt counts as cancelled.
    names = {QStringLiteral("Letters 3")};
    form->CopyRule_Button->click();
    EXPECT_EQ(asked, QStringList{QStringLiteral("Save Rule As|Enter a name for this Rule|Letters 3")});
    EXPECT_EQ(ruleList(), (QStringList{QStringLiteral("Letters"), QStringLiteral("Letters 2"),
                                       QStringLiteral("Letters 3"), QStringLiteral("UNMATCHED")}));
    EXPECT_EQ(form->cmbRoutingRule->currentText(), QStringLiteral("Letters 3"));
    EXPECT_EQ(form->EditedRuleName(), QStringLiteral("Letters 3"));
    EXPECT_EQ(items(form->lstIncludeKeyWords), QStringList{QStringLiteral("LETTER")}) << "the copy is shown";

    const Stored s = stored();
    // The file must hold the same order as the window, as the place of a rule in the list is
    // stored with the route.
    EXPECT_EQ(s.ruleNames(), ruleList());
    EXPECT_EQ(s.rule(QStringLiteral("Letters 3"))->IncludeKeyWords(), QStringLiteral("LETTER"));
    EXPECT_EQ(s.rule(QStringLiteral("Letters 3"))->OutputFormat(), 1);
    // The route also remembers the copy as its current rule.
    EXPECT_EQ(s.route->LastRoutingRule(), QStringLiteral("Letters 3"));
}

// New offers no name and takes nothing from the rule on show: Letters has a keyword, the new rule
// has none, and its directory output and port 21 are defaults. Characters such as "/" and "*" are
// dropped without a word, so "Pay/ables*" becomes "Payables", while those in the next test are
// refused with a box.
TEST_F(RuleEditorFormTest, NewRuleHasTheDefaultsAndLosesTheCharactersNamesCannotHold)
{
    openWindow({{"Letters", "IncludeKeyWords=\"LETTER\""}});
    selectRule(QStringLiteral("Letters"));
    names = {QStringLiteral("Pay/ables*")};
    form->NewRule_Button->click();
    EXPECT_EQ(asked, QStringList{QStringLiteral("Save Rule As|Enter a name for this Rule|")});
    EXPECT_EQ(ruleList(), (QStringList{QStringLiteral("Letters"), QStringLiteral("Payables"),
                                       QStringLiteral("UNMATCHED")}));
    EXPECT_EQ(form->lstIncludeKeyWords->count(), 0);
    EXPECT_TRUE(form->chkOutputOptions[0]->isChecked());
    const Stored s = stored();
    RouteRule_Class* rule = s.rule(QStringLiteral("Payables"));
    ASSERT_NE(rule, nullptr);
    EXPECT_TRUE(rule->OutputOption(0));
    EXPECT_EQ(rule->FTPPort(), QStringLiteral("21"));

    // Cancel makes nothing.
    form->NewRule_Button->click();
    // The one queued answer was used by the first click, so this prompt is cancelled and Letters,
    // Payables and UNMATCHED remain.
    EXPECT_EQ(ruleList().size(), 3);
}

// A name in use (any case) or one the settings file cannot hold is refused with its reason
// and asked again with the refused name shown; Cancel then ends without a new rule.
TEST_F(RuleEditorFormTest, NewRuleNamesInUseOrUnstorableAreRefusedAndAskedAgain)
{
    openWindow({{"Letters", ""}});
    selectRule(QStringLiteral("Letters"));
    // The first two messages are complete; the others stop at "contains a character", which is why
    // they are compared by their start. The two names in use differ from the existing ones only in
    // case, and one of them is the fixed rule UNMATCHED.
    const struct
    {
        const char* answer;
        const char* message;
    } cases[] = {
        {"letters", "Rule name letters is already in use, try another name"},
        {"unmatched", "Rule name unmatched is already in use, try another name"},
        {"Pay;ables", "Rule name Pay;ables contains a character"},
        {"Pay[ables", "Rule name Pay[ables contains a character"},
        {"Pay]ables", "Rule name Pay]ables contains a character"},
        {"Pay=ables", "Rule name Pay=ables contains a character"},
        {"Pay\tables", "Rule name Pay\tables contains a character"},
        {"Pay'ables", "Rule name Pay'ables contains a character"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        // The prompts are counted from zero in each pass, while the message boxes keep adding up
        // and are measured against the number taken next.
        asked.clear();
        const int before = int(boxes.requests().size());
        // A single answer is queued: the first prompt takes the bad name and the second finds none
        // and is cancelled. That ends the asking; otherwise the window would go on refusing the
        // same name.
        names = {QString::fromUtf8(c.answer)};
        form->NewRule_Button->click();
        ASSERT_EQ(asked.size(), 2);
        EXPECT_EQ(asked[1],
                  QStringLiteral("Save Rule As|Enter a name for this Rule|") + QString::fromUtf8(c.answer))
            << "asked again with the refused name shown";
        ASSERT_EQ(boxes.requests().size(), before + 1);
        EXPECT_TRUE(boxes.requests().constLast().prompt.startsWith(QString::fromUtf8(c.message)))
            << boxes.requests().constLast().prompt.toStdString();
        EXPECT_EQ(boxes.requests().constLast().style, MsgBoxStyle::Exclamation);
        EXPECT_EQ(ruleList(), (QStringList{QStringLiteral("Letters"), QStringLiteral("UNMATCHED")}));
    }
    const Stored s = stored();
    EXPECT_EQ(s.ruleNames(), (QStringList{QStringLiteral("Letters"), QStringLiteral("UNMATCHED")}));
}

// Goes through four entries from the middle to the edge. Deleting Orders, the second entry, shows
// Letters before it. Deleting Letters, the first, has no entry before it and shows the new first
// one, Parcels. UNMATCHED is refused without a question.
TEST_F(RuleEditorFormTest, DeleteAsksFirstAndRefusesUnmatched)
{
    openWindow({{"Letters", ""}, {"Orders", ""}, {"Parcels", ""}});
    Route_Form& f = *form;
    selectRule(QStringLiteral("Orders"));

    // The queued Cancel serves the next box alone. The second click finds nothing queued, and its
    // question is answered in favour of deleting.
    boxes.queueAnswer(MsgBoxResult::Cancel);
    f.cmdDeleteRule->click();
    EXPECT_EQ(boxes.prompts(),
              QStringList{QStringLiteral("Are you sure you want to delete routing rule \"Orders\" ? ")});
    EXPECT_EQ(boxes.requests()[0].style, MsgBoxStyle::OKCancel + MsgBoxStyle::Exclamation);
    EXPECT_EQ(ruleList().size(), 4) << "Cancel keeps the rule";
    EXPECT_TRUE(stored().rule(QStringLiteral("Orders")));

    f.cmdDeleteRule->click();
    EXPECT_EQ(ruleList(), (QStringList{QStringLiteral("Letters"), QStringLiteral("Parcels"),
                                       QStringLiteral("UNMATCHED")}));
    EXPECT_EQ(f.cmbRoutingRule->currentText(), QStringLiteral("Letters")) << "the entry before is shown";
    EXPECT_EQ(f.EditedRuleName(), QStringLiteral("Letters"));
    EXPECT_TRUE(ruleListFree());
    {
        const Stored s = stored();
        // The list of names and the section with the rule's keys are separate places in the file,
        // and both must be cleared of Orders: a leftover section would be an orphan, a leftover
        // name a rule without keys.
        EXPECT_EQ(s.ruleNames(), ruleList());
        EXPECT_FALSE(settingsFile().contains("[Routing_Test_Orders]")) << "its section is purged";
    }

    // The first entry deleted: the new first entry is shown.
    f.cmdDeleteRule->click();
    EXPECT_EQ(ruleList(), (QStringList{QStringLiteral("Parcels"), QStringLiteral("UNMATCHED")}));
    EXPECT_EQ(f.cmbRoutingRule->currentText(), QStringLiteral("Parcels"));
    EXPECT_EQ(f.EditedRuleName(), QStringLiteral("Parcels"));

    selectRule(QStringLiteral("UNMATCHED"));
    // The earlier questions are still recorded, so the refusal is counted from here.
    const int before = int(boxes.requests().size());
    f.cmdDeleteRule->click();
    ASSERT_EQ(boxes.requests().size(), before + 1);
    EXPECT_EQ(boxes.requests().constLast().prompt,
              QStringLiteral("You are not allowed to delete the default entry from the list"));
    EXPECT_EQ(ruleList().size(), 2);
}

// A control that no longer shows the stored value locks the rule list; thresholds and
// "With Imp SD" do not; Save Rule frees it.
TEST_F(RuleEditorFormTest, ChangesLockTheRuleListUntilSaved)
{
    openWindow({{"Letters", "TargetEmail=\"a@b.c\"\r\nOutputOption_2=True"}});
    selectRule(QStringLiteral("Letters"));
    Route_Form& f = *form;
    ASSERT_TRUE(ruleListFree());
    f.txtIncludeMinMatchCount->setText(QStringLiteral("3"));
    f.txtExcludeMinMatchCount->setText(QStringLiteral("3"));
    EXPECT_TRUE(ruleListFree()) << "threshold changes do not lock";

    // Each change must give its control a value other than the stored one, such as port 22 in
    // place of the default 21, or nothing would lock. An editor control added to the window later
    // needs an entry here.
    const std::vector<std::function<void()>> changes{
        [&] { f.txtTargetEmail->setText(QStringLiteral("x@b.c")); },
        [&] { f.txtTargetEmailMessage->setText(QStringLiteral("other")); },
        [&] { f.txtTargetPath->setText(QStringLiteral("/elsewhere")); },
        [&] { f.txtFTPServer->setText(QStringLiteral("ftp")); },
        [&] { f.RuleFTP_Port_TextBox->setText(QStringLiteral("22")); },
        [&] { f.txtFTPUsername->setText(QStringLiteral("u")); },
        [&] { f.txtFTPPassword->setText(QStringLiteral("p")); },
        [&] { f.FTP_TargetFolder_TextBox->setText(QStringLiteral("f")); },
        [&] { f.RuleFTPCAFile_TextBox->setText(QStringLiteral("/ca")); },
        [&] { f.txtFaxNumber->setText(QStringLiteral("5")); },
        [&] { f.chkDisableRule->click(); },
        [&] { f.RuleFTPAllowPlain_CheckBox->click(); },
        [&] { f.chkOutputOptions[3]->click(); },
        [&] { f.optOutputFormat[1]->click(); },
    };
    for (size_t i = 0; i < changes.size(); ++i) {
        SCOPED_TRACE(i);
        changes[i]();
        EXPECT_TRUE(ruleListLocked());
        // Saving inside the loop frees the list before the next change, so each lock is caused by
        // one control alone. It also moves the stored values along: the changes add up in the rule
        // from pass to pass.
        f.cmdSaveRule->click();
        EXPECT_TRUE(ruleListFree());
    }
    // Typing back to the stored value does not lock.
    f.txtTargetEmail->setText(QStringLiteral("x@b.c"));
    EXPECT_TRUE(ruleListFree());
}

} // namespace

namespace {
// The FTP login given to a rule in the window reaches the server: Save Rule stores it (the
// password scrambled), and Run Routing logs in with it and puts the document there. The
// password box takes no typed blank, so the server's password, which holds one, is pasted.
TEST_F(RuleEditorFormTest, TheFtpLoginSavedInTheWindowReachesTheServer)
{
    FtpTestServer ftp;
    ASSERT_TRUE(ftp.start()) << ftp.failure().toStdString();
    // The route lists no rules of its own, so UNMATCHED is the one that the document can fall to,
    // and it is the rule edited below.
    useRoute(
        "RoutingType=2\r\nPollingInterval=1\r\nOutputDensityH=0\r\nOutputDensityV=0\r\nHaltOnError=False");
    // The window is made after the settings have been loaded again, so that it shows the route
    // just written.
    form = std::make_unique<Route_Form>();
    selectRule(QStringLiteral("UNMATCHED"));
    Route_Form& f = *form;
    // The directory output goes off and FTP on, which leaves the server as the only destination: a
    // document that leaves the source folder cannot have been delivered anywhere else.
    f.chkOutputOptions[0]->click();
    f.chkOutputOptions[2]->click();
    QTest::keyClicks(f.txtFTPServer, QStringLiteral("127.0.0.1"));
    // The default port is removed first, as the typed digits would otherwise follow it. The
    // server's own port is asked for, since it is known only once the server runs.
    f.RuleFTP_Port_TextBox->clear();
    QTest::keyClicks(f.RuleFTP_Port_TextBox, QString::number(ftp.port()));
    QTest::keyClicks(f.txtFTPUsername, ftp.user());
    f.txtFTPPassword->setText(ftp.password());
    f.RuleFTPAllowPlain_CheckBox->click();
    f.cmdSaveRule->click();
    EXPECT_TRUE(boxes.requests().isEmpty()) << boxes.prompts().join(u'\n').toStdString();
    EXPECT_FALSE(settingsFile().contains(ftp.password().toUtf8())) << "stored scrambled";

    // The fixture sets the waiting time for files still being written to zero, so a document made
    // just before routing starts is taken up without delay.
    ASSERT_TRUE(TiffTestFiles::writeBilevel(source.file(QStringLiteral("doc1.tif")), {1}));
    f.cmdStartRouting->click();
    const QString put = QDir(ftp.root()).filePath(QStringLiteral("doc1.tif"));
    // The timer's signal is invoked by name, so the test does not wait for real polling intervals.
    // Up to 20 polls are allowed, and the loop ends as soon as the file is on the server; if it
    // never arrives, the check below fails instead of the test hanging.
    for (int i = 0; i < 20 && !QFile::exists(put); ++i)
        QMetaObject::invokeMethod(f.Polling_Timer, "timeout");
    // Reading the page back shows more than the name does: the file on the server is a TIFF that
    // opens and has its one page.
    EXPECT_EQ(TiffTestFiles::pageWidths(put).size(), 1) << "the document is on the server";
    // Together with the next line this shows that the document was finished with: it was neither
    // set aside as an error nor left waiting in the source folder.
    EXPECT_TRUE(QDir(errors.path()).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(QDir(source.path()).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(boxes.requests().isEmpty()) << boxes.prompts().join(u'\n').toStdString();
    // The server is local to this test while the window belongs to the fixture and lives longer,
    // so routing is stopped here, before the server goes away beneath a running route.
    f.cmdStopRouting->click();
}
} // namespace
