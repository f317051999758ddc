// The main window and the spelling dictionaries: the cache loads a dictionary from the
// program folder with the main window's progress window showing it, and when the operator
// closes the main window the words added to the dictionaries that changed are saved into the
// data folder (with their progress) and the ones only read are left as they were. A field's spell check asks
// the cache.

#include "forms/Progress_Dialog.h"
#include "recognition/Dictionary_Code.h"
#include "recognition/SpellingDict_Class.h"
#include "settings/VelmoraSettings_Class.h"
#include "settings/ZDX_Field_Class.h"
#include "support/MainFormTestBase.h"
#include "support/TempFolder.h"
#include "zdx/model/ZDX_Code_Dictionary.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace {
class MainFormSpellingTest : public MainFormTestBase
{
protected:
    void SetUp() override
    {
        MainFormTestBase::SetUp();
        root->setApplicationPath(program.path());
        SpellingDict_Class english;
        english.StartNew();
        for (const char* w : {"invoice", "payment", "receipt"})
            ASSERT_TRUE(english.AddWord(QString::fromLatin1(w)));
        ASSERT_TRUE(english.Save(program.file(QStringLiteral("English.wdc"))));
        englishBytes = TempFolder::read(program.file(QStringLiteral("English.wdc")));
    }
    void TearDown() override
    {
        EXPECT_TRUE(
            Dictionary_Code::SaveSpellingDictionaries()); // empties the cache when a test stopped early
        MainFormTestBase::TearDown();
    }
    Progress_Dialog* progress() const { return form->findChild<Progress_Dialog*>(); }

    TempFolder program;
    QByteArray englishBytes;
};
} // namespace

TEST_F(MainFormSpellingTest, ChangedDictionariesAreSavedWhenTheWindowCloses)
{
    SpellingDict_Class* english = Dictionary_Code::SpellingDictionary(QStringLiteral("English"));
    EXPECT_TRUE(english->Contains(QStringLiteral("Invoice"), true, false, false));
    ASSERT_NE(progress(), nullptr) << "the load was shown";
    EXPECT_EQ(progress()->windowTitle(), QStringLiteral("Loading English Spelling Dictionary"));
    EXPECT_EQ(progress()->Status_Label->text(), QStringLiteral("English Spelling Dictionary - Loaded"));
    EXPECT_TRUE(form->SpellingDictionaryEvents.isNull()) << "cleared after the load";

    SpellingDict_Class* custom = Dictionary_Code::SpellingDictionary(QStringLiteral("custom"));
    ASSERT_TRUE(custom->AddWord(QStringLiteral("Velmora")));

    form->show();
    ASSERT_TRUE(form->close());
    EXPECT_EQ(TempFolder::read(program.file(QStringLiteral("English.wdc"))), englishBytes) << "only read";
    EXPECT_FALSE(QFileInfo::exists(program.file(QStringLiteral("Custom.wdc"))))
        << "the program folder is not written";
    SpellingDict_Class saved;
    saved.LoadFromStandardDictionary(QStringLiteral("Custom"), Dictionary_Code::UserDictionaryFolder());
    EXPECT_EQ(QFileInfo(saved.FilePath()).fileName(), QStringLiteral("Custom.wdc"));
    EXPECT_EQ(saved.WordList(), QStringList{QStringLiteral("Velmora")});
    ASSERT_NE(progress(), nullptr);
    EXPECT_EQ(progress()->windowTitle(), QStringLiteral("Saving custom Spelling Dictionary"));
    EXPECT_EQ(progress()->Status_Label->text(), QStringLiteral("custom Spelling Dictionary - Saved"));
    EXPECT_TRUE(form->SpellingDictionaryEvents.isNull());
    EXPECT_NE(Dictionary_Code::SpellingDictionary(QStringLiteral("English")), nullptr) << "a fresh cache";
}

// While the main window is up, a field's spell check takes its dictionary from the cache:
// the words of the installed file, the ignore list and the change list the Spelling dialog
// records.
TEST_F(MainFormSpellingTest, AFieldsSpellCheckUsesTheCachedDictionary)
{
    ZDX_Field_Class field;
    field.setDictionaryName(QStringLiteral("English"));
    QString value = QStringLiteral("Invoice paymnet Velmora");
    EXPECT_FALSE(ZDX_Code::FieldValueIsInDictionary(field, value));

    SpellingDict_Class* english = Dictionary_Code::SpellingDictionary(QStringLiteral("ENGLISH"));
    english->AddChangeWord(QStringLiteral("paymnet"), QStringLiteral("payment"), true);
    english->AddIgnoreWord(QStringLiteral("Velmora"));
    field.setSpellChecked(false);
    EXPECT_TRUE(ZDX_Code::FieldValueIsInDictionary(field, value));
    EXPECT_EQ(value, QStringLiteral("Invoice payment Velmora"));
}
