// EDIT mode as the operator walks it: "-EDIT" with a document of the DM library (its local
// file from the DM client stand-in's store), on a library whose relay holds the user, the
// document's profile and its security. The document opens as the working document; F12
// turns a page and Save (or Save As) writes it back into the library, as a check-in of the
// same version or as a new version, and the window closes. A save the library refuses
// leaves the window open with the message; a user without edit rights, or a document the
// library holds locked, gets the document read-only.

#include "capture/Image_Code_SecureTiff.h"
#include "forms/DmClientWindows.h"
#include "mainwindow/DocsModeTest.h"
#include "platform/annotate/AnnotationLayer.h"
#include "platform/annotate/AnnotationView.h"
#include "support/RoadTest.h"
#include "support/TiffTestFiles.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {
namespace Dm = HummingbirdDm;

// ACCESSRIGHTS bits of the library's security entries.
constexpr int kViewDocument = 4, kRetrieveDocument = 8, kEditDocument = 16;

class RoadDocsEdit : public RoadTest
{
protected:
    void SetUp() override
    {
        RoadTest::SetUp();
        DocsLibraryFixture::forgetWorkstation();
    }
    void TearDown() override
    {
        DocsLibraryFixture::forgetWorkstation();
        RoadTest::TearDown();
    }
    // A document of four pages (300 .. 360 wide) in the library, with ALICE (a scan user)
    // holding the rights given on it; the library's settings as given. Its local file is
    // what "-EDIT" names.
    void prepare(int rights, int status, const QList<std::pair<QString, QString>>& config = {})
    {
        bool skip = false;
        const QString why = library.prepare(RelayLibrary{}, QStringLiteral("ALICE"), &skip);
        ASSERT_TRUE(why.isEmpty()) << why.toStdString();
        const int alice = library.seed.addUser(QStringLiteral("ALICE"), QStringLiteral("Alice Archer"),
                                               {QStringLiteral("VELMORA_SCAN")});
        ASSERT_NE(alice, 0) << library.seed.failure().toStdString();
        for (const auto& [setting, value] : config)
            ASSERT_TRUE(library.seed.addConfig(setting, value)) << library.seed.failure().toStdString();
        const QString pages = tiffOfWidths(QStringLiteral("report.tif"), {300, 320, 340, 360});
        QString error;
        Dm::NewDocument document;
        document.library = DocsLibraryFixture::kLibrary;
        document.attributes = {{QStringLiteral("DOCNAME"), QStringLiteral("Quarterly report")},
                               {QStringLiteral("AUTHOR_ID"), QStringLiteral("BOB")},
                               {QStringLiteral("TYPIST_ID"), QStringLiteral("BOB")}};
        document.file = pages;
        ASSERT_TRUE(library.store->addDocument(document, &number, &localPath, &error)) << error.toStdString();
        const int profile = library.seed.addProfile(number, status);
        ASSERT_NE(profile, 0) << library.seed.failure().toStdString();
        ASSERT_TRUE(library.seed.addSecurity(profile, alice, rights)) << library.seed.failure().toStdString();
        DocsLibraryFixture::seedingDone();
    }
    Main_Form* startEdit() { return start(QStringLiteral("-EDIT \"") + localPath + u'"'); }
    Dm::StoredDocument stored() const
    {
        Dm::StoredDocument d;
        EXPECT_TRUE(library.store->document(number, &d)) << library.store->lastError().toStdString();
        return d;
    }

    DocsLibraryFixture library;
    int32_t number = 0;
    QString localPath;
};

constexpr int kAllRights = kViewDocument | kRetrieveDocument | kEditDocument;

struct SaveCase
{
    const char* name;
    bool newVersionSetting; // SI_CONFIG Edit_SaveNewVersion
    bool secure;            // SI_CONFIG UseSecureTIFFormat
    bool saveAs;
    bool expectNewVersion;
};

class RoadDocsEditSave : public RoadDocsEdit, public testing::WithParamInterface<SaveCase>
{
};

TEST_P(RoadDocsEditSave, TheTurnedPageGoesBackIntoTheLibraryAndTheWindowCloses)
{
    const SaveCase& c = GetParam();
    const auto flag = [](bool on) { return on ? QStringLiteral("TRUE") : QStringLiteral("FALSE"); };
    ASSERT_NO_FATAL_FAILURE(prepare(kAllRights, 1,
                                    {{QStringLiteral("Edit_SaveNewVersion"), flag(c.newVersionSetting)},
                                     {QStringLiteral("UseSecureTIFFormat"), flag(c.secure)}}));
    Main_Form* main = startEdit();
    ASSERT_NE(main, nullptr) << boxes.prompts().join(u'|').toStdString();
    ASSERT_TRUE(main->isDocumentLoaded()) << boxes.prompts().join(u'|').toStdString();
    EXPECT_TRUE(Startup().IsEditMode);
    EXPECT_EQ(main->mcDocName, QString::number(number) + QStringLiteral(".1"));
    EXPECT_FALSE(main->doc.mbReadOnly);
    ASSERT_EQ(TiffTestFiles::pageWidths(workingFile()), (QList<int>{300, 320, 340, 360}));

    // F12 turns page 1 (300 x 400 becomes 400 wide); Save writes it into the library.
    QTest::keyClick(main, Qt::Key_F12);
    ASSERT_TRUE(use(c.saveAs ? main->menus->mnuSaveImageAs : main->menus->mnuSaveImage));

    EXPECT_TRUE(complaints().isEmpty()) << complaints().join(u'|').toStdString();
    EXPECT_FALSE(main->isVisible()) << "a stored document ends the edit";
    EXPECT_FALSE(Docs().TarvixConnected) << "the edit's end closes the relay connection";
    const Dm::StoredDocument d = stored();
    ASSERT_EQ(d.versions.size(), c.expectNewVersion ? 2 : 1);
    const Dm::StoredVersion& written = d.versions.last();
    EXPECT_TRUE(written.registered);
    if (c.expectNewVersion) {
        EXPECT_EQ(written.version, 2);
        EXPECT_EQ(written.author, QStringLiteral("ALICE"));
        EXPECT_EQ(written.typist, QStringLiteral("ALICE"));
        EXPECT_EQ(TiffTestFiles::pageWidths(d.versions.first().file), (QList<int>{300, 320, 340, 360}))
            << "the first version stays as it was";
    } else {
        EXPECT_EQ(written.checkIns, 1);
    }
    if (c.secure) {
        EXPECT_TRUE(Image_Code::IsSecureTiff(written.file)) << "the library holds the secure form";
        const QString plain = picked.file(QStringLiteral("plain.tif"));
        QFile::copy(written.file, plain);
        ASSERT_TRUE(Image_Code::LoadSecureTiff(plain));
        EXPECT_EQ(TiffTestFiles::pageWidths(plain), (QList<int>{400, 320, 340, 360}));
    } else {
        EXPECT_EQ(TiffTestFiles::pageWidths(written.file), (QList<int>{400, 320, 340, 360}));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Saves, RoadDocsEditSave,
    testing::Values(SaveCase{"SaveChecksInTheSameVersion", false, false, false, false},
                    SaveCase{"SaveMakesANewVersionWhenTheLibrarySaysSo", true, false, false, true},
                    SaveCase{"SaveAsAlwaysMakesANewVersion", false, false, true, true},
                    SaveCase{"TheSecureFormGoesIntoTheLibrary", true, true, false, true}),
    [](const testing::TestParamInfo<SaveCase>& info) { return std::string(info.param.name); });

TEST_F(RoadDocsEdit, ASaveTheLibraryRefusesKeepsTheWindowOpenWithTheMessage)
{
    ASSERT_NO_FATAL_FAILURE(prepare(kAllRights, 1));
    Main_Form* main = startEdit();
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(main->isDocumentLoaded());
    QTest::keyClick(main, Qt::Key_F12);

    struct Refusal
    {
        const char* call;
        bool saveAs;
        const char* message;
    };
    for (const Refusal& r : {Refusal{"CheckIn", false, "Unable to save document."},
                             Refusal{"NewVersion", true, "Unable to save version."}}) {
        SCOPED_TRACE(r.call);
        const qsizetype before = complaints().size();
        Dm::HummingbirdDmStore::setFailingCall(QString::fromLatin1(r.call));
        ASSERT_TRUE(use(r.saveAs ? main->menus->mnuSaveImageAs : main->menus->mnuSaveImage));
        EXPECT_EQ(complaints().mid(before), QStringList{QString::fromLatin1(r.message)});
        EXPECT_TRUE(main->isVisible());
        EXPECT_FALSE(Globals_Code::ProcessEnded());
        EXPECT_TRUE(main->menus->mnuSaveImage->isEnabled()) << "the operator can try again";
        const Dm::StoredDocument d = stored();
        ASSERT_EQ(d.versions.size(), 1);
        EXPECT_EQ(d.versions.first().checkIns, 0);
    }
    // The library takes it again: the save goes through.
    Dm::HummingbirdDmStore::setFailingCall(QString());
    const qsizetype before = complaints().size();
    ASSERT_TRUE(use(main->menus->mnuSaveImage));
    EXPECT_EQ(complaints().size(), before) << complaints().join(u'|').toStdString();
    EXPECT_FALSE(main->isVisible());
    EXPECT_EQ(TiffTestFiles::pageWidths(stored().versions.first().file), (QList<int>{400, 320, 340, 360}));
}

TEST_F(RoadDocsEdit, TheWindowKnowsTheLibraryUserAndShowsTheClientsProfile)
{
    ASSERT_NO_FATAL_FAILURE(prepare(kAllRights, 1));
    Main_Form* main = startEdit();
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(main->isDocumentLoaded());

    // A scan user may use the thumbnail menu on the edited document.
    EXPECT_TRUE(main->mbThumbMenuAllowed);
    // Annotation layers are named after the library user.
    const int32_t layer = main->GetNewLayer();
    ASSERT_NE(main->notNotate->model().layer(layer), nullptr);
    EXPECT_TRUE(main->notNotate->model().layer(layer)->name().endsWith(QStringLiteral("| Alice Archer")))
        << main->notNotate->model().layer(layer)->name().toStdString();

    // Properties shows the DM client's profile of the document, read-only.
    QString shownName;
    bool readOnly = false;
    onWindow<DmProfile_Form>([&](DmProfile_Form& form) {
        if (auto* edit = form.findChild<QLineEdit*>(QStringLiteral("txt_DOCNAME"))) {
            shownName = edit->text();
            readOnly = edit->isReadOnly();
        }
        form.Cancel_Button->click();
    });
    main->menus->mnuProperties->trigger();
    EXPECT_EQ(shownName, QStringLiteral("Quarterly report"));
    EXPECT_TRUE(readOnly);
}

struct DocsEditCloseCase
{
    const char* name;
    int answer; // to "Do you want to save the changes you made?"
    bool stored;
};

class RoadDocsEditClose : public RoadDocsEdit, public testing::WithParamInterface<DocsEditCloseCase>
{
};

TEST_P(RoadDocsEditClose, ClosingTheWindowAsksAboutTheChanges)
{
    const DocsEditCloseCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(prepare(kAllRights, 1));
    Main_Form* main = startEdit();
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(main->isDocumentLoaded());
    QTest::keyClick(main, Qt::Key_F12);

    boxes.queueAnswer(c.answer);
    main->close();

    EXPECT_TRUE(boxes.prompts().contains(QStringLiteral("Do you want to save the changes you made?")))
        << boxes.prompts().join(u'|').toStdString();
    EXPECT_TRUE(complaints().isEmpty()) << complaints().join(u'|').toStdString();
    EXPECT_FALSE(main->isVisible());
    EXPECT_FALSE(Docs().TarvixConnected);
    const Dm::StoredDocument d = stored();
    ASSERT_EQ(d.versions.size(), 1);
    EXPECT_EQ(d.versions.first().checkIns, c.stored ? 1 : 0);
    EXPECT_EQ(TiffTestFiles::pageWidths(d.versions.first().file).value(0), c.stored ? 400 : 300);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, RoadDocsEditClose,
    testing::Values(DocsEditCloseCase{"YesSavesIntoTheLibrary", MsgBoxResult::Yes, true},
                    DocsEditCloseCase{"NoLeavesTheLibraryDocument", MsgBoxResult::No, false}),
    [](const testing::TestParamInfo<DocsEditCloseCase>& info) { return std::string(info.param.name); });

struct ReadOnlyCase
{
    const char* name;
    int rights;
    int status; // the document's status in the library; 0 holds it locked
};

class RoadDocsEditReadOnly : public RoadDocsEdit, public testing::WithParamInterface<ReadOnlyCase>
{
};

TEST_P(RoadDocsEditReadOnly, TheDocumentOpensReadOnly)
{
    ASSERT_NO_FATAL_FAILURE(prepare(GetParam().rights, GetParam().status));
    Main_Form* main = startEdit();
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(main->isDocumentLoaded());
    EXPECT_TRUE(main->doc.mbReadOnly);
}

INSTANTIATE_TEST_SUITE_P(
    Rights, RoadDocsEditReadOnly,
    testing::Values(ReadOnlyCase{"WithoutEditRights", kViewDocument | kRetrieveDocument, 1},
                    ReadOnlyCase{"LockedByTheLibrary", kAllRights, 0}),
    [](const testing::TestParamInfo<ReadOnlyCase>& info) { return std::string(info.param.name); });
} // namespace
