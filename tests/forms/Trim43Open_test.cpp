// The open dialog of the import window for TRIM 4.3 (Open_TRIM43_Form): its search lists only
// records with an electronic document, Import fetches the chosen record's document into a
// private folder under the cache and remembers the record in the job, and the refusals
// (no row, a checked-out record, a failed fetch, no connection) leave nothing to import.

#include "connectors/common/ImportedDocument.h"
#include "forms/Trim43FormTest.h"
#include "forms/dms/Open_TRIM43_Form.h"
#include "settings/JobSettings_Class.h"

#include <QFileInfo>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// The tests run the dialog through open() and act on it inside the handler, so what the list or
// the buttons show must be copied out there. What the import left behind (the startup globals, the
// job, the cache folder) is checked after open() returns.
class Trim43Open : public Trim43FormTest
{
protected:
    void TearDown() override
    {
        // The fetched copy is released while the base fixture still stands, also when a test ended
        // at a failed ASSERT before its own release. Otherwise its private folder could outlive
        // the test.
        ImportedDocument::Release();
        Trim43FormTest::TearDown();
    }
    // Opens the dialog; the handler acts as the operator.
    void open(const std::function<void(Open_TRIM43_Form&)>& act)
    {
        // The handler must be registered before OpenFromTRIM shows the dialog. It refers to act, a
        // parameter of this call, so it must not run once open() has returned; the next open()
        // registers its own.
        answers->on<Open_TRIM43_Form>([&](Open_TRIM43_Form& form) { act(form); });
        Open_TRIM43_Form::OpenFromTRIM(nullptr);
    }
    static QStringList listed(const Open_TRIM43_Form& form)
    {
        QStringList names;
        // Column 1 holds the title, the same column clickRow searches, and the titles come back in
        // the order of the list.
        for (int i = 0; i < form.TrimRecord_ListView->topLevelItemCount(); ++i)
            names << form.TrimRecord_ListView->topLevelItem(i)->text(1);
        return names;
    }
    static void clickRow(Open_TRIM43_Form& form, const QString& title)
    {
        const QList<QTreeWidgetItem*> found = form.TrimRecord_ListView->findItems(title, Qt::MatchExactly, 1);
        // The title must match exactly one row. A failed ASSERT returns from clickRow only, so the
        // calling handler carries on with no row chosen and its later checks fail as well.
        ASSERT_EQ(found.size(), 1) << title.toStdString();
        form.TrimRecord_ListView->setCurrentItem(found[0]);
        // In Qt, setting the current item from code does not emit itemClicked, so the signal is
        // sent by hand to let the dialog react as it would to a mouse click.
        Q_EMIT form.TrimRecord_ListView->itemClicked(found[0], 0);
    }
};

} // namespace

TEST_F(Trim43Open, TheChosenRecordsDocumentIsFetchedIntoAPrivateFolderAndRemembered)
{
    // The three records separate the two filters: "Board paper" matches the search but has no
    // document, "Invoice scanned" has a document but does not match, and only "Board scanned"
    // passes both.
    addRecord(QStringLiteral("Board paper"));
    const int32_t scanned = addRecord(QStringLiteral("Board scanned"), document);
    addRecord(QStringLiteral("Invoice scanned"), document);
    QStringList names;
    open([&](Open_TRIM43_Form& form) {
        EXPECT_TRUE(form.windowTitle().endsWith(QStringLiteral(" - Import File From TRIM Captura 4.3")));
        answers->search(QStringLiteral("board"));
        form.Search_Button->click();
        names = listed(form);
        clickRow(form, QStringLiteral("Board scanned"));
        EXPECT_TRUE(form.Import_Button->isEnabled());
        form.Import_Button->click();
    });

    EXPECT_EQ(names, QStringList{QStringLiteral("Board scanned")});
    const QString copy = Startup().ImportedDMSDocument;
    EXPECT_TRUE(QFileInfo(copy).absolutePath().startsWith(cacheFolder() + QStringLiteral("/DMImport-")))
        << copy.toStdString();
    EXPECT_EQ(TiffTestFiles::fingerprints(copy), TiffTestFiles::fingerprints(document));
    const Trim43::StoredRecord record = stored(scanned);
    // The job remembers uri, number and name joined by "|||". Number and name go in through one
    // arg call, so a percent sign in the number could not be taken for the place of the name.
    EXPECT_EQ(job().TRIM43OpenFromEDRMSuri(),
              QStringLiteral("%1|||%2|||%3").arg(scanned).arg(record.number, record.name));
    EXPECT_TRUE(boxes.prompts().isEmpty()) << boxes.prompts().join(u'|').toStdString();
    // The import window releases the copy once it took it.
    ImportedDocument::Release();
    EXPECT_FALSE(QFileInfo::exists(copy));
    EXPECT_TRUE(fetchFolders().isEmpty()) << fetchFolders().join(u' ').toStdString();
}

TEST_F(Trim43Open, RefusalsLeaveNothingToImport)
{
    addRecord(QStringLiteral("Board out"), document, true);
    addRecord(QStringLiteral("Board scanned"), document);
    struct Case
    {
        const char* name;
        const char* row;     // nullptr: no row selected
        const char* failing; // the server call that fails
        QString prompt;
        int icon;
    };
    const Case cases[] = {
        {"NoRow", nullptr, "", QStringLiteral("Please select a record first!"), MsgBoxStyle::Exclamation},
        {"CheckedOut", "Board out", "", QStringLiteral("This is currently checked out!"),
         MsgBoxStyle::Critical},
        {"FetchRefused", "Board scanned", "GETDOCUMENT",
         QStringLiteral("The TRIM API server refused the call GETDOCUMENT"), MsgBoxStyle::Exclamation},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Trim43::Trim43Store::setFailingCall(QString::fromLatin1(c.failing));
        // The recorder keeps the boxes of the earlier cases too, so the count before the dialog
        // opens is what shows that this case added exactly one.
        const qsizetype shown = boxes.requests().size();
        bool stillOpen = false;
        open([&](Open_TRIM43_Form& form) {
            answers->search(QStringLiteral("board"));
            form.Search_Button->click();
            if (c.row) clickRow(form, QString::fromLatin1(c.row));
            form.Import_Button->click();
            stillOpen = form.result() == 0;
            form.Cancel_Button->click();
        });
        EXPECT_TRUE(stillOpen);
        // This has to be an ASSERT, since last() below needs at least one recorded box.
        ASSERT_EQ(boxes.requests().size(), shown + 1);
        EXPECT_EQ(boxes.requests().last().prompt, c.prompt);
        EXPECT_EQ(boxes.requests().last().style & 0x70, c.icon);
        EXPECT_TRUE(Startup().ImportedDMSDocument.isEmpty());
        EXPECT_TRUE(job().TRIM43OpenFromEDRMSuri().isEmpty());
        EXPECT_TRUE(fetchFolders().isEmpty()) << fetchFolders().join(u' ').toStdString();
        // Ends the refusal before the next case opens its dialog. When the ASSERT above leaves the
        // test early, the fixture's TearDown does the same.
        Trim43::Trim43Store::setFailingCall(QString());
    }
}

TEST_F(Trim43Open, AFailedSearchOrConnectionDisablesImport)
{
    addRecord(QStringLiteral("Board scanned"), document);
    // Starts as true so that the check below fails if the handler never runs, instead of passing
    // on an untouched flag. The two flags further down work the same way.
    bool importAfterFailedSearch = true;
    open([&](Open_TRIM43_Form& form) {
        // Set inside the handler, when the dialog has already connected, so the refusal hits the
        // search and not the opening.
        Trim43::Trim43Store::setFailingCall(QStringLiteral("start"));
        answers->search(QStringLiteral("board"));
        form.Search_Button->click();
        importAfterFailedSearch = form.Import_Button->isEnabled();
        form.Cancel_Button->click();
    });
    EXPECT_FALSE(importAfterFailedSearch);
    Trim43::Trim43Store::setFailingCall(QString());

    // The second half fails earlier, at the log-on. The dialog is still shown, as the handler has
    // to run to turn both flags false, but it offers neither search nor import.
    job().setTRIMPassword(QStringLiteral("not it"));
    bool searchEnabled = true;
    bool importEnabled = true;
    open([&](Open_TRIM43_Form& form) {
        searchEnabled = form.Search_Button->isEnabled();
        importEnabled = form.Import_Button->isEnabled();
        form.Cancel_Button->click();
    });
    EXPECT_FALSE(searchEnabled);
    EXPECT_FALSE(importEnabled);
    // The refused search is named, not taken for a search that found nothing.
    ASSERT_EQ(complaints().size(), 2) << complaints().join(u'|').toStdString();
    EXPECT_EQ(complaints()[0], QStringLiteral("The TRIM API server refused the call start"));
    EXPECT_TRUE(complaints()[1].contains(QStringLiteral("the login or the password is wrong")));
    EXPECT_FALSE(complaints()[0].contains(QStringLiteral("not it")));
    EXPECT_TRUE(Startup().ImportedDMSDocument.isEmpty());
}

// The server refuses to look up some of the records found, or to fill the results: the list
// holds the records it did look up and the warning names the others with the server's words,
// so a short list is not taken for all the search found.
TEST_F(Trim43Open, RecordsTheServerWouldNotLookUpAreNamedNotLeftOut)
{
    const int32_t one = addRecord(QStringLiteral("Board one"), document);
    const int32_t two = addRecord(QStringLiteral("Board two"), document);
    struct Case
    {
        const char* name;
        const char* failing;
        int succeedFirst;
        QStringList listed;
        QString said; // "": no box
    };
    // succeedFirst is the number of calls let through before the refusal. With 1, the look-up of
    // "Board one" succeeds and the warning names only the uri of "Board two"; with 0, the list
    // stays empty and both uris are named in the order they were added. A refused Fill names no
    // uri.
    const Case cases[] = {
        {"Control", "", 0, {QStringLiteral("Board one"), QStringLiteral("Board two")}, QString()},
        {"SecondLookupRefused",
         "Lookup",
         1,
         {QStringLiteral("Board one")},
         QStringLiteral("Records found by the search are not listed (uri %1): The TRIM API server refused "
                        "the call Lookup")
             .arg(two)},
        {"EveryLookupRefused",
         "Lookup",
         0,
         {},
         QStringLiteral("Records found by the search are not listed (uri %1, %2): The TRIM API server "
                        "refused the call Lookup")
             .arg(one)
             .arg(two)},
        {"FillRefused", "Fill", 0, {}, QStringLiteral("The TRIM API server refused the call Fill")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const qsizetype before = complaints().size();
        QStringList names;
        open([&](Open_TRIM43_Form& form) {
            answers->search(QStringLiteral("board"));
            // The refusal covers the search click alone: it is set once the dialog is up and
            // lifted before the list is read and the dialog cancelled.
            Trim43::Trim43Store::setFailingCall(QString::fromLatin1(c.failing), c.succeedFirst);
            form.Search_Button->click();
            Trim43::Trim43Store::setFailingCall(QString());
            names = listed(form);
            form.Cancel_Button->click();
        });
        EXPECT_EQ(names, c.listed);
        EXPECT_EQ(complaints().mid(before), c.said.isEmpty() ? QStringList() : QStringList{c.said});
    }
}
