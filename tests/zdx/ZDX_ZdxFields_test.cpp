// A ZDX's own fields and groups behind the token language: output values that fill field
// and group tokens (also when a group member names its own group), the spelling check of a
// field's value, and the field preset read from an XML file.

#include "settings/ZDX_Field_Class.h"
#include "settings/ZDX_Fields_Collection.h"
#include "settings/ZDX_OMRGroups.h"
#include "support/LoggedTest.h"
#include "support/TempFolder.h"
#include "support/Text.h"
#include "support/ZdxFileTest.h"
#include "zdx/model/ZDX_Code_Dictionary.h"
#include "zdx/model/ZDX_Code_IndexFiles.h"
#include "zdx/model/ZDX_Code_Tokens.h"
#include "zdx/model/ZDX_ZdxFields.h"

#include <QHash>
#include <QSet>
#include <gtest/gtest.h>

namespace {
// Output values filled against the test's own ZDX for as long as the object lives.
class ZdxFieldsExpansion
{
public:
    explicit ZdxFieldsExpansion(ZDX_Class& zdx)
    {
        ZDX_Field_Class::setFieldTokenExpansion([&zdx](const QString& text) {
            return ZDX_Code::ReplaceFieldVariables(ZDX_ZdxFields(zdx), text);
        });
    }
    ~ZdxFieldsExpansion() { ZDX_Field_Class::setFieldTokenExpansion(nullptr); }
};

class ZdxFieldsSourceTest : public ZdxFileTest
{
protected:
    // Fields 1 to 4 with their values; group 1 of fields 1 and 2.
    std::unique_ptr<ZDX_Class> makeZdx()
    {
        open();
        auto zdx = loadZdx("Forms", store);
        const char* names[] = {"Yes", "No", "Ref", "Total"};
        const char* values[] = {"Y", "", "123", "9"};
        for (int32_t i = 0; i < 4; ++i) {
            EXPECT_TRUE(zdx->Fields().AddNew(i, -1));
            ZDX_Field_Class& field = *zdx->Fields().item_index(i);
            field.setName(q(names[i]));
            field.setFieldValue(q(values[i]));
        }
        EXPECT_TRUE(zdx->OMRGroups().AddNew(0, -1));
        zdx->OMRGroups().item_index(0)->setGroupName(q("Answer"));
        zdx->OMRGroups().item_index(0)->setMembers({1, 2});
        return zdx;
    }
};

TEST_F(ZdxFieldsSourceTest, OutputValuesFillFieldAndGroupTokensOfTheZdx)
{
    auto zdx = makeZdx();
    const ZdxFieldsExpansion expansion(*zdx);
    ZDX_Field_Class& ref = *zdx->Fields().item_index(2);
    ref.setPrefixCharacters(q("INV-<<F4>>/"));
    ref.setSuffixCharacters(q("-<<G1>>"));
    EXPECT_EQ(ref.OutputValue(), q("INV-9/123-Y"));

    const ZDX_ZdxFields source(*zdx);
    EXPECT_EQ(source.FieldCount(), 4);
    EXPECT_EQ(source.FieldName(3), q("Total"));
    EXPECT_EQ(source.GroupName(0), q("Answer"));
    EXPECT_EQ(source.GroupMemberOutputValues(0), q("Y"));
    EXPECT_EQ(source.FieldValue(7), QString()) << "no such field";
}

// A member whose prefix names its own group: filling the group asks for the member's
// output value again. Each output value is filled once, its own place in it left as text.
TEST_F(ZdxFieldsSourceTest, GroupMemberNamingItsOwnGroupEnds)
{
    auto zdx = makeZdx();
    const ZdxFieldsExpansion expansion(*zdx);
    ZDX_Field_Class& yes = *zdx->Fields().item_index(0);
    ZDX_Field_Class& no = *zdx->Fields().item_index(1);
    yes.setPrefixCharacters(q("[<<G1>>]"));
    no.setFieldValue(q("N"));
    no.setSuffixCharacters(q("<<H1>>"));

    // Within Yes's filling, Yes is "[<<G1>>]Y"; No's hit values find no hit ("").
    EXPECT_EQ(yes.OutputValue(), q("[[<<G1>>]YN]Y"));
    EXPECT_EQ(zdx->OMRGroups().item_index(0)->MemberOutputValues(),
              (QStringList{q("[[<<G1>>]YN]Y"), q("N")}));
    // Later calls are filled again: nothing is left marked after a call.
    no.setFieldValue(q("M"));
    EXPECT_EQ(yes.OutputValue(), q("[[<<G1>>]YM]Y"));
}

// ---- Spelling check ---------------------------------------------------------------------

class ZdxTestDictionary : public ZDX_SpellingDictionary
{
public:
    QSet<QString> words;
    QHash<QString, QString> changes;
    bool Contains(const QString& word) const override
    {
        bool number = false;
        word.toDouble(&number);
        return number || words.contains(word.toLower());
    }
    QString ChangeWord(const QString& word) const override { return changes.value(word.toLower()); }
};

class ZdxSpellingTest : public LoggedTest
{
protected:
    void SetUp() override
    {
        LoggedTest::SetUp();
        dictionary.words = {q("the"), q("invoice"), q("as"), q("soon"), q("possible"), q("paid"), q("grow")};
        ZDX_Code::setSpellingDictionaryProvider([this](const QString& name) -> ZDX_SpellingDictionary* {
            return name == q("English") ? &dictionary : nullptr;
        });
        field.setDictionaryName(q("English"));
    }
    void TearDown() override
    {
        ZDX_Code::setSpellingDictionaryProvider(nullptr);
        LoggedTest::TearDown();
    }
    ZdxTestDictionary dictionary;
    ZDX_Field_Class field;
};

TEST_F(ZdxSpellingTest, WordsAreCheckedAndChangedAsTheChangeListSays)
{
    dictionary.changes = {{q("teh"), q("the")},    {q("asap"), q("as soon as possible")},
                          {q("loop"), q("loop")},  {q("ping"), q("pong")},
                          {q("pong"), q("ping")},  {q("grow"), q("grow grow")},
                          {q("pty"), q("Pty Ltd")}};
    const struct
    {
        const char* value;
        bool result;
        const char* after; // the panel's value afterwards
    } cases[] = {
        {"The invoice", true, "The invoice"},
        {"the  invoice 42", true, "the  invoice 42"}, // empty words are kept and skipped
        {"teh invoice", true, "the invoice"},
        {"paid asap", true, "paid as soon as possible"},
        {"the invoce paid", false, "the invoce paid"},
        {"teh invoce", false, "the invoce"}, // the change stays also when a word is wrong
        // Change lists that lead back to a word they replaced stop there.
        {"loop", false, "loop"},
        {"ping the", false, "pong the"},
        // One that keeps the word it replaces is made once, also when the value is checked
        // again with the replacement in it.
        {"grow", true, "grow grow"},
        {"grow paid", true, "grow grow paid"},
        {"paid Pty", false, "paid Pty Ltd"},
        {"paid Pty Ltd", false, "paid Pty Ltd"},
        {"paid pty ltd", false, "paid Pty Ltd ltd"}, // not the replacement's own words
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        field.setSpellChecked(false);
        QString value = q(c.value);
        EXPECT_EQ(ZDX_Code::FieldValueIsInDictionary(field, value), c.result);
        EXPECT_EQ(value, q(c.after));
        EXPECT_EQ(field.SpellChecked(), c.result);
    }
}

TEST_F(ZdxSpellingTest, NothingToCheckAndNoDictionary)
{
    QString value = q("zzz");
    field.setSpellChecked(true);
    EXPECT_TRUE(ZDX_Code::FieldValueIsInDictionary(field, value)) << "checked already";
    field.setSpellChecked(false);
    QString blank = q("   ");
    EXPECT_TRUE(ZDX_Code::FieldValueIsInDictionary(field, blank));
    field.setDictionaryName(q("none"));
    EXPECT_TRUE(ZDX_Code::FieldValueIsInDictionary(field, value));
    EXPECT_FALSE(field.SpellChecked());

    // A dictionary that does not exist: logged, false, SpellChecked left as it was.
    field.setDictionaryName(q("Klingon"));
    clearLog();
    EXPECT_FALSE(ZDX_Code::FieldValueIsInDictionary(field, value));
    EXPECT_FALSE(field.SpellChecked());
    EXPECT_EQ(value, q("zzz"));
    EXPECT_TRUE(texts().join(u'\n').contains(q("ZDX_Code.FieldValueIsInDictionary")))
        << texts().join(u'\n').toStdString();
}

// ---- XML preset -------------------------------------------------------------------------

class ZdxSearchXmlTest : public LoggedTest
{
protected:
    TempFolder tmp;
};

TEST_F(ZdxSearchXmlTest, FirstElementOfTheCleanedNameGivesItsText)
{
    const QString file = tmp.write(q("doc.xml"), "<?xml version=\"1.0\"?>\n"
                                                 "<Document><Header><Invoice_Number> 4711 </Invoice_Number>"
                                                 "</Header><Invoice_Number>2</Invoice_Number>"
                                                 "<Name>A <b>&amp;</b> B</Name></Document>");
    EXPECT_EQ(ZDX_Code::SearchXMLFile(file, q("Invoice Number")), q(" 4711 "));
    EXPECT_EQ(ZDX_Code::SearchXMLFile(file, q("Name")), q("A & B"));
    EXPECT_EQ(ZDX_Code::SearchXMLFile(file, q("Missing")), QString());
    EXPECT_EQ(ZDX_Code::SearchXMLFile(tmp.file(q("none.xml")), q("Name")), QString());
    // Several names from one reading, one text each in order.
    EXPECT_EQ(ZDX_Code::SearchXMLFile(file, QStringList{q("Invoice Number"), q("Missing"), q("Name")}),
              (QStringList{q(" 4711 "), QString(), q("A & B")}));
    EXPECT_EQ(ZDX_Code::SearchXMLFile(tmp.file(q("none.xml")), QStringList{q("Name"), q("Missing")}),
              (QStringList{QString(), QString()}));

    // A file that refers to something outside it is not read, nor is what it refers to.
    tmp.write(q("secret.txt"), "secret");
    const QString outside = tmp.write(
        q("outside.xml"), "<?xml version=\"1.0\"?>\n<!DOCTYPE d [<!ENTITY e SYSTEM \"" +
                              tmp.file(q("secret.txt")).toUtf8() + "\">]>\n<d><Name>&e;</Name></d>");
    clearLog();
    EXPECT_EQ(ZDX_Code::SearchXMLFile(outside, q("Name")), QString());
    EXPECT_TRUE(texts().join(u'\n').contains(q("ZDX_Code.SearchXMLFile")));
    const QString broken = tmp.write(q("broken.xml"), "<d><Name>x</d>");
    EXPECT_EQ(ZDX_Code::SearchXMLFile(broken, q("Name")), QString());
}
} // namespace
