// The one name rule of every stored kind: what a typed answer loses, which names are
// refused and why, and that every name the rule lets through comes back from a real
// settings file as it was stored (names list, section and a setting), while the names the
// settings file cannot hold are the ones refused.

#include "settings/Barcode_Class.h"
#include "settings/Barcode_Collection.h"
#include "settings/ItemNameRules.h"
#include "support/SettingsFileTest.h"

#include <gtest/gtest.h>

namespace {

class ItemNames : public SettingsFileTest
{
protected:
    // Stores an item of that name with one setting, reads the file again as a new start
    // does, and tells whether exactly that item came back with its setting.
    bool storedAndReadBack(const QString& name)
    {
        rewriteFile(QByteArray());
        {
            Barcode_Collection written;
            written.setSettingsStore(&store);
            if (!written.AddNew(name, QString())) return false;
            const auto item = written.Item(name);
            if (!item || !item->Load()) return false;
            item->setBarcodeValue(q("V"));
            if (!written.Save(true)) return false;
        }
        ProfileFile::DropCache();
        open();
        Barcode_Collection read;
        read.setSettingsStore(&store);
        if (!read.Load(false) || read.names() != QStringList{name}) return false;
        const auto item = read.Item(name);
        return item && item->Load() && item->BarcodeValue() == q("V");
    }
};

} // namespace

TEST_F(ItemNames, RefusedAreTheNamesTheSettingsFileOrAFolderCannotHold)
{
    enum Back { Yes, No, Either }; // what the settings file gives back on its own
    const struct
    {
        const char* name;
        bool accepted;
        Back readBack;
    } cases[] = {
        {"Invoices", true, Yes},
        {"Déjà vu 2", true, Yes},
        {"A.123", true, Yes},
        {"x-y_z (2) #1 & co", true, Yes},
        {"_Default 2", true, Yes},
        // The names list is split at ";": two items come back.
        {"North;South", false, No},
        // "]" ends a section name: the item loses its settings.
        {"Box]1", false, No},
        // Blanks around a name are trimmed from the list and the section name.
        {" Leading", false, No},
        {"Trailing ", false, No},
        // A blank name leaves no entry in the list.
        {"", false, No},
        {"   ", false, No},
        // A line break cannot be written at all.
        {"line\nbreak", false, No},
        // Held by the file, but a key name cannot start with "[", "=" parts a key from its
        // value and quotes are stripped from values; the job editor always refused them.
        {"[Box", false, Either},
        {"a=b", false, Either},
        {"O'Brien", false, Either},
        {"say \"hi\"", false, Either},
        // A job's name is a folder name: nothing that is a path or names a folder of its own.
        {"..", false, Either},
        {".", false, Either},
        {"a/b", false, Either},
        {"a\\b", false, Either},
        {"a:b", false, Either},
        {"a*b", false, Either},
        {"a?b", false, Either},
        {"a|b", false, Either},
        {"a<b>", false, Either},
        // Control and invisible format characters.
        {"tab\there", false, Either},
        {"zero\u200bwidth", false, Either},
    };
    for (const auto& c : cases) {
        const QString name = QString::fromUtf8(c.name);
        SCOPED_TRACE(c.name);
        const QString reason = ItemNameRules::UnstorableNameReason(name);
        EXPECT_EQ(reason.isEmpty(), c.accepted) << reason.toStdString();
        if (c.readBack == Either) continue;
        EXPECT_EQ(storedAndReadBack(name), c.readBack == Yes);
    }
}

TEST(ItemNameRulesTest, TypedNamesLoseFolderCharactersAndBadOrTakenNamesAreRefused)
{
    const QStringList existing = {q("_Default"), q("Invoices")};
    const struct
    {
        const char* typed;
        const char* cleaned;
        const char* problem; // empty: accepted
    } cases[] = {
        {"a<b", "ab", ""},
        {" Post:*?|\"room/\\> ", "Postroom", ""},
        {"  Leading", "Leading", ""},
        {"INVOICES", "INVOICES", "ZDX name INVOICES is already in use, try another name"},
        {"North;South", "North;South",
         "ZDX name North;South contains a character that a name cannot hold ([ ] = ; ' \" < > \\ / * | ? : "
         "or a "
         "control character), try another name"},
        {"Mail [1]", "Mail [1]", "ZDX name Mail [1] contains a character"},
        {"..", "..", "ZDX name .. is not a valid name, try another name"},
        {"?:*", "", "ZDX name  is blank, try another name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const QString cleaned = ItemNameRules::CleanTypedName(QString::fromUtf8(c.typed));
        EXPECT_EQ(cleaned, QString::fromUtf8(c.cleaned));
        const QString problem = ItemNameRules::NameProblem(q("ZDX"), cleaned, existing);
        if (*c.problem == '\0')
            EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
        else
            EXPECT_TRUE(problem.startsWith(QString::fromUtf8(c.problem))) << problem.toStdString();
    }
}

TEST(ItemNameRulesTest, CopyNameIsTheFirstFreeNumber)
{
    const QStringList names = {q("_Default"), q("Invoices"), q("invoices 2"), q("Invoices 4")};
    EXPECT_EQ(ItemNameRules::ProposeCopyName(q("Invoices"), names), q("Invoices 3"));
    EXPECT_EQ(ItemNameRules::ProposeCopyName(q("_Default"), names), q("_Default 2"));
    EXPECT_EQ(ItemNameRules::ProposeCopyName(q("Invoices 2"), names), q("Invoices 2 2"));
}
