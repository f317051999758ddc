// The document picker and the "Save To DocuShare" window over a real store of the client
// stand-in: the picker's caption and the documents it lists by the stored action, what
// Select File and Close hand over, the client's failures; the save-action window's options
// by the field's flags, its preselection, and what Next, Cancel and the title-bar button
// store. And the two as the connector opens them through its installed windows.

#include "DocuShareFormTest.h"

#include "forms/dms/AppendToDocushareFile_Form.h"
#include "forms/dms/DocuShareDialogs.h"
#include "forms/dms/DocuShareSaveAction_Form.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace {

// Fixture with three documents in the Invoices collection, a TIFF, a PDF and a text file, and a
// connection checked as ready. Tests drive a window by passing a handler to pick or chooseAction.
// These install it as windowHandler, open the real form, and return what the form hands back once
// the handler has clicked its buttons.
class DocushareChoosers : public DocuShareFormTest
{
protected:
    void SetUp() override
    {
        DocuShareFormTest::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone, so without this
        // check the setup would go on with a half-built store.
        if (HasFatalFailure()) return;
        const QString pdfPath = tmp.file(QStringLiteral("contract.pdf"));
        tmp.write(QStringLiteral("contract.pdf"), PdfTestFiles::document({PdfTestFiles::Page{}}));
        scanHandle = storedDocument(invoices, QStringLiteral("Scan 1"), tiff(QStringLiteral("scan1.tif")));
        contractHandle = storedDocument(invoices, QStringLiteral("Contract"), pdfPath);
        // The handle of Notes is not kept because no test expects to see it. It sits beside the
        // scan and the contract so that the expected counts also prove the picker leaves out other
        // file types.
        tmp.write(QStringLiteral("notes.txt"), "plain text");
        storedDocument(invoices, QStringLiteral("Notes"), tmp.file(QStringLiteral("notes.txt")));
        ASSERT_EQ(
            Docushare_Code::CheckConnection(kAddress, QStringLiteral("jsmith"), QStringLiteral("secret")),
            Docushare_Code::Connection::Ready);
    }
    // The picker for the stored action, played by handler; what it handed over.
    QString pick(int32_t action, const std::function<void(AppendToDocushareFile_Form&)>& handler)
    {
        // The action is stored before the form is built, so it is in place whether the constructor
        // or Pick reads it.
        job().setLastDocuShareBrowseAction(action);
        AppendToDocushareFile_Form form;
        // Stands in for the user: the handler acts on the form, and the result its clicks left is
        // returned as the outcome of the window. A window of another type gets -1 and the handler
        // does not run.
        windowHandler = [&](QWidget& w) {
            if (auto* f = qobject_cast<AppendToDocushareFile_Form*>(&w)) {
                handler(*f);
                return f->result();
            }
            return -1;
        };
        const QString picked = form.Pick();
        // The lambda refers to the caller's handler, which may be gone after this call, so it must
        // not stay installed.
        windowHandler = {};
        return picked;
    }
    // Copies the row texts in list order. Tests take them inside the handler, since the form is
    // destroyed when pick returns.
    static QStringList entries(const AppendToDocushareFile_Form& f)
    {
        QStringList texts;
        for (int i = 0; i < f.lstDSFolderContents->count(); ++i)
            texts << f.lstDSFolderContents->item(i)->text();
        return texts;
    }
    // Builds a row as the list shows it: the title padded with spaces to kTitleWidth, then " - "
    // and the handle. "Scan 1" gets kTitleWidth - 6 spaces. leftJustified does not cut by default,
    // so a longer title stays whole. What Pick returns has no padding, so this helper suits list
    // rows and not picked values.
    static QString entry(const QString& title, int32_t handle)
    {
        return title.leftJustified(AppendToDocushareFile_Form::kTitleWidth) + QStringLiteral(" - ") +
               QString::number(handle);
    }
    // The save-action window for the five flags, played by handler; the stored action.
    int32_t chooseAction(const QList<bool>& flags,
                         const std::function<void(DocuShareSaveAction_Form&)>& handler)
    {
        DocuShareSaveAction_Form form;
        // Same arrangement as in pick. The position of a flag in the list is the option number it
        // allows, and also the number stored as the action.
        windowHandler = [&](QWidget& w) {
            if (auto* f = qobject_cast<DocuShareSaveAction_Form*>(&w)) {
                handler(*f);
                return f->result();
            }
            return -1;
        };
        const int32_t stored = form.ShowDialogFor(flags);
        windowHandler = {};
        return stored;
    }
    // Index of the checked option, directly comparable with a stored action; -1 when none is
    // checked.
    static int checkedOption(const DocuShareSaveAction_Form& f)
    {
        for (int i = 0; i < DocuShareSaveAction_Form::kActions; ++i)
            if (f.SaveAction_OptionButton[i]->isChecked()) return i;
        return -1;
    }

    int32_t scanHandle = 0;
    int32_t contractHandle = 0;
};

} // namespace

TEST_F(DocushareChoosers, ThePickersCaptionFollowsTheStoredAction)
{
    // Actions 0, 1, 2 and 4 have their expected captions; 3 and -1 stand for values without a
    // caption of their own and must show the same text as 2.
    const std::pair<int32_t, const char*> cases[] = {
        {0, "Select DocuShare File to Download:"},  {1, "Select DocuShare File to Prepend To:"},
        {2, "Select DocuShare File to Append To:"}, {4, "Select DocuShare File to Replace:"},
        {3, "Select DocuShare File to Append To:"}, {-1, "Select DocuShare File to Append To:"},
    };
    for (const auto& c : cases) {
        const int32_t action = c.first;
        const QString caption = QLatin1String(c.second);
        pick(action, [&](AppendToDocushareFile_Form& f) {
            EXPECT_EQ(f.windowTitle(), caption) << action;
            EXPECT_EQ(f.lstDSFolderContents->count(), 0) << "the list starts empty";
        });
    }
}

TEST_F(DocushareChoosers, ADownloadListsTiffAndPdfAndANewVersionTheKindTheJobProfiles)
{
    // Queues one folder choice per call because the browse click opens the chooser once. The rows
    // are copied out through texts while the form still exists.
    const auto listed = [&](int32_t action) {
        clientWindows().choose({QStringLiteral("Invoices")});
        QStringList texts;
        pick(action, [&](AppendToDocushareFile_Form& f) {
            f.cmdDSBrowseFolder->click();
            EXPECT_EQ(f.txtDSFolder->text(), QStringLiteral("Invoices"));
            texts = entries(f);
        });
        return texts;
    };
    // Two of the three documents in Invoices: Notes is filtered out. Membership is checked instead
    // of position, so the test does not depend on the order of the listing.
    const QStringList both = listed(0);
    EXPECT_EQ(both.size(), 2);
    EXPECT_TRUE(both.contains(entry(QStringLiteral("Scan 1"), scanHandle)));
    EXPECT_TRUE(both.contains(entry(QStringLiteral("Contract"), contractHandle)));
    EXPECT_EQ(clientWindows().titles().value(0), QStringLiteral("Select a collection folder"));

    // The same collection now yields a single row per call: the scan under TIF with action 2, the
    // contract under PDF with action 1.
    job().setProfileFileType(QStringLiteral("TIF"));
    EXPECT_EQ(listed(2), QStringList{entry(QStringLiteral("Scan 1"), scanHandle)});
    job().setProfileFileType(QStringLiteral("PDF"));
    EXPECT_EQ(listed(1), QStringList{entry(QStringLiteral("Contract"), contractHandle)});
}

TEST_F(DocushareChoosers, SelectFileHandsOverTitleAndHandleAndCloseNothing)
{
    // One choice for each of the three pick calls below, each of which clicks browse once.
    clientWindows().choose({QStringLiteral("Invoices")}).choose({QStringLiteral("Invoices")}).choose(
        {QStringLiteral("Invoices")});
    const QString longTitle = QString(170, u'L');
    const int32_t longHandle = storedDocument(invoices, longTitle, tiff(QStringLiteral("long.tif")));

    EXPECT_EQ(pick(0,
                   [&](AppendToDocushareFile_Form& f) {
                       f.cmdDSBrowseFolder->click();
                       EXPECT_FALSE(f.cmdSelectFile->isEnabled()) << "nothing clicked yet";
                       // Qt ignores click() on a disabled button, so this must leave
                       // PickedDocuShareFile empty.
                       f.cmdSelectFile->click();
                       EXPECT_TRUE(f.PickedDocuShareFile.isEmpty());
                       // A prefix match is needed because the row text continues after the title
                       // with padding and the handle; an exact match would find nothing.
                       const QList<QListWidgetItem*> found =
                           f.lstDSFolderContents->findItems(QStringLiteral("Contract"), Qt::MatchStartsWith);
                       // A failed ASSERT here leaves the handler, not the test. The form then
                       // closes with nothing picked, and the outer comparison fails as well.
                       ASSERT_EQ(found.size(), 1);
                       // The row is made current from code, without a mouse click, and that alone
                       // has to enable the button.
                       f.lstDSFolderContents->setCurrentItem(found[0]);
                       EXPECT_TRUE(f.cmdSelectFile->isEnabled());
                       f.cmdSelectFile->click();
                   }),
              QStringLiteral("Contract - ") + QString::number(contractHandle));

    EXPECT_EQ(pick(4,
                   [&](AppendToDocushareFile_Form& f) {
                       f.cmdDSBrowseFolder->click();
                       const QList<QListWidgetItem*> found =
                           f.lstDSFolderContents->findItems(longTitle, Qt::MatchStartsWith);
                       ASSERT_EQ(found.size(), 1);
                       f.lstDSFolderContents->setCurrentItem(found[0]);
                       f.cmdSelectFile->click();
                   }),
              longTitle + QStringLiteral(" - ") + QString::number(longHandle))
        << "a title longer than the column is handed over whole";

    // A row is current when Close is clicked, so the empty result shows that Close discards a
    // selection.
    EXPECT_TRUE(pick(0, [](AppendToDocushareFile_Form& f) {
                    f.cmdDSBrowseFolder->click();
                    f.lstDSFolderContents->setCurrentRow(0);
                    f.cmdClose->click();
                }).isEmpty());
}

// An empty collection and a cancelled chooser list nothing, silently; a refused chooser or
// listing lists nothing and says so; a child that could not be read is told, the others
// still listed: a refused read never passes for a collection that holds less.
TEST_F(DocushareChoosers, EmptyCollectionsCancelledChoosersAndRefusalsListNothing)
{
    const int32_t empty = store.addCollection(kAddress, QStringLiteral("Empty"));
    ASSERT_GT(empty, 0);
    struct Case
    {
        const char* name;
        const char* choice;
        const char* failing;
        bool once;           // the failing call fails only its first time
        int listed;          // entries the picker lists
        const char* message; // "" none
    };
    // In the last case one read of the three children fails. One row remains, for example Contract
    // when Scan 1 is the child lost, since Notes is filtered out anyway. Losing Notes would leave
    // two rows.
    const Case cases[] = {
        {"empty collection", "Empty", "", false, 0, ""},
        {"cancelled chooser", "", "", false, 0, ""},
        {"refused chooser", "", "DSSelect", false, 0, "objCollectionItem.DSSelect failed with result: 1"},
        {"refused children", "Invoices", "DSLoadChildren", false, 0,
         "Failed objChildCollection.DSLoadChildren. Failure = 1"},
        {"refused listing", "Invoices", "EnumObjects", false, 0,
         "The DocuShare server did not list the collection Invoices: The DocuShare server refused EnumObjects"},
        {"refused child", "Invoices", "NextItem", true, 1,
         "The DocuShare server did not give 1 of the children of the collection Invoices (NextItem)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // With no choice in the case, nothing is queued for the chooser.
        if (*c.choice) clientWindows().choose({QLatin1String(c.choice)});
        DocuShareStore::setFailingCall(QLatin1String(c.failing), 0, c.once);
        // Message boxes accumulate over the cases, so each case compares against the count it
        // started with.
        const int before = int(boxes.requests().size());
        pick(0, [&](AppendToDocushareFile_Form& f) {
            f.cmdDSBrowseFolder->click();
            EXPECT_EQ(f.lstDSFolderContents->count(), c.listed) << entries(f).join(u'|').toStdString();
        });
        // Cleared before the assertions, because a failed ASSERT leaves the test and would
        // otherwise skip the reset.
        DocuShareStore::setFailingCall(QString());
        if (*c.message) {
            // An ASSERT, since last() below needs at least one recorded box.
            ASSERT_EQ(int(boxes.requests().size()), before + 1);
            EXPECT_EQ(boxes.requests().last().prompt, QLatin1String(c.message));
            EXPECT_EQ(boxes.requests().last().style, MsgBoxStyle::OKOnly);
        } else {
            EXPECT_EQ(int(boxes.requests().size()), before);
        }
    }
}

TEST_F(DocushareChoosers, DisplayRootCollectionListsTheDocumentsOfEveryRootCollection)
{
    const int32_t archive = store.addCollection(kAddress, QStringLiteral("Archive"));
    const int32_t old = storedDocument(archive, QStringLiteral("Old scan"), tiff(QStringLiteral("old.tif")));
    pick(0, [&](AppendToDocushareFile_Form& f) {
        // Called directly, without the browse button, so no folder choice is queued.
        f.DisplayRootCollection();
        const QStringList listed = entries(f);
        // Old scan from Archive plus Scan 1 and Contract from Invoices; Notes is left out here
        // too.
        EXPECT_EQ(listed.size(), 3) << listed.join(u'|').toStdString();
        EXPECT_TRUE(listed.contains(entry(QStringLiteral("Old scan"), old)));
        EXPECT_TRUE(listed.contains(entry(QStringLiteral("Scan 1"), scanHandle)));
    });
}

// The root's children not listed, or the first of them not read: the operator is told, and a
// child that could not be read does not end the walk: the collections after it are listed.
TEST_F(DocushareChoosers, DisplayRootCollectionTellsARefusedListingOrChild)
{
    const int32_t archive = store.addCollection(kAddress, QStringLiteral("Archive"));
    const int32_t old = storedDocument(archive, QStringLiteral("Old scan"), tiff(QStringLiteral("old.tif")));
    struct Case
    {
        const char* name;
        const char* failing;
        bool once;
        const char* message; // how the box begins; "" none
    };
    const Case cases[] = {
        {"control", "", false, ""},
        {"refused listing", "EnumObjects", false, "The DocuShare server did not list the collection "},
        {"refused first child", "NextItem", true, "The DocuShare server did not give 1 of the children of "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = int(boxes.requests().size());
        QStringList listed;
        pick(0, [&](AppendToDocushareFile_Form& f) {
            // The failure is set just around the call under test, so that opening the form cannot
            // use up the single NextItem failure.
            DocuShareStore::setFailingCall(QLatin1String(c.failing), 0, c.once);
            f.DisplayRootCollection();
            DocuShareStore::setFailingCall(QString());
            listed = entries(f);
        });
        if (!*c.message) {
            EXPECT_EQ(int(boxes.requests().size()), before);
            EXPECT_EQ(listed.size(), 3) << listed.join(u'|').toStdString();
            continue;
        }
        ASSERT_EQ(int(boxes.requests().size()), before + 1) << listed.join(u'|').toStdString();
        // Compared by its beginning because the message goes on with text this test does not fix.
        EXPECT_TRUE(boxes.requests().last().prompt.startsWith(QLatin1String(c.message)))
            << boxes.requests().last().prompt.toStdString();
        // Losing Invoices leaves Old scan, losing Archive leaves Scan 1, so either row proves that
        // the walk went on.
        if (QLatin1String(c.failing) == QLatin1String("NextItem")) {
            // Whichever root collection could not be read, the other one is still listed.
            EXPECT_TRUE(listed.contains(entry(QStringLiteral("Old scan"), old)) ||
                        listed.contains(entry(QStringLiteral("Scan 1"), scanHandle)))
                << listed.join(u'|').toStdString();
        }
    }
}

TEST_F(DocushareChoosers, TheSaveActionOptionsFollowTheFieldsFlags)
{
    // With -1 stored there is no earlier choice to preselect, so the first allowed option, 1, is
    // expected.
    job().setLastDocuShareBrowseAction(-1);
    const int32_t stored = chooseAction({false, true, false, true, false}, [](DocuShareSaveAction_Form& f) {
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Save To DocuShare"));
        const bool enabled[] = {false, true, false, true, false};
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(f.SaveAction_OptionButton[i]->isEnabled(), enabled[i]) << i;
        EXPECT_EQ(checkedOption(f), 1) << "the first allowed option";
        // Moves away from the preselected 1, so a stored 3 proves that Next takes the option
        // checked at the time of the click.
        f.SaveAction_OptionButton[3]->setChecked(true);
        f.Next_Button->click();
    });
    EXPECT_EQ(stored, 3);
    EXPECT_EQ(job().LastDocuShareBrowseAction(), 3);

    // The stored action is allowed: it is preselected and Next keeps it.
    EXPECT_EQ(chooseAction({true, true, false, true, false},
                           [](DocuShareSaveAction_Form& f) {
                               EXPECT_EQ(checkedOption(f), 3);
                               f.Next_Button->click();
                           }),
              3);
}

TEST_F(DocushareChoosers, AStoredActionTheFieldDoesNotAllowIsForgotten)
{
    // Flag 2 is false in the list below, so this stored action cannot be preselected.
    job().setLastDocuShareBrowseAction(2);
    // 99 is neither an option nor -1, so the check below fails if the handler never ran.
    int32_t storedWhileShown = 99;
    chooseAction({false, true, false, false, true}, [&](DocuShareSaveAction_Form& f) {
        storedWhileShown = RequireSettings().CurrentJob()->LastDocuShareBrowseAction();
        EXPECT_EQ(checkedOption(f), 1);
        f.Next_Button->click();
    });
    // The old action is already gone while the window is open, before Next stores 1.
    EXPECT_EQ(storedWhileShown, -1);
    EXPECT_EQ(job().LastDocuShareBrowseAction(), 1);

    // No option allowed: none preselected, and Next stores nothing.
    job().setLastDocuShareBrowseAction(4);
    EXPECT_EQ(chooseAction({false, false, false, false, false},
                           [](DocuShareSaveAction_Form& f) {
                               EXPECT_EQ(checkedOption(f), -1);
                               f.Next_Button->click();
                           }),
              -1);
}

TEST_F(DocushareChoosers, CancelAndTheTitleBarButtonStoreNoAction)
{
    const std::pair<const char*, std::function<void(DocuShareSaveAction_Form&)>> cases[] = {
        {"Cancel", [](DocuShareSaveAction_Form& f) { f.Cancel_Button->click(); }},
        {"title-bar button",
         [](DocuShareSaveAction_Form& f) {
             // A Qt dialog turns close() into a rejection only while it is visible, so it has to
             // be shown first.
             f.show();
             f.close();
         }},
        {"Escape",
         [](DocuShareSaveAction_Form& f) {
             f.show();
             QTest::keyClick(&f, Qt::Key_Escape);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        // An allowed action stored before, preselected when the window opens.
        job().setLastDocuShareBrowseAction(2);
        // Option 2 is allowed and was stored, yet both the returned and the stored action must be
        // -1: leaving the window clears the earlier choice instead of keeping it. It is stored
        // anew in each round because the round before cleared it.
        EXPECT_EQ(chooseAction({true, false, true, false, false}, c.second), -1);
        EXPECT_EQ(job().LastDocuShareBrowseAction(), -1);
    }
}

TEST_F(DocushareChoosers, TheConnectorOpensTheWindowsItWasGiven)
{
    InstallDocuShareWindows();
    Docushare_Code::Windows* windows = Docushare_Code::InstalledWindows();
    ASSERT_NE(windows, nullptr);

    clientWindows().choose({QStringLiteral("Invoices")});
    job().setLastDocuShareBrowseAction(1);
    // The TIF profile type reduces Invoices to Scan 1, which makes row 0 below a known document.
    job().setProfileFileType(QStringLiteral("TIF"));
    // Installed directly instead of through pick, because here the connector's own window object
    // creates the form.
    windowHandler = [](QWidget& w) {
        auto* f = qobject_cast<AppendToDocushareFile_Form*>(&w);
        if (!f) return -1;
        f->cmdDSBrowseFolder->click();
        f->lstDSFolderContents->setCurrentRow(0);
        f->cmdSelectFile->click();
        return f->result();
    };
    EXPECT_EQ(windows->pickDocument(nullptr), QStringLiteral("Scan 1 - ") + QString::number(scanHandle));
    windowHandler = {};
}
