// The DM client's windows as the stand-in client shows them: the profile form of a new
// profile (filled in and accepted, or cancelled), a stored document's profile shown read-only,
// and the open dialog over the current library's documents.

#include "forms/DmClientWindows.h"
#include "forms/FormsTestSupport.h"
#include "platform/dms/hummingbird/HummingbirdDmStore.h"
#include "support/TempFolder.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace HummingbirdDm;

namespace {

// Works the DM client's modal windows against a store made in temporary folders. SetUp builds the
// store with one library and a current user, installs the windows, and then creates the
// application, from which the tests reach the library; addDocument puts stored documents beside
// it. A test prepares a ModalAnswer whose handler plays the operator while the call that opens the
// window is still running. What the call returned is then compared with what the profile or the
// store holds.
class DmClientWindowsTest : public ::testing::Test
{
protected:
    // Each step builds on the one before, so the ASSERT macros leave at the first failure. A fatal
    // failure here also makes gtest skip the test body, which is why the tests use app and library
    // without a null check.
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(store.create(&error)) << error.toStdString();
        ASSERT_TRUE(store.addLibrary(QStringLiteral("DOCSLIB"), &error)) << error.toStdString();
        ASSERT_TRUE(store.makeCurrent(QStringLiteral("DOCSLIB"), QStringLiteral("SCANNER"), &error));
        InstallDmClientWindows();
        app = CreateApplication(&error);
        ASSERT_NE(app, nullptr) << error.toStdString();
        library = app->CurrentLibrary();
        ASSERT_NE(library, nullptr);
    }
    // gtest runs this even after a failed SetUp. The installed windows are not held by the fixture
    // object, so they have to be taken out here or they would still be in place for the next test.
    void TearDown() override { SetClientWindows(nullptr); }

    // The client and the content are the same for each document, so tests tell documents apart by
    // name, author and number. The name also becomes the file name, so a second call with the same
    // name would write to the same path. A refused store is reported as a failure, but the
    // function still returns.
    int32_t addDocument(const QString& name, const QString& author)
    {
        NewDocument document;
        document.library = QStringLiteral("DOCSLIB");
        document.attributes = {{QStringLiteral("DOCNAME"), name},
                               {QStringLiteral("AUTHOR_ID"), author},
                               {QStringLiteral("CLIENT"), QStringLiteral("Acme")}};
        document.file = files.write(name + QStringLiteral(".tif"), "content");
        int32_t number = 0;
        QString error;
        EXPECT_TRUE(store.addDocument(document, &number, nullptr, &error)) << error.toStdString();
        return number;
    }
    // Both the type and the object name must match, at any depth below the window, or findChild
    // gives null. The check is an EXPECT because the ASSERT macros need a function that returns
    // void.
    template <typename Edit> static Edit* control(QWidget& window, const char* name)
    {
        Edit* edit = window.findChild<Edit*>(QString::fromLatin1(name));
        EXPECT_NE(edit, nullptr) << name;
        return edit;
    }

    // Must stay above the store: members are initialised in the order declared, and the store
    // takes its path from this folder.
    TempFolder folder;
    TempFolder files;
    HummingbirdDmStore store{folder.file(QStringLiteral("dm"))};
    // Members are destroyed in reverse order, so the library goes before the application, and both
    // go before the store and its folders.
    std::unique_ptr<Application> app;
    std::unique_ptr<Library> library;
};

} // namespace

TEST_F(DmClientWindowsTest, TheProfileFormSetsTheAttributesTheOperatorTyped)
{
    std::unique_ptr<Profile> profile = library->NewProfile(0, QStringLiteral("IMAGING"));
    ASSERT_NE(profile, nullptr);
    // Set before the form opens, so that one attribute has a value to show while the other four
    // start blank.
    ASSERT_TRUE(profile->SetAttribute(QStringLiteral("CLIENT"), QStringLiteral("Acme")));
    QStringList shown;
    {
        ModalAnswer answer([&](QWidget& w) {
            EXPECT_EQ(w.objectName(), QStringLiteral("DmProfile_Form"));
            EXPECT_EQ(control<QLineEdit>(w, "txtLibrary")->text(), QStringLiteral("DOCSLIB"));
            EXPECT_TRUE(control<QLineEdit>(w, "txtLibrary")->isReadOnly());
            EXPECT_EQ(control<QLineEdit>(w, "txtApplicationId")->text(), QStringLiteral("IMAGING"));
            EXPECT_TRUE(control<QLineEdit>(w, "txtApplicationId")->isReadOnly());
            // Read before anything is typed. The list keeps the order of the form's boxes, so the
            // comparison below checks their order as well as their texts.
            for (QLineEdit* edit : static_cast<DmProfile_Form&>(w).txtAttributes)
                shown << edit->objectName() + u'=' + edit->text();
            control<QLineEdit>(w, "txt_DOCNAME")->setText(QStringLiteral("Invoice 42"));
            control<QLineEdit>(w, "txt_AUTHOR_ID")->setText(QStringLiteral("AJONES"));
            control<QLineEdit>(w, "txt_CLIENT")->setText(QStringLiteral("Acme Ltd"));
            control<QPushButton>(w, "OK_Button")->click();
            return static_cast<QDialog&>(w).result();
        });
        EXPECT_TRUE(profile->ShowForm(1));
        EXPECT_EQ(answer.count(), 1);
    }
    EXPECT_EQ(shown, (QStringList{QStringLiteral("txt_DOCNAME="), QStringLiteral("txt_AUTHOR_ID="),
                                  QStringLiteral("txt_TYPIST_ID="), QStringLiteral("txt_TYPE_ID="),
                                  QStringLiteral("txt_CLIENT=Acme")}));
    // The accepted form has filled in the profile object; the document is looked up in the store
    // after Save, by the number the profile then has.
    ASSERT_TRUE(profile->Save(0));
    StoredDocument stored;
    ASSERT_TRUE(store.document(profile->DocumentNumber(), &stored));
    EXPECT_EQ(stored.attribute(QStringLiteral("DOCNAME")), QStringLiteral("Invoice 42"));
    EXPECT_EQ(stored.attribute(QStringLiteral("AUTHOR_ID")), QStringLiteral("AJONES"));
    EXPECT_EQ(stored.attribute(QStringLiteral("CLIENT")), QStringLiteral("Acme Ltd"));
    EXPECT_FALSE(stored.hasAttribute(QStringLiteral("TYPIST_ID"))) << "a field left blank sets nothing";

    // A new profile, so that values accepted in the first one cannot be mistaken for something the
    // cancelled form let through.
    std::unique_ptr<Profile> cancelled = library->NewProfile(0, QStringLiteral("IMAGING"));
    ModalAnswer cancel([&](QWidget& w) {
        control<QLineEdit>(w, "txt_DOCNAME")->setText(QStringLiteral("Not this"));
        control<QPushButton>(w, "Cancel_Button")->click();
        return static_cast<QDialog&>(w).result();
    });
    EXPECT_FALSE(cancelled->ShowForm(1));
    // Null is stricter than empty: the name typed before Cancel must leave no value at all.
    EXPECT_TRUE(cancelled->Attribute(QStringLiteral("DOCNAME")).isNull());
}

TEST_F(DmClientWindowsTest, AStoredProfileIsShownReadOnly)
{
    const int32_t number = addDocument(QStringLiteral("Contract"), QStringLiteral("AJONES"));
    std::unique_ptr<Document> document = library->DocumentByNumber(number);
    ASSERT_NE(document, nullptr);
    // Both variables start with values that fail the checks below, so a handler that did not run
    // is noticed.
    bool readOnly = false;
    QString name;
    ModalAnswer answer([&](QWidget& w) {
        EXPECT_EQ(control<QLineEdit>(w, "txtDocumentNumber")->text(), QString::number(number));
        QLineEdit* docName = control<QLineEdit>(w, "txt_DOCNAME");
        name = docName->text();
        readOnly = docName->isReadOnly() && control<QLineEdit>(w, "txt_CLIENT")->isReadOnly();
        // A read-only QLineEdit stops the user's typing but still takes setText, so the box really
        // does hold another name when OK is clicked. The store must say Contract all the same.
        docName->setText(QStringLiteral("Changed"));
        control<QPushButton>(w, "OK_Button")->click();
        return static_cast<QDialog&>(w).result();
    });
    EXPECT_TRUE(document->ShowProfile());
    EXPECT_EQ(name, QStringLiteral("Contract"));
    EXPECT_TRUE(readOnly);
    StoredDocument stored;
    ASSERT_TRUE(store.document(number, &stored));
    EXPECT_EQ(stored.attribute(QStringLiteral("DOCNAME")), QStringLiteral("Contract"));
}

TEST_F(DmClientWindowsTest, TheOpenDialogListsTheLibraryAndGivesTheChosenProfile)
{
    const int32_t first = addDocument(QStringLiteral("Contract"), QStringLiteral("AJONES"));
    const int32_t second = addDocument(QStringLiteral("Invoice"), QStringLiteral("BLEE"));
    QStringList listed;
    // Starts as true, the wrong answer, so the check fails unless the handler ran and found the
    // button disabled.
    bool openBeforeChoice = true;
    ModalAnswer answer([&](QWidget& w) {
        auto& dialog = static_cast<DmOpen_Dialog&>(w);
        EXPECT_EQ(dialog.objectName(), QStringLiteral("DmOpen_Dialog"));
        for (int i = 0; i < dialog.lstDocuments->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = dialog.lstDocuments->topLevelItem(i);
            // Joining the three columns lets one string stand for a whole row: a document numbered
            // 5 would give 5|Contract|1.
            listed << item->text(0) + u'|' + item->text(1) + u'|' + item->text(2);
        }
        // Has to be read before the choice, because choosing a document enables the button;
        // click() does nothing on a disabled one.
        openBeforeChoice = dialog.Open_Button->isEnabled();
        // The second row is taken so that a dialog that simply gave back its first document would
        // fail.
        EXPECT_TRUE(dialog.selectDocument(second));
        dialog.Open_Button->click();
        return dialog.result();
    });
    std::unique_ptr<Profile> chosen = app->ShowOpenDialog(1);
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(listed, (QStringList{QStringLiteral("%1|Contract|1").arg(first),
                                   QStringLiteral("%1|Invoice|1").arg(second)}));
    EXPECT_FALSE(openBeforeChoice) << "Open waits for a choice";
    EXPECT_EQ(chosen->DocumentNumber(), second);
    EXPECT_EQ(chosen->Attribute(QStringLiteral("AUTHOR_ID")).toString(), QStringLiteral("BLEE"));
    std::unique_ptr<Version> version = chosen->VersionOf(0, QStringLiteral("Versions"));
    ASSERT_NE(version, nullptr);
    // Fetch comes before the path is read; the file found there must hold the bytes that
    // addDocument wrote.
    ASSERT_TRUE(version->Fetch());
    EXPECT_EQ(TempFolder::read(version->FilePath()), QByteArray("content"));
}
