// "Profile Into DocuShare" over a real store of the client stand-in: what the window starts
// with (logon, the collection it settles on, reused values, the layout of the custom slots),
// the Upload button's stages and checks, the automatic upload, the type boxes, the paging
// keys, and what the window stores into the job when it closes.

#include "DocuShareFormTest.h"

#include "forms/dms/Docushare30_Form.h"
#include "support/SmallFileSystem.h"
#include "support/StateWait.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace {

// Plays the operator in the profiling window and checks what reaches the store, the message boxes
// and the job. Tests set up the job or the store, then call profile(), which builds a window for
// one document and runs the test's handler on it while ShowForm is still under way. The outcome
// tells how the window ended: uploaded, cancelled or failed. The window is unloaded before
// profile() returns, so what it writes into the job on closing can be checked straight after. A
// test that browses queues the chooser's answer before the click.
class Docushare30Form : public DocuShareFormTest
{
protected:
    // Shows the dialog for the document; handler plays the operator in it. The outcome; the
    // dialog is unloaded afterwards.
    int32_t profile(const QString& path, const std::function<void(Docushare30_Form&)>& handler,
                    DocuShareViewerLink viewer = {})
    {
        // Built anew for each call, so one run passes nothing to the next except through the job,
        // the store and the connection kept by Docushare_Code.
        Docushare30_Form form(nullptr, std::move(viewer));
        windowHandler = [&](QWidget& w) {
            // Any other window gets -1, which the fixture's hook turns into Rejected.
            if (auto* f = qobject_cast<Docushare30_Form*>(&w)) {
                ++shown;
                handler(*f);
                return f->result();
            }
            return -1;
        };
        const int32_t outcome = form.ShowForm(path);
        form.Unload();
        // The lambda refers to this call's parameters, so it must not stay behind once they are
        // gone.
        windowHandler = {};
        return outcome;
    }
    // The collection text that Browse writes for Invoices.
    QString invoicesTarget() const { return QStringLiteral("Invoices -cf ") + QString::number(invoices); }
    // Writes all four settings, so a slot used again in a loop keeps no type, default or mandatory
    // mark from the case before. An empty name leaves the slot unnamed, which hides it. The slot's
    // reuse mark, value and length are not touched.
    void customSlot(int i, const QString& name, const QString& type, const QString& defaults = QString(),
                    bool mandatory = false)
    {
        job().setDocushareCustomName(name, i);
        job().setDocushareCustomType(type, i);
        job().setDocushareCustomDefaults(defaults, i);
        job().setMandatoryDocushareCustomField(mandatory, i);
    }
    // Lets the window's timer run until the window has ended.
    static void runTimersToTheEnd(Docushare30_Form& f)
    {
        // The timer's stopping is the sign that the window has ended. qWaitFor keeps events
        // running meanwhile and gives up after kStateWaitMs, which fails the check.
        EXPECT_TRUE(QTest::qWaitFor([&f] { return !f.Timer1->isActive(); }, kStateWaitMs));
    }
    // Lets the window's timer run until it has come round a second time (the first time
    // found no logon).
    static void runTimersTwice(Docushare30_Form& f)
    {
        // The spy counts from the moment it is made, so it has to exist before the wait starts.
        QSignalSpy ran(f.Timer1, &QTimer::timeout);
        EXPECT_TRUE(QTest::qWaitFor([&ran] { return ran.count() >= 2; }, kStateWaitMs));
    }

    int shown = 0;
};

} // namespace

TEST_F(Docushare30Form, UploadStoresTheDocumentWithItsPropertiesInTheCollection)
{
    // Date, Float and Boolean are tried here; the test after this one goes through the other
    // types.
    customSlot(0, QStringLiteral("InvoiceDate"), QStringLiteral("Date"));
    customSlot(1, QStringLiteral("Amount"), QStringLiteral("Float"));
    customSlot(2, QStringLiteral("Paid"), QStringLiteral("Boolean"));
    const QString path = tiff();

    const int32_t outcome = profile(path, [&](Docushare30_Form& f) {
        EXPECT_TRUE(f.fraNewRecord->isEnabled());
        EXPECT_EQ(f.txtFilePath->text(), path);
        EXPECT_EQ(f.txtTitle->text(), QStringLiteral("scan 7")) << "the document's base name";
        // Queued before the click, because Browse opens the chooser and takes its answer at once;
        // with nothing queued the chooser counts as cancelled.
        clientWindows().choose({QStringLiteral("Invoices")});
        f.CmdBrowseCollection->click();
        EXPECT_EQ(f.txtCollection->text(), invoicesTarget());
        f.txtSummary->setText(QStringLiteral("March invoice"));
        f.txtDescription->setText(QStringLiteral("From the supplier"));
        f.txtKeywords->setText(QStringLiteral("invoice;march"));
        f.txtAuthor->setText(QStringLiteral("J Smith"));
        // Read with the day first: the stored date below is 5 March 2024, not 3 May.
        f.cmbCustomValue[0]->setEditText(QStringLiteral("05/03/2024"));
        f.cmbCustomValue[1]->setEditText(QStringLiteral("120.5"));
        // The digit in the name is the slot and the index is the choice, with 0 for True and 1 for
        // False, so this sets slot 2 to True.
        f.optCustomBoolean2[0]->setChecked(true);
        f.cmdProfile->click();
    });

    EXPECT_EQ(outcome, Docushare30_Form::Uploaded);
    EXPECT_TRUE(boxes.prompts().isEmpty()) << boxes.prompts().join(u'|').toStdString();
    const QList<DocuShare::StoredItem> docs = documentsIn(invoices);
    ASSERT_EQ(docs.size(), 1);
    const DocuShare::StoredItem& d = docs[0];
    EXPECT_EQ(d.title, QStringLiteral("scan 7"));
    EXPECT_EQ(d.summary, QStringLiteral("March invoice"));
    EXPECT_EQ(d.description, QStringLiteral("From the supplier"));
    EXPECT_EQ(d.keywords, QStringLiteral("invoice;march"));
    EXPECT_EQ(d.author, QStringLiteral("J Smith"));
    EXPECT_EQ(d.typeNum, DocuShare::kTypeDocument);
    EXPECT_EQ(d.property(QStringLiteral("InvoiceDate")).toDate(), QDate(2024, 3, 5));
    EXPECT_DOUBLE_EQ(d.property(QStringLiteral("Amount")).toDouble(), 120.5);
    EXPECT_EQ(d.property(QStringLiteral("Paid")).toBool(), true);
    ASSERT_EQ(d.versions.size(), 1);
    EXPECT_EQ(TiffTestFiles::fingerprints(d.versions[0].file), TiffTestFiles::fingerprints(path));
    // The test does not tick the reuse box, so the collection in the job comes from Browse.
    EXPECT_EQ(job().DocushareCollection(), invoicesTarget()) << "Browse keeps the collection for the job";
}

TEST_F(Docushare30Form, EachCustomTypeSendsItsValueAsItsCode)
{
    struct Case
    {
        const char* type;
        const char* value;
        int32_t code;
        QVariant expected;
    };
    // Expected values have the type sent, not just the text typed: -42 arrives as a whole number
    // and 19.99 as a decimal one. A menu entry sends the number before its dot without the leading
    // zero, so 02.Urgent becomes 2.
    const Case cases[] = {
        {"String", "North", DocuShare::kPropString, QStringLiteral("North")},
        {"URL", "http://x.example/a", DocuShare::kPropUrl, QStringLiteral("http://x.example/a")},
        {"Integer", "-42", DocuShare::kPropInteger, -42},
        {"Currency", "19.99", DocuShare::kPropNumber, 19.99},
        {"Menu", "02.Urgent", DocuShare::kPropMenu, QStringLiteral("2")},
        {"Email", "a@b.example", DocuShare::kPropEmail, QStringLiteral("a@b.example")},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        customSlot(0, QStringLiteral("Field"), QLatin1String(c.type));
        // With the collection taken from the job there is no need to browse, and so no chooser
        // answer to queue.
        job().setDocushareCollection(invoicesTarget());
        job().setReuseDocushareCollection(true);
        const QString path = tiff(QStringLiteral("doc%1.tif").arg(++n));
        EXPECT_EQ(profile(path,
                          [&](Docushare30_Form& f) {
                              f.cmbCustomValue[0]->setEditText(QLatin1String(c.value));
                              f.cmdProfile->click();
                          }),
                  Docushare30_Form::Uploaded)
            << boxes.prompts().join(u'|').toStdString();
        // Documents pile up in the collection from case to case, so case n is read at index n - 1:
        // the second case reads index 1. If nothing was uploaded, value() gives an empty item and
        // the size check stops the test.
        const DocuShare::StoredItem d = documentsIn(invoices).value(n - 1);
        ASSERT_EQ(d.properties.size(), 1);
        EXPECT_EQ(d.properties[0].code, c.code);
        EXPECT_EQ(d.properties[0].value, c.expected);
    }
}

TEST_F(Docushare30Form, ChecksOfTheValuesTypedKeepTheDialogOpenWithTheFocusOnTheValue)
{
    struct Case
    {
        const char* name;
        const char* collection; // "" none chosen
        const char* type;
        bool mandatory;
        const char* value;
        const char* message;
        int icon;
    };
    // One case for each check that keeps the window open. A value of nothing but spaces counts as
    // blank, and a date written year first is refused. The missing collection is the one case with
    // the milder icon, and it makes no demand on the focus.
    const Case cases[] = {
        {"no collection", "", "String", false, "x", "Please choose the collection you are saving into",
         MsgBoxStyle::Exclamation},
        {"blank mandatory", "yes", "String", true, "   ", "This mandatory field can't be blank",
         MsgBoxStyle::Critical},
        {"ISO date", "yes", "Date", false, "2024-03-05", "Invalid date format, requires DD/MM/YYYY",
         MsgBoxStyle::Critical},
        {"no @", "yes", "Email", false, "someone.example", "Invalid email address format",
         MsgBoxStyle::Critical},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        customSlot(0, QStringLiteral("Field"), QLatin1String(c.type), QString(), c.mandatory);
        job().setDocushareCollection(*c.collection ? invoicesTarget() : QString());
        job().setReuseDocushareCollection(true);
        // The recorder keeps the boxes of earlier cases, so the new ones are counted from here.
        const int before = int(boxes.requests().size());
        bool openAfterUpload = false;
        const int32_t outcome = profile(tiff(), [&](Docushare30_Form& f) {
            // isVisible() can be true only for a window that has been shown, and the check after
            // the upload relies on it.
            f.show();
            f.cmbCustomValue[0]->setEditText(QLatin1String(c.value));
            f.cmdProfile->click();
            openAfterUpload = f.isVisible();
            if (c.icon == MsgBoxStyle::Critical) {
                // An editable combo box can hand its focus to the line edit inside it, so either
                // of the two will do.
                QWidget* focus = f.focusWidget();
                EXPECT_TRUE(focus == f.cmbCustomValue[0] || focus == f.cmbCustomValue[0]->lineEdit())
                    << "the value is to correct";
            }
            // Ending with Cancel makes the outcome tell the difference: Cancelled shows that the
            // refused upload had not already ended the window.
            f.cmdCancel->click();
        });
        EXPECT_TRUE(openAfterUpload);
        EXPECT_EQ(outcome, Docushare30_Form::Cancelled);
        ASSERT_EQ(int(boxes.requests().size()), before + 1);
        EXPECT_EQ(boxes.requests().last().prompt, QLatin1String(c.message));
        EXPECT_EQ(boxes.requests().last().style, c.icon);
        EXPECT_TRUE(documentsIn(invoices).isEmpty());
    }
}

TEST_F(Docushare30Form, ARefusedUploadEndsTheDialogAsFailedAndStoresNothing)
{
    job().setDocushareCollection(invoicesTarget());
    job().setReuseDocushareCollection(true);
    // The setting is static and would outlast the test, but the fixture clears it in both SetUp
    // and TearDown.
    DocuShareStore::setFailingCall(QStringLiteral("DSUpload"));

    const int32_t outcome = profile(tiff(), [](Docushare30_Form& f) { f.cmdProfile->click(); });

    // Unlike a wrong value, which leaves the window open for correction, a refusal by the server
    // ends it.
    EXPECT_EQ(outcome, Docushare30_Form::Failed);
    ASSERT_EQ(boxes.requests().size(), 1);
    EXPECT_EQ(boxes.requests()[0].prompt,
              QStringLiteral("DSUpload failed with result: 1: The DocuShare server refused DSUpload"));
    EXPECT_EQ(boxes.requests()[0].style, MsgBoxStyle::OKOnly);
    EXPECT_TRUE(documentsIn(invoices).isEmpty());
    // The refusal must leave neither an entry in the collection nor a file in the store's folder.
    EXPECT_TRUE(store.storedFiles().isEmpty());
}

// The store's disk is full: the box gives the store's own words after the result.
TEST_F(Docushare30Form, AnUploadTheFullStoreRefusesSaysTheStoresReason)
{
    job().setDocushareCollection(invoicesTarget());
    job().setReuseDocushareCollection(true);
    // Mounted over the folder that takes the stored versions, so the shortage hits the store's
    // copy and not the operator's document.
    SmallFileSystem disk(store.folder() + QStringLiteral("/versions"), 256);
    // Where such a file system cannot be mounted the test is skipped with the reason, and does not
    // count as failed.
    if (!disk.mounted()) GTEST_SKIP() << disk.failure().toStdString();
    // Written before the disk is filled, so the upload is what meets the lack of space.
    const QString document = tiff();
    ASSERT_TRUE(disk.fill());

    const int32_t outcome = profile(document, [](Docushare30_Form& f) { f.cmdProfile->click(); });

    EXPECT_EQ(outcome, Docushare30_Form::Failed);
    ASSERT_EQ(boxes.requests().size(), 1);
    const QString prompt = boxes.requests()[0].prompt;
    // The middle of the text names a file whose path differs from run to run, so the start and the
    // end are compared separately.
    EXPECT_TRUE(prompt.startsWith(QStringLiteral("DSUpload failed with result: 1: The file "))) << prompt.toStdString();
    EXPECT_TRUE(prompt.endsWith(QStringLiteral(" cannot be stored"))) << prompt.toStdString();
    EXPECT_TRUE(documentsIn(invoices).isEmpty());
}

// A call the client refuses is told with the client's words after the dialog's own message,
// so that a refusal is not read as a wrong collection or a server that is not there; nothing
// is stored.
TEST_F(Docushare30Form, ARefusedCallIsToldWithTheClientsReasonAndStoresNothing)
{
    job().setDocushareCollection(invoicesTarget());
    job().setReuseDocushareCollection(true);
    // Each call fails at a different stage, and the window has its own sentence for each. The
    // trailing space matters, since the client's reason follows it.
    const struct
    {
        const char* failing;
        const char* message; // the dialog's own text, kept first
    } cases[] = {
        {"NewServer", "Unable to connect to the server: "},
        {"setParent", "Invalid DocuShare Collection Name! "},
        {"CreateObject", "Invalid Server Object! "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failing);
        // Without this, a connection left by one case could serve the next, and the call meant to
        // fail might not be made.
        Docushare_Code::ResetConnection();
        const qsizetype before = boxes.requests().size();
        DocuShareStore::setFailingCall(QString::fromLatin1(c.failing));
        profile(tiff(), [](Docushare30_Form& f) {
            // A failed connection can leave the upload button disabled, and then Cancel is the way
            // out. The outcome is not compared, as the two ways end differently.
            if (f.cmdProfile->isEnabled())
                f.cmdProfile->click();
            else
                f.cmdCancel->click();
        });
        DocuShareStore::setFailingCall(QString());
        ASSERT_GT(boxes.requests().size(), before);
        const QString prompt = boxes.requests().last().prompt;
        // The text must be longer than the window's own sentence, which shows that a reason was
        // added after it.
        EXPECT_TRUE(prompt.startsWith(QLatin1String(c.message)) && prompt.size() > int(strlen(c.message)))
            << prompt.toStdString();
        // That wording belongs to a missing client, and must not appear when the client is there
        // but refuses a call.
        EXPECT_FALSE(prompt.contains(QStringLiteral("not installed"))) << prompt.toStdString();
        EXPECT_TRUE(documentsIn(invoices).isEmpty());
        EXPECT_TRUE(store.storedFiles().isEmpty());
    }
}

TEST_F(Docushare30Form, ACollectionTextWithoutAHandleIsAnInvalidCollection)
{
    // The collection's handle is the number after -cf, as in the text invoicesTarget() builds.
    // This text has none, so the upload fails before anything is stored.
    job().setDocushareCollection(QStringLiteral("\\Invoices"));
    job().setReuseDocushareCollection(true);

    EXPECT_EQ(profile(tiff(), [](Docushare30_Form& f) { f.cmdProfile->click(); }), Docushare30_Form::Failed);

    EXPECT_EQ(boxes.prompts(), QStringList{QStringLiteral("Invalid DocuShare Collection Name!")});
    EXPECT_TRUE(documentsIn(invoices).isEmpty());
}

TEST_F(Docushare30Form, TheJobsObjectTypeIsFoundOnTheServerOrNamedInAMessage)
{
    ASSERT_TRUE(store.addType(kAddress, 17, QStringLiteral("Report")));
    job().setDocushareCollection(invoicesTarget());
    job().setReuseDocushareCollection(true);

    // The server was given no type of this name. The upload stops with a message, yet the window
    // stays open.
    job().setDocuShareObjectType(QStringLiteral("Memo"));
    bool openAfterUpload = false;
    EXPECT_EQ(profile(tiff(),
                      [&](Docushare30_Form& f) {
                          f.show();
                          f.cmdProfile->click();
                          openAfterUpload = f.isVisible();
                          f.cmdCancel->click();
                      }),
              Docushare30_Form::Cancelled);
    EXPECT_TRUE(openAfterUpload) << "the operator may correct the job";
    EXPECT_EQ(boxes.prompts(),
              QStringList{QStringLiteral("Unable to find the Memo object type!\r\nPlease check "
                                         "the Docushare EDRMS settings")});

    // Lower case still finds Report, and the document is stored under that type's number, 17.
    job().setDocuShareObjectType(QStringLiteral("report"));
    EXPECT_EQ(profile(tiff(), [](Docushare30_Form& f) { f.cmdProfile->click(); }),
              Docushare30_Form::Uploaded);
    ASSERT_EQ(documentsIn(invoices).size(), 1);
    EXPECT_EQ(documentsIn(invoices)[0].typeNum, 17);
}

TEST_F(Docushare30Form, AFailedLogonLeavesOnlyCancelAndStoresNothingOnClose)
{
    // Overrides the good logon that the fixture put into the job.
    logOnAs(QStringLiteral("jsmith"), QStringLiteral("wrong"));
    job().setDocushareTitle(QStringLiteral("kept"));

    const int32_t outcome = profile(tiff(), [](Docushare30_Form& f) {
        EXPECT_FALSE(f.fraNewRecord->isEnabled());
        EXPECT_FALSE(f.cmdProfile->isEnabled());
        // After a good logon this tick would be written to the job when the window closes; here
        // the job's flag must stay false.
        f.chkReuseTitle->setChecked(true);
        f.cmdCancel->click();
    });

    EXPECT_EQ(outcome, Docushare30_Form::Cancelled);
    // The logon's own box, then the dialog's.
    EXPECT_EQ(boxes.prompts(), (QStringList{QStringLiteral("Set Name and Address Logon failed with result: 1"),
                                            QStringLiteral("Unable to connect to the server")}));
    EXPECT_EQ(boxes.requests().last().style, MsgBoxStyle::OKOnly);
    EXPECT_FALSE(job().ReuseDocushareTitle()) << "nothing typed is stored without a logon";
    EXPECT_FALSE(Docushare_Code::DocuShareLoggedOn());
}

TEST_F(Docushare30Form, WithoutTheClientTheDialogSaysSo)
{
    // Taken away before the window is built. TearDown calls unconfigure() a second time and
    // expects true again, so the call has to work when there is nothing left to remove.
    EXPECT_TRUE(DocuShareStore::unconfigure());

    profile(tiff(), [](Docushare30_Form& f) {
        EXPECT_FALSE(f.cmdProfile->isEnabled());
        f.cmdCancel->click();
    });

    // One box, where a refused logon gives two: without the client there is no logon attempt to
    // report.
    ASSERT_EQ(boxes.requests().size(), 1);
    EXPECT_EQ(boxes.requests()[0].prompt,
              QStringLiteral("Docushare Windows Client Software is not installed"));
    EXPECT_EQ(boxes.requests()[0].style, MsgBoxStyle::Critical);
}

TEST_F(Docushare30Form, LoadSettlesTheCollectionAndTheReusedValues)
{
    // The text is only shown, since the handler cancels, so no collection needs to have this
    // handle.
    const QString browsed = QStringLiteral("Old -cf 99");
    const QString fixed = invoicesTarget();
    struct Case
    {
        const char* name;
        QString defaultCollection;
        bool reuse;
        QString expected;
    };
    // A fixed collection goes before the stored one. Without it the stored text is shown whether
    // or not reuse is on, and the reuse flag shows up only in the tick box.
    const Case cases[] = {
        {"the fixed collection wins", fixed, false, fixed},
        {"reused", QString(), true, browsed},
        {"shown as stored without reuse", QString(), false, browsed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        job().setDocushareCollection(browsed);
        job().setDefaultDocuShareCollection(c.defaultCollection);
        job().setReuseDocushareCollection(c.reuse);
        profile(tiff(), [&](Docushare30_Form& f) {
            EXPECT_EQ(f.txtCollection->text(), c.expected);
            EXPECT_EQ(f.chkReuseCollection->isChecked(), c.reuse);
            f.cmdCancel->click();
        });
        // The fixed collection is not just shown: it also replaces the browsed one in the job.
        if (!c.defaultCollection.isEmpty()) {
            EXPECT_EQ(job().DocushareCollection(), fixed);
        }
    }

    job().setDefaultDocuShareCollection(QString());
    // Three fields, three results: the reused title gives way to the document's base name, the
    // reused keywords are shown, and the summary stays blank because it has a stored value but no
    // reuse mark.
    job().setReuseDocushareTitle(true);
    job().setDocushareTitle(QStringLiteral("Reused title"));
    job().setReuseDocushareKeywords(true);
    job().setDocushareKeywords(QStringLiteral("kw"));
    job().setDocushareSummary(QStringLiteral("not reused"));
    profile(tiff(QStringLiteral("letter.tif")), [](Docushare30_Form& f) {
        EXPECT_EQ(f.txtTitle->text(), QStringLiteral("letter")) << "the base name comes after the load";
        EXPECT_TRUE(f.chkReuseTitle->isChecked());
        EXPECT_EQ(f.txtKeywords->text(), QStringLiteral("kw"));
        EXPECT_TRUE(f.txtSummary->text().isEmpty());
        EXPECT_FALSE(f.chkReuseSummary->isChecked());
        // The title's reuse box is ticked, so this text goes into the job on closing, even though
        // the window is cancelled.
        f.txtTitle->setText(QStringLiteral("Typed title"));
        f.cmdCancel->click();
    });
    EXPECT_EQ(job().DocushareTitle(), QStringLiteral("Typed title")) << "stored again on close";
}

TEST_F(Docushare30Form, TheLayoutFollowsTheHighestNamedSlot)
{
    struct Case
    {
        int highest; // -1 none
        int32_t frame, window, buttons;
    };
    // The steps are uneven, which is why each height is listed. From slot 0 to slot 1 all three
    // grow by 360; from slot 1 to slot 2 the frame grows by 360, the window by 300 (5115 to 5415)
    // and the button position by 340 (3830 to 4170).
    const Case cases[] = {
        {-1, 2840, 4210, 2950}, {0, 3340, 4755, 3470}, {1, 3700, 5115, 3830}, {2, 4060, 5415, 4170}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.highest);
        // Only the highest slot gets a name and those below it stay blank, so the layout must go
        // by the position of the last named slot and not by how many are named.
        for (int i = 0; i < 3; ++i)
            customSlot(i, i == c.highest ? QStringLiteral("Named") : QString(), QStringLiteral("String"));
        profile(tiff(), [&](Docushare30_Form& f) {
            EXPECT_EQ(f.frameHeightTwips(), c.frame);
            EXPECT_EQ(f.windowHeightTwips(), c.window);
            EXPECT_EQ(f.buttonTopTwips(), c.buttons);
            for (int i = 0; i < 3; ++i) {
                // isHidden() tells the control's own state; isVisible() would also be false for as
                // long as the window itself is not shown.
                EXPECT_EQ(f.cmbCustomValue[i]->isHidden(), i != c.highest) << i;
                EXPECT_EQ(f.chkReUseCustomField[i]->isHidden(), i != c.highest) << i;
                EXPECT_TRUE(f.Frame[i]->isHidden()) << "String slots and unnamed slots show no True/False";
            }
            f.cmdCancel->click();
        });
    }
}

TEST_F(Docushare30Form, ANamedSlotShowsItsChoicesReusedValueAndMandatoryMark)
{
    // Semicolons part the choices, so this text gives the three entries counted below.
    customSlot(0, QStringLiteral("Region"), QStringLiteral("String"), QStringLiteral("North;South;East"),
               true);
    customSlot(1, QStringLiteral("Ref"), QStringLiteral("String"), QStringLiteral("only"));
    // Slot 1 has both a default and a reused value; the reused R-7 must win over the default.
    job().setReuseDocushareCustomField(true, 1);
    job().setDocushareCustomValue(QStringLiteral("R-7"), 1);
    job().setDocushareCustomLength(QStringLiteral("12"), 1);

    profile(tiff(), [](Docushare30_Form& f) {
        EXPECT_EQ(f.lblCustomName[0]->text(), QStringLiteral("Region"));
        EXPECT_EQ(f.cmbCustomValue[0]->count(), 3);
        EXPECT_EQ(f.cmbCustomValue[0]->currentText(), QStringLiteral("North")) << "the first choice";
        EXPECT_TRUE(f.chkMandatoryCustomField[0]->isChecked());
        // A mandatory slot is marked twice, by its tick box and by a red name.
        EXPECT_TRUE(f.lblCustomName[0]->styleSheet().contains(QLatin1String("red")));
        EXPECT_TRUE(f.FraCover[0]->isHidden()) << "three choices are offered";
        EXPECT_EQ(f.cmbCustomValue[1]->currentText(), QStringLiteral("R-7"));
        EXPECT_TRUE(f.chkReUseCustomField[1]->isChecked());
        EXPECT_EQ(f.txtCustomLength[1]->text(), QStringLiteral("12"));
        EXPECT_FALSE(f.FraCover[1]->isHidden()) << "one choice is covered";
        f.cmdCancel->click();
    });
}

TEST_F(Docushare30Form, CloseStoresTheReuseBoxesAndTheSlotsIntoTheJob)
{
    // Slots 0 and 2 are named and slot 1 between them is not, so each slot has to be stored under
    // its own number.
    customSlot(0, QStringLiteral("Region"), QStringLiteral("String"), QStringLiteral("North;South"));
    customSlot(2, QStringLiteral("Paid"), QStringLiteral("Boolean"));

    profile(tiff(), [](Docushare30_Form& f) {
        f.chkReuseCollection->setChecked(true);
        f.txtCollection->setText(QStringLiteral("Typed -cf 5"));
        f.chkReuseAuthor->setChecked(true);
        f.txtAuthor->setText(QStringLiteral("A Author"));
        // The description's reuse box stays unticked, so this text must not reach the job.
        f.txtDescription->setText(QStringLiteral("not kept"));
        f.chkReUseCustomField[0]->setChecked(true);
        // Index 1 is the second choice, South.
        f.cmbCustomValue[0]->setCurrentIndex(1);
        f.chkMandatoryCustomField[0]->setChecked(true);
        // The spaces around the number are dropped when it is stored, leaving 40.
        f.txtCustomLength[0]->setText(QStringLiteral(" 40 "));
        f.chkReUseCustomField[2]->setChecked(true);
        f.optCustomBoolean2[0]->setChecked(true);
        // Values are stored whenever a logged-on window closes, so Cancel is enough here and no
        // document needs uploading.
        f.cmdCancel->click();
    });

    EXPECT_TRUE(job().ReuseDocushareCollection());
    EXPECT_EQ(job().DocushareCollection(), QStringLiteral("Typed -cf 5"));
    EXPECT_TRUE(job().ReuseDocushareAuthor());
    EXPECT_EQ(job().DocushareAuthor(), QStringLiteral("A Author"));
    EXPECT_FALSE(job().ReuseDocushareDescription());
    EXPECT_TRUE(job().DocushareDescription().isEmpty());
    EXPECT_TRUE(job().ReuseDocushareCustomField(0));
    EXPECT_EQ(job().DocushareCustomValue(0), QStringLiteral("South"));
    EXPECT_TRUE(job().MandatoryDocushareCustomField(0));
    EXPECT_EQ(job().DocushareCustomLength(0), QStringLiteral("40"));
    EXPECT_EQ(job().DocushareCustomName(2), QStringLiteral("Paid"));
    // A Boolean slot has no text of its own; its chosen option is kept in the job as the word
    // True.
    EXPECT_EQ(job().DocushareCustomValue(2), QStringLiteral("True"));
}

TEST_F(Docushare30Form, TheTitleBarButtonEndsTheDialogAsFailed)
{
    job().setDocushareCollection(invoicesTarget());
    job().setReuseDocushareCollection(true);

    const int32_t outcome = profile(tiff(), [](Docushare30_Form& f) {
        f.show();
        // Closing the window this way gives Failed, not the Cancelled of the Cancel button, so a
        // caller can tell the two apart.
        f.close();
    });

    EXPECT_EQ(outcome, Docushare30_Form::Failed);
    EXPECT_TRUE(documentsIn(invoices).isEmpty());
}

TEST_F(Docushare30Form, AutoSaveUploadsOnceLoggedOnAndWaitsWhileTheLogonFailed)
{
    job().setDocuShareAutoSave(true);
    job().setDocushareCollection(invoicesTarget());
    job().setReuseDocushareCollection(true);

    // The handler clicks nothing: the window's own timer starts the upload, and the test just
    // waits for it to end.
    EXPECT_EQ(profile(tiff(), [](Docushare30_Form& f) { runTimersToTheEnd(f); }), Docushare30_Form::Uploaded);
    EXPECT_EQ(documentsIn(invoices).size(), 1);

    // The good logon of the first part would otherwise still stand, and the wrong password would
    // not be tried.
    Docushare_Code::ResetConnection();
    logOnAs(QStringLiteral("jsmith"), QStringLiteral("wrong"));
    EXPECT_EQ(profile(tiff(),
                      [](Docushare30_Form& f) {
                          // One round would show only that the timer fired; a second shows that it
                          // carries on after finding no logon.
                          runTimersTwice(f);
                          EXPECT_TRUE(f.Timer1->isActive()) << "still waiting for a logon";
                          f.cmdCancel->click();
                          // Cancel has to stop the timer, or an upload could still start after the
                          // operator gave up.
                          EXPECT_FALSE(f.Timer1->isActive());
                      }),
              Docushare30_Form::Cancelled);
    // Still the one document from the first part, so the waiting window uploaded nothing.
    EXPECT_EQ(documentsIn(invoices).size(), 1);
}

TEST_F(Docushare30Form, TheTypeBoxSetsTheSlotForTheTypeChosen)
{
    customSlot(0, QStringLiteral("A"), QStringLiteral("String"));
    customSlot(1, QStringLiteral("B"), QStringLiteral("String"));
    customSlot(2, QStringLiteral("C"), QStringLiteral("String"));
    profile(tiff(), [](Docushare30_Form& f) {
        const auto choose = [&](int slot, const QString& type) {
            // The click handler is told just the slot number, so the type must already be in the
            // box when it runs.
            f.cmbCustomType[slot]->setCurrentText(type);
            f.cmbCustomType_Click(slot);
        };
        choose(0, QStringLiteral("Boolean"));
        EXPECT_FALSE(f.Frame[0]->isHidden());
        EXPECT_TRUE(f.cmbCustomValue[0]->isHidden());
        // A Boolean has no length to set, so the box shows 0 and is locked.
        EXPECT_EQ(f.txtCustomLength[0]->text(), QStringLiteral("0"));
        EXPECT_FALSE(f.txtCustomLength[0]->isEnabled());
        EXPECT_TRUE(f.optCustomBoolean0[1]->isChecked()) << "False";

        struct Case
        {
            int slot;
            const char* type;
            const char* length;
        };
        // For String and Float the preset length depends on the slot as well as the type: String
        // gets 50 in slot 0 but 30 in slot 1, and Float gets 20 in slot 1 but 10 in slot 2. The
        // first case follows Boolean in the same slot, so it also proves that the value box comes
        // back and the length is unlocked.
        for (const Case& c : {Case{0, "String", "50"}, Case{1, "String", "30"}, Case{2, "Float", "10"},
                              Case{1, "Float", "20"}, Case{2, "Date", "10"}, Case{0, "Email", "80"},
                              Case{1, "URL", "80"}, Case{2, "Integer", "10"}}) {
            // Gives the change of type something to clear; an already empty box would prove
            // nothing.
            f.cmbCustomValue[c.slot]->setEditText(QStringLiteral("old"));
            choose(c.slot, QLatin1String(c.type));
            EXPECT_EQ(f.txtCustomLength[c.slot]->text(), QLatin1String(c.length)) << c.slot << c.type;
            EXPECT_TRUE(f.txtCustomLength[c.slot]->isEnabled());
            EXPECT_TRUE(f.Frame[c.slot]->isHidden());
            EXPECT_FALSE(f.cmbCustomValue[c.slot]->isHidden());
            EXPECT_TRUE(f.cmbCustomValue[c.slot]->currentText().isEmpty());
        }
        // No preset above is 7, so any length set by Currency would show.
        f.txtCustomLength[1]->setText(QStringLiteral("7"));
        choose(1, QStringLiteral("Currency"));
        EXPECT_EQ(f.txtCustomLength[1]->text(), QStringLiteral("7")) << "Currency changes nothing";
        f.cmdCancel->click();
    });
}

TEST_F(Docushare30Form, PagingKeysMoveTheMainWindowsDocument)
{
    struct Jump
    {
        int32_t page;
        bool offset;
        bool operator==(const Jump&) const = default;
    };
    QString count = QStringLiteral("Page 3 of 5");
    int32_t viewed = 3;
    QList<Jump> jumps;
    // The link's callbacks read the locals above by reference, so each case sets the page text and
    // the viewed page simply by assigning them. The jumps are recorded and move nothing.
    DocuShareViewerLink viewer{[&] { return count; }, [&] { return viewed; },
                               [&](int32_t page, bool offset) {
                                   jumps << Jump{page, offset};
                               }};
    struct Case
    {
        int key;
        int32_t viewed;
        QString count;
        QList<Jump> expected;
        bool consumed;
    };
    // Key 33 goes back a page, 34 forward, 35 to the last page and 36 to the first; jumps back
    // carry true and jumps forward false. At either end the key is still used up but makes no
    // jump. The last page comes from the text, so Page 2 of 5 leads to 5. With an empty text, or
    // with key 13, the key is left alone.
    const Case cases[] = {
        {33, 3, QStringLiteral("Page 3 of 5"), {{2, true}}, true},
        {33, 1, QStringLiteral("Page 1 of 5"), {}, true},
        {34, 3, QStringLiteral("Page 3 of 5"), {{4, false}}, true},
        {34, 5, QStringLiteral("Page 5 of 5"), {}, true},
        {35, 2, QStringLiteral("Page 2 of 5"), {{5, false}}, true},
        {36, 4, QStringLiteral("Page 4 of 5"), {{1, true}}, true},
        {36, 4, QStringLiteral(""), {}, false},
        {13, 4, QStringLiteral("Page 4 of 5"), {}, false},
    };
    profile(
        tiff(),
        [&](Docushare30_Form& f) {
            for (const Case& c : cases) {
                jumps.clear();
                count = c.count;
                viewed = c.viewed;
                // A copy, because MoveViewer takes the key by reference and sets it to 0 once it
                // has used it.
                int key = c.key;
                f.MoveViewer(key);
                EXPECT_TRUE(jumps == c.expected) << c.key << " at " << c.viewed;
                EXPECT_EQ(key == 0, c.consumed) << c.key;
            }
            // The key reaches it from the dialog and from a type box.
            jumps.clear();
            count = QStringLiteral("Page 2 of 5");
            viewed = 2;
            QTest::keyClick(&f, Qt::Key_End);
            QTest::keyClick(f.cmbCustomType[0], Qt::Key_PageDown);
            // The recorded jump to 5 does not change the viewed page, so Page Down still counts
            // from page 2 and asks for 3.
            EXPECT_TRUE((jumps == QList<Jump>{{5, false}, {3, false}}));
            f.cmdCancel->click();
        },
        viewer);
}

TEST_F(Docushare30Form, TextBoxesRefuseQuotesAndValueBoxesSemicolons)
{
    customSlot(0, QStringLiteral("A"), QStringLiteral("String"));
    profile(tiff(), [](Docushare30_Form& f) {
        // The box starts with the document's base name, which would otherwise stand in front of
        // the typed text.
        f.txtTitle->clear();
        // Sent as key presses because the refusal works on typing. The title drops the quote but
        // keeps the semicolon.
        QTest::keyClicks(f.txtTitle, QStringLiteral("a\"b;"));
        EXPECT_EQ(f.txtTitle->text(), QStringLiteral("ab;"));
        f.cmbCustomValue[0]->setEditText(QString());
        // Keys go to the line edit inside the combo box, where the operator's typing lands. Both
        // the quote and the semicolon are dropped here, leaving xy.
        QTest::keyClicks(f.cmbCustomValue[0]->lineEdit(), QStringLiteral("x\";y"));
        EXPECT_EQ(f.cmbCustomValue[0]->currentText(), QStringLiteral("xy"));
        f.cmdCancel->click();
    });
}
