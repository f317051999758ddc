// Configuration moving between two workstations, each with its own settings file and data
// folder: items exported from one and imported into the other come back equal, key by
// key, and stay so for the next session; files that are damaged or not settings files are
// refused with their reason and leave the settings file as it was; replacing the whole
// configuration keeps three backups of the old settings file.

#include "capture/ProgressReport.h"
#include "foundation/SettingsStore_Class.h"
#include "foundation/Trap.h"
#include "jobconfig/SettingsTransfer.h"
#include "platform/ini/ProfileFile.h"
#include "settings/Barcode_Class.h"
#include "settings/Barcode_Collection.h"
#include "settings/JobSettings_Class.h"
#include "settings/JobsSettings_Collection.h"
#include "settings/Report_Class.h"
#include "settings/Report_Collection.h"
#include "settings/RootSettings.h"
#include "settings/RouteRule_Class.h"
#include "settings/RouteRules_Collection.h"
#include "settings/Route_Class.h"
#include "settings/Routing_Collection.h"
#include "settings/Upload_Class.h"
#include "settings/Uploads_Collection.h"
#include "settings/UserSettings_Class.h"
#include "settings/VelmoraSettings_Class.h"
#include "settings/ZDX_Class.h"
#include "settings/ZDX_Collection.h"
#include "settings/ZDX_Field_Class.h"
#include "settings/ZDX_Fields_Collection.h"
#include "support/LoggedTest.h"
#include "support/SmallFileSystem.h"
#include "support/TempFolder.h"
#include "support/Text.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// One workstation: a settings file with its data folder beside it.
struct TransferWorkstation
{
    // Members are destroyed in reverse order, so the settings root below goes first, while its
    // folder and file still exist.
    TempFolder folder;
    // This is null until start() or load() has run. user() dereferences it without a check, so a
    // workstation has to be started before anything is asked of it.
    std::unique_ptr<VelmoraSettings_Class> root;

    QString settingsFile() const { return folder.file(q("Velmora.cfg")); }
    QString dataFolder() const { return folder.file(q("data")); }
    QString templates() const { return folder.file(q("data/Templates")); }
    QByteArray settingsBytes() const { return TempFolder::read(settingsFile()); }

    // The file is written with just enough settings to point at this workstation's own data
    // folder, then read through load() like any other session. The extra bytes follow the keys of
    // [Settings], so plain key lines in them belong to that section until they open another.
    void start(const QByteArray& extra = QByteArray())
    {
        QDir().mkpath(dataFolder());
        folder.write(q("Velmora.cfg"), "[Settings]\r\nAppDataPath=\"" + dataFolder().toUtf8() +
                                           "\"\r\nUseWorkstationSettings=True\r\n" + extra);
        load();
    }
    // Reads the settings file as the next session does, and installs the root.
    void load()
    {
        // The installed settings are a plain pointer to the root, so it has to be withdrawn before
        // the root is destroyed. In the other order it would point at freed memory for a moment.
        InstallSettings(nullptr);
        root.reset();
        // Without this the new root could be served the file contents remembered from the last
        // one, and a check of the next session would pass on values that never reached the disk.
        ProfileFile::DropCache();
        root = std::make_unique<VelmoraSettings_Class>();
        // The registry is switched off and the file is named before Load(), so that the values
        // come from this workstation's file and not from the machine running the test.
        root->MainStore().setUseRegistry(false);
        root->MainStore().setFileName(settingsFile());
        // A failed assertion leaves only this method, with the new root not installed. Callers
        // that must not go on then wrap the call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(root->Load());
        InstallSettings(root.get());
    }
    // Two workstations live in one process but only one root is installed at a time. Starting or
    // loading the second displaces the first, so a test calls this before it turns to the other
    // one.
    void install() { InstallSettings(root.get()); }
    UserSettings_Class& user() { return root->UserSettings(); }
};

// A value that differs from the key's built-in default; texts hold characters a settings
// file must keep as data.
QVariant transferSample(const KeyEntry& entry, int key, int salt)
{
    switch (entry.type) {
    case KeyType::Boolean:
        // A boolean has a single value besides its default, so key and salt play no part here.
        return !entry.builtInDefault.toBool();
    case KeyType::Long:
    case KeyType::Double:
        // The result lies between 2 and 6: key 3 with salt 4 gives 2 + 7 % 5 = 4. Neighbouring
        // salts give different numbers, but salts five apart give the same one.
        return 2 + (key + salt) % 5;
    case KeyType::String:
    case KeyType::Encrypted:
        // Quotes, semicolon, equals sign, brackets and hash all have a meaning in a settings file,
        // so the text comes back whole only if it is quoted properly. Key 7 with salt 2 gives v7
        // "q"; a=b [s] #2.
        return q("v%1 \"q\"; a=b [s] #%2").arg(key).arg(salt);
    }
    return QVariant();
}

// Gives every stored value its sample; values a kind refuses keep what they had.
void transferFill(SettingsObject& object, int salt)
{
    // A slot is a key together with an index, since one key can hold several values. The key
    // number is also the position in this table, which is how a slot finds its type and default.
    const auto keys = object.kind().keys();
    for (const SettingsKind::Slot& slot : object.kind().slots()) {
        // The try block sits inside the loop, so one refused value does not keep the remaining
        // ones from being filled. How much really changed is checked later with
        // transferChangedCount.
        try {
            // The index is added to the salt so that numbers and texts next to each other under
            // one key differ. Values that arrive under the wrong index are then noticed.
            object.setValue(slot.key, transferSample(keys[size_t(slot.key)], slot.key, salt + slot.index),
                            slot.index);
        } catch (const std::exception&) {
        }
    }
}

// How many stored values differ from the key table's default.
int transferChangedCount(SettingsObject& object)
{
    const auto keys = object.kind().keys();
    int changed = 0;
    for (const SettingsKind::Slot& slot : object.kind().slots())
        if (object.value(slot.key, slot.index) != keys[size_t(slot.key)].builtInDefault) ++changed;
    return changed;
}

// Every stored value of the two objects, compared through the kind's key table.
void transferExpectSame(SettingsObject& read, SettingsObject& written, const std::string& item)
{
    const auto keys = written.kind().keys();
    // Differences are counted in full but described one by one only up to the fifth. With seven
    // wrong values the log holds five descriptions and a final failure giving 7.
    int differences = 0;
    // The slots are those of the written object, so both objects must be of the same kind for the
    // comparison to mean anything.
    for (const SettingsKind::Slot& slot : written.kind().slots()) {
        const QVariant expected = written.value(slot.key, slot.index);
        const QVariant actual = read.value(slot.key, slot.index);
        if (actual == expected) continue;
        if (++differences > 5) continue;
        ADD_FAILURE() << item << " " << keys[size_t(slot.key)].property << "[" << slot.index
                      << "]: arrived as " << actual.toString().toStdString() << ", was "
                      << expected.toString().toStdString();
    }
    EXPECT_EQ(differences, 0) << item;
}

// How the test reaches one kind of item: make it on a workstation, find it, and compare
// what the item owns besides its own values.
struct TransferKind
{
    SettingsTransfer::Group group;
    // Gives null when the item could not be made, and the caller asserts on that. It also creates
    // what the item owns, such as the fields of a ZDX or the rules of a route.
    std::function<SettingsObject*(UserSettings_Class&, const QString&)> add;
    // Null means that the collection has no such item. The tests use this to show that an item
    // which was not chosen did not arrive.
    std::function<SettingsObject*(UserSettings_Class&, const QString&)> find;
    // Empty for kinds without owned objects, so it has to be tested before it is called.
    std::function<void(SettingsObject& arrived, SettingsObject& sent, const std::string&)> compareOwned;
};

// The raw pointer is taken from a handle that ends with this function, so it stays valid only as
// long as the collection holds the item. Removing or replacing the item, or resetting the root,
// invalidates it.
template <typename Collection> SettingsObject* transferAdd(Collection& collection, const QString& name)
{
    if (!collection.AddNew(name, QString())) return nullptr;
    // Loaded, so that what the test sets is saved and read as the item's own.
    const auto item = collection.Item(name);
    return item && item->Load() ? item.get() : nullptr;
}

// An item that has not been read yet is loaded first, since a comparison would otherwise see
// values that did not come from the file. A failed load is recorded as a test failure, but the
// item is still returned.
template <typename Collection> SettingsObject* transferFind(Collection& collection, const QString& name)
{
    const auto item = collection.Item(name);
    if (!item) return nullptr;
    if (!item->isLoaded()) {
        EXPECT_TRUE(item->Load()) << name.toStdString();
    }
    return item.get();
}

// This table is what lets one loop cover all kinds of item. Its order decides the salts that
// makeItems() hands out, but not the order of an import: the progress lines expected below show
// routes before uploads.
const std::vector<TransferKind>& transferKinds()
{
    static const std::vector<TransferKind> kinds = {
        {SettingsTransfer::Jobs,
         [](UserSettings_Class& u, const QString& n) { return transferAdd(u.Jobs(), n); },
         [](UserSettings_Class& u, const QString& n) { return transferFind(u.Jobs(), n); }, nullptr},
        {SettingsTransfer::ZDXs,
         [](UserSettings_Class& u, const QString& n) -> SettingsObject* {
             // The cast holds because the item was just taken from the ZDX collection. A null
             // result stays null through it and is tested next.
             auto* zdx = static_cast<ZDX_Class*>(transferAdd(u.ZDXS(), n));
             if (!zdx) return nullptr;
             for (int32_t i = 0; i < 3; ++i) {
                 EXPECT_TRUE(zdx->Fields().AddNew(i, -1));
                 // The salts 50, 51 and 52 give the three fields different numbers and texts, so
                 // fields that arrive in the wrong order do not compare equal.
                 transferFill(*zdx->Fields().item_index(i), 50 + i);
                 // The name comes after the fill so that the fill cannot overwrite it.
                 zdx->Fields().item_index(i)->setName(q("Field %1").arg(i));
             }
             return zdx;
         },
         [](UserSettings_Class& u, const QString& n) { return transferFind(u.ZDXS(), n); },
         [](SettingsObject& arrived, SettingsObject& sent, const std::string& item) {
             auto& a = static_cast<ZDX_Class&>(arrived);
             auto& s = static_cast<ZDX_Class&>(sent);
             // The loop indexes both lists by the sender's count, so unequal counts have to stop
             // it first. The assertion leaves only this function, and the test goes on with the
             // next kind.
             ASSERT_EQ(a.Fields().Count(), s.Fields().Count()) << item;
             for (int32_t i = 0; i < s.Fields().Count(); ++i)
                 transferExpectSame(*a.Fields().item_index(i), *s.Fields().item_index(i),
                                    item + " field " + std::to_string(i));
         }},
        {SettingsTransfer::Uploads,
         [](UserSettings_Class& u, const QString& n) { return transferAdd(u.Uploads(), n); },
         [](UserSettings_Class& u, const QString& n) { return transferFind(u.Uploads(), n); }, nullptr},
        {SettingsTransfer::Routes,
         [](UserSettings_Class& u, const QString& n) -> SettingsObject* {
             auto* route = static_cast<Route_Class*>(transferAdd(u.Routes(), n));
             if (!route) return nullptr;
             for (const QString& rule : {q("Invoices"), q("Orders")}) {
                 EXPECT_TRUE(route->RoutingRules().AddNew(rule, QString()));
                 // The length of the name serves as the salt: 8 for "Invoices" and 6 for "Orders".
                 // The two rules therefore hold different numbers, and a mix-up between them
                 // shows.
                 transferFill(*route->RoutingRules().Item(rule), rule.size());
             }
             return route;
         },
         [](UserSettings_Class& u, const QString& n) { return transferFind(u.Routes(), n); },
         [](SettingsObject& arrived, SettingsObject& sent, const std::string& item) {
             auto& a = static_cast<Route_Class&>(arrived);
             auto& s = static_cast<Route_Class&>(sent);
             // The name lists are compared in order, so rules that arrive complete but rearranged
             // fail here. Equal names also ensure that the lookups below find a rule on both
             // sides.
             ASSERT_EQ(a.RoutingRules().names(), s.RoutingRules().names()) << item;
             for (const QString& rule : s.RoutingRules().names())
                 transferExpectSame(*a.RoutingRules().Item(rule), *s.RoutingRules().Item(rule),
                                    item + " rule " + rule.toStdString());
         }},
        {SettingsTransfer::Reports,
         [](UserSettings_Class& u, const QString& n) { return transferAdd(u.Reports(), n); },
         [](UserSettings_Class& u, const QString& n) { return transferFind(u.Reports(), n); }, nullptr},
        {SettingsTransfer::Barcodes,
         [](UserSettings_Class& u, const QString& n) { return transferAdd(u.Barcodes(), n); },
         [](UserSettings_Class& u, const QString& n) { return transferFind(u.Barcodes(), n); }, nullptr},
    };
    return kinds;
}

// What the progress window would show, one line a call.
class TransferProgressRecord : public ProgressReport
{
public:
    void ShowDialog(const QString& caption, bool, const QString& status, bool enableCancel, int32_t statusMax,
                    bool, int32_t closeDelay, bool showCloseCheckbox) override
    {
        // The call becomes one line of text, such as "show Importing Settings... max 6 delay 10
        // box", which lets a test compare a whole run with a list. The two unnamed flags are not
        // recorded, so a change in them goes unnoticed.
        lines << q("show %1 max %2%3 delay %4%5")
                     .arg(caption)
                     .arg(statusMax)
                     .arg(enableCancel ? q(" cancel") : QString())
                     .arg(closeDelay)
                     .arg(showCloseCheckbox ? q(" box") : QString());
        if (!status.isEmpty()) lines << status;
    }
    void UpdateStatus(const QString& text, int32_t value) override
    {
        lines << q("%1 = %2").arg(text).arg(value);
    }
    void Complete(const QString& text) override { lines << q("complete ") + text; }
    QStringList lines;
};

// Both workstations and the export folder belong to the fixture, so each test begins with fresh
// ones. The installed settings and the file cache belong to the process instead and have to be
// cleared by hand.
class SettingsTransferTest : public LoggedTest
{
protected:
    void TearDown() override
    {
        // The installed pointer may belong to either workstation, so it is withdrawn before the
        // two roots go.
        InstallSettings(nullptr);
        sender.root.reset();
        receiver.root.reset();
        // Nothing remembered about these temporary files may reach the next test.
        ProfileFile::DropCache();
        LoggedTest::TearDown();
    }

    // Makes "Alpha" and "Beta" of every kind on the sending workstation, every value
    // changed from its default and saved.
    void makeItems()
    {
        // The sender must have been started. It is installed here because another workstation may
        // have been started since.
        sender.install();
        // The salt grows with each item, so Alpha and Beta of one kind hold different numbers and
        // texts. An import that picks the wrong one of the two is then found by the comparison.
        int salt = 1;
        for (const TransferKind& kind : transferKinds()) {
            for (const QString& name : {q("Alpha"), q("Beta")}) {
                SettingsObject* item = kind.add(sender.user(), name);
                ASSERT_NE(item, nullptr) << SettingsTransfer::GroupName(kind.group).toStdString();
                transferFill(*item, salt++);
                // Saving and loading again makes the file the source of the values that later
                // tests compare, rather than what was set in memory.
                ASSERT_TRUE(item->Save());
                // Saved, and read back changed: most values are no longer their defaults.
                ASSERT_TRUE(item->Load());
                // transferFill passes over refused values in silence, and an item left at its
                // defaults would compare equal without having been transferred. More than half
                // must therefore differ: of 10 values, at least 6. Doubling the count avoids the
                // rounding of a division.
                EXPECT_GT(transferChangedCount(*item) * 2, int(item->kind().slots().size()))
                    << SettingsTransfer::GroupName(kind.group).toStdString();
            }
        }
    }

    QString exportFile() const { return exportFolder.file(q("Moved.cfg")); }

    // Exports the named items of every kind (Alpha only by default) from the sender.
    void exportFromSender(SettingsTransfer::Choice choice)
    {
        // The sender stays installed afterwards, so a test that goes on to import has to install
        // the receiver first.
        sender.install();
        SettingsTransfer out(*sender.root);
        // The mode is set before the file is opened, because an export opens a file that need not
        // exist yet.
        out.setExportMode(true);
        ASSERT_TRUE(out.OpenFile(exportFile(), false));
        ASSERT_TRUE(out.ExportToFolder(choice, false));
    }
    // The same name is entered for every group, so one choice covers all kinds. Templates,
    // annotations and job buttons are left at their starting values, and a test that wants them
    // ticks them itself.
    static SettingsTransfer::Choice alphaOnly()
    {
        SettingsTransfer::Choice choice;
        choice.entry = SettingsTransfer::SelectedItems;
        for (QStringList& names : choice.names)
            names = {q("Alpha")};
        return choice;
    }

    TransferWorkstation sender;
    TransferWorkstation receiver;
    // The export goes to a folder outside both workstations, so it is the one place the two have
    // in common.
    TempFolder exportFolder;
};

// The export takes Alpha of each kind, and the import then takes everything the file holds. The
// result is compared twice: once in the running configuration, and once after the receiver has
// been read from disk again, which shows that the import was also saved.
TEST_F(SettingsTransferTest, ExportedItemsArriveEqualKeyByKeyOnAnotherWorkstation)
{
    sender.start();
    makeItems();
    // The receiver has an Alpha job of its own, which the import replaces, and a job of
    // its own that stays.
    receiver.start();
    // The name is in lower case, so the import has to match the sender's "Alpha" across case in
    // order to replace this job.
    ASSERT_NE(transferAdd(receiver.user().Jobs(), q("alpha")), nullptr);
    ASSERT_NE(transferAdd(receiver.user().Jobs(), q("Keep")), nullptr);
    ASSERT_NO_FATAL_FAILURE(exportFromSender(alphaOnly()));

    // Exporting left the sender installed, and the import has to run against the receiver.
    receiver.install();
    SettingsTransfer in(*receiver.root);
    in.setExportMode(false);
    // An empty text means there is no objection to the file. The question can be put before the
    // file is opened.
    ASSERT_EQ(SettingsTransfer::ImportFileProblem(exportFile()), QString());
    ASSERT_TRUE(in.OpenFile(exportFile(), false));
    EXPECT_FALSE(in.FileOffersRestore()) << "an export file is no whole configuration";
    for (const TransferKind& kind : transferKinds())
        EXPECT_EQ(in.FileNames(kind.group), QStringList{q("Alpha")})
            << SettingsTransfer::GroupName(kind.group).toStdString() << ": only what was chosen";
    SettingsTransfer::Choice all;
    // All items here means all items of the file. Since only Alpha was exported, Beta must still
    // be missing afterwards.
    all.entry = SettingsTransfer::AllItems;
    TransferProgressRecord progress;
    // The import is given a pointer to the record, so the record has to live until the import has
    // returned.
    in.setProgress(&progress);
    ASSERT_TRUE(in.ImportItems(all));
    // Six items; the four kinds with copy events show each item, counted from 0.
    EXPECT_EQ(progress.lines,
              (QStringList{q("show Importing Settings... max 6 delay 10 box"), q("Copying Job \"Alpha\" = 0"),
                           q("Copying ZDX \"Alpha\" = 1"), q("Copying Route \"Alpha\" = 2"),
                           q("Copying Upload \"Alpha\" = 3"), q("complete Import Successful")}));

    // In the running configuration, and again as the next session reads the file.
    for (int session = 0; session < 2; ++session) {
        // The first pass looks at the objects the import left in memory. The second throws them
        // away and reads the file, so a value that was applied but never saved fails only there.
        if (session == 1) {
            ASSERT_NO_FATAL_FAILURE(receiver.load());
        }
        for (const TransferKind& kind : transferKinds()) {
            const std::string what = SettingsTransfer::GroupName(kind.group).toStdString() +
                                     (session ? " (next session)" : " (running)");
            // Each side is looked up with its own root installed, since a lookup may load the
            // item. Installing the other root afterwards destroys nothing, so both pointers remain
            // usable for the comparison.
            sender.install();
            SettingsObject* sent = kind.find(sender.user(), q("Alpha"));
            receiver.install();
            SettingsObject* arrived = kind.find(receiver.user(), q("Alpha"));
            ASSERT_NE(sent, nullptr) << what;
            ASSERT_NE(arrived, nullptr) << what;
            transferExpectSame(*arrived, *sent, what);
            if (kind.compareOwned) kind.compareOwned(*arrived, *sent, what);
            // The sender does have a Beta, so finding none here shows that the selection was
            // respected.
            EXPECT_EQ(kind.find(receiver.user(), q("Beta")), nullptr) << what << ": Beta was not chosen";
        }
        EXPECT_TRUE(receiver.user().Jobs().Contains(q("Keep")));
    }
}

// Besides the items, the export carries a template image, two of three job button pages and the
// annotation settings. Each of them is ticked separately, once for the export and once more for
// the import.
TEST_F(SettingsTransferTest, TemplateImagesJobButtonPagesAndAnnotationsTravelWhenTicked)
{
    sender.start();
    makeItems();
    auto* zdx = static_cast<ZDX_Class*>(sender.user().ZDXS().Item(q("Alpha")).get());
    // This replaces the sample text from makeItems() with the bare name of an image that is
    // written to the Templates folder below.
    zdx->setTemplatePath(q("alpha.tif"));
    ASSERT_TRUE(zdx->Save());
    // The length is given because the data holds a zero byte; without it the array would end after
    // "II*". The 22 bytes are the 21 written here and the zero that closes the literal.
    const QByteArray image("II*\0 a template image", 22);
    sender.folder.write(q("data/Templates/alpha.tif"), image);
    for (int32_t page = 0; page < 3; ++page) {
        // Group names come in pairs, two to a page, so index 2 * page is the first name of a page.
        // For the third page, counted as 2, that is index 4.
        sender.user().setJobButtonGroupName(q("Group %1").arg(page), 2 * page);
        sender.user().setJobButtonName(page * UserSettings_Class::JobButtonsPerPageCount(), q("Alpha"));
    }
    // Every annotation key: the keys kept in [Annotations].
    const auto keys = sender.user().kind().keys();
    // The slots are gathered from the key table rather than listed by hand, so a new annotation
    // key is covered without a change here. A key may have no section, so the pointer is tested
    // before it is turned into a string view.
    QList<SettingsKind::Slot> annotationSlots;
    for (const SettingsKind::Slot& slot : sender.user().kind().slots())
        if (const char* section = keys[size_t(slot.key)].options.section;
            section && std::string_view(section) == "Annotations")
            annotationSlots << slot;
    // If no key were found, the comparison at the end would loop over nothing and pass.
    ASSERT_FALSE(annotationSlots.isEmpty());
    for (const SettingsKind::Slot& slot : annotationSlots)
        sender.user().setValue(slot.key, transferSample(keys[size_t(slot.key)], slot.key, 3), slot.index);
    ASSERT_TRUE(sender.user().Save());

    SettingsTransfer::Choice choice = alphaOnly();
    choice.templates = choice.annotations = true;
    choice.jobButtons = true;
    receiver.start();
    {
        // The exporter lives in its own block, so it is gone before the receiver opens the file.
        sender.install();
        SettingsTransfer out(*sender.root);
        out.setExportMode(true);
        // Pages 1 and 3 are chosen; they become pages 1 and 2 of the file.
        out.setPageChooser([](const QString& caption, const QString&, const QStringList& lines) {
            EXPECT_EQ(caption, q("Export Job Button Pages"));
            EXPECT_EQ(lines.value(0), q("Page 1: Group 0"));
            // The chooser answers with positions counted from 0, while the lines it is shown count
            // pages from 1.
            return std::optional<QList<int32_t>>(QList<int32_t>{0, 2});
        });
        ASSERT_TRUE(out.OpenFile(exportFile(), false));
        ASSERT_TRUE(out.ExportToFolder(choice, false));
    }
    // In the export the image lies directly beside the settings file, not in a Templates folder as
    // on a workstation.
    EXPECT_EQ(TempFolder::read(exportFolder.file(q("alpha.tif"))), image)
        << zdx->TemplatePath().toStdString();

    receiver.install();
    SettingsTransfer in(*receiver.root);
    in.setExportMode(false);
    ASSERT_TRUE(in.OpenFile(exportFile(), false));
    EXPECT_TRUE(in.FileHasSection(q("job buttons")));
    EXPECT_TRUE(in.FileHasSection(q("Annotations")));
    SettingsTransfer::Choice all;
    all.entry = SettingsTransfer::AllItems;
    all.templates = all.annotations = all.jobButtons = true;
    ASSERT_TRUE(in.ImportItems(all));
    // On arrival the image goes into the receiver's own Templates folder, although it lay beside
    // the file in the export.
    EXPECT_EQ(TempFolder::read(receiver.folder.file(q("data/Templates/alpha.tif"))), image);
    const int32_t perPage = UserSettings_Class::JobButtonsPerPageCount();
    // The exported pages were closed up: "Group 2" belonged to the third page, at index 4, and now
    // stands at index 2 as the first name of page 2. The empty texts are the second names of the
    // two pages.
    EXPECT_EQ(receiver.user().JobButtonGroupNames(false).mid(0, 4),
              (QStringList{q("Group 0"), QString(), q("Group 2"), QString()}));
    EXPECT_EQ(receiver.user().JobButtonName(0), q("Alpha"));
    // This is the first button of page 2, which holds what was on page 3 of the sender.
    EXPECT_EQ(receiver.user().JobButtonName(perPage), q("Alpha"));
    EXPECT_EQ(receiver.user().JobButtonName(2 * perPage), QString()) << "page 3 of the file is empty";
    for (const SettingsKind::Slot& slot : annotationSlots)
        EXPECT_EQ(receiver.user().value(slot.key, slot.index), sender.user().value(slot.key, slot.index))
            << keys[size_t(slot.key)].property;
}

// Importing chosen job-button pages: pages 2 and 4 come from the file, every other page of
// the running configuration is empty afterwards.
TEST_F(SettingsTransferTest, ChosenJobButtonPagesReplaceEveryPage)
{
    const int32_t perPage = UserSettings_Class::JobButtonsPerPageCount();
    sender.start();
    makeItems();
    for (int32_t page = 0; page < 4; ++page) {
        sender.user().setJobButtonGroupName(q("Sent %1").arg(page + 1), 2 * page);
        // The sender uses the last button of each page and the receiver below uses the first. An
        // old button left behind therefore cannot be hidden by an imported one.
        sender.user().setJobButtonName(page * perPage + perPage - 1, q("Alpha"));
    }
    ASSERT_TRUE(sender.user().Save());
    SettingsTransfer::Choice choice = alphaOnly();
    choice.entry = SettingsTransfer::AllItems;
    choice.jobButtons = true;
    ASSERT_NO_FATAL_FAILURE(exportFromSender(choice));

    receiver.start();
    ASSERT_NE(transferAdd(receiver.user().Jobs(), q("Own")), nullptr);
    for (int32_t page = 0; page < 4; ++page) {
        receiver.user().setJobButtonGroupName(q("Own %1").arg(page + 1), 2 * page);
        receiver.user().setJobButtonName(page * perPage, q("Own"));
    }
    SettingsTransfer in(*receiver.root);
    in.setExportMode(false);
    QStringList offered;
    // The chooser runs inside ImportItems() and keeps the offered lines in a variable of the test,
    // so they can be compared once the import has returned.
    in.setPageChooser([&](const QString& caption, const QString& prompt, const QStringList& lines) {
        EXPECT_EQ(caption, q("Import Job Button Pages"));
        EXPECT_EQ(prompt, q("Select Job Button Pages to Import"));
        offered = lines;
        return std::optional<QList<int32_t>>(QList<int32_t>{1, 3});
    });
    ASSERT_TRUE(in.OpenFile(exportFile(), false));
    SettingsTransfer::Choice pages;
    pages.entry = SettingsTransfer::SelectedItems;
    // The imported buttons name the job Alpha, so that job is imported along with them.
    pages.names[SettingsTransfer::Jobs] = {q("Alpha")};
    pages.jobButtons = true;
    ASSERT_TRUE(in.ImportItems(pages));
    // "Page 5" has no group names and is shown by its number alone. Only the first five lines are
    // compared because further pages follow.
    EXPECT_EQ(offered.mid(0, 5), (QStringList{q("Page 1: Sent 1"), q("Page 2: Sent 2"), q("Page 3: Sent 3"),
                                              q("Page 4: Sent 4"), q("Page 5")}));
    const QStringList groups = receiver.user().JobButtonGroupNames(false);
    // Chosen pages keep their place in an import, unlike in an export, where they are closed up.
    // Page 2 has its first name at index 2 and page 4 at index 6; the receiver's own names on
    // pages 1 and 3 are gone.
    EXPECT_EQ(groups.mid(0, 8), (QStringList{QString(), QString(), q("Sent 2"), QString(), QString(),
                                             QString(), q("Sent 4"), QString()}));
    for (int32_t page = 0; page < 4; ++page) {
        const bool imported = page == 1 || page == 3;
        EXPECT_EQ(receiver.user().JobButtonName(page * perPage + perPage - 1),
                  imported ? q("Alpha") : QString())
            << page;
        // The receiver's own button is gone from the imported pages as well, so a page is replaced
        // as a whole and not merged.
        EXPECT_EQ(receiver.user().JobButtonName(page * perPage), QString()) << page;
    }
}

// A whole configuration is exported as a plain copy, so the result is compared byte for byte with
// the settings file instead of key by key.
TEST_F(SettingsTransferTest, TheWholeFileBackupIsTheSettingsFileAsItIs)
{
    sender.start();
    makeItems();
    // The running configuration is saved first, so the file on disk holds the items when it is
    // copied.
    ASSERT_TRUE(sender.root->Save(true));
    SettingsTransfer out(*sender.root);
    out.setExportMode(true);
    ASSERT_TRUE(out.OpenFile(exportFile(), false));
    SettingsTransfer::Choice whole;
    whole.entry = SettingsTransfer::WholeConfiguration;
    ASSERT_TRUE(out.ExportToFolder(whole, false));
    EXPECT_EQ(TempFolder::read(exportFile()), sender.settingsBytes());
    EXPECT_EQ(SettingsTransfer::RestoreFileProblem(exportFile()), QString()) << "and it can be restored";
}

// Exporting with the template images ticked onto a disk with room for the settings but
// not for an image: the export fails and says why, rather than reporting success for an
// export whose image is missing. The same holds for the whole-file backup.
TEST_F(SettingsTransferTest, AnExportWhoseTemplateImageCannotBeWrittenFails)
{
    sender.start();
    makeItems();
    auto* zdx = static_cast<ZDX_Class*>(sender.user().ZDXS().Item(q("Alpha")).get());
    zdx->setTemplatePath(q("alpha.tif"));
    ASSERT_TRUE(zdx->Save());
    ASSERT_TRUE(sender.root->Save(true));
    // An image larger than the disk it is to go to.
    sender.folder.write(q("data/Templates/alpha.tif"), QByteArray(1024 * 1024, 'i'));
    SmallFileSystem disk(exportFolder.file(q("small")), 512);
    // Where the small disk cannot be mounted, the test is skipped rather than failed, since the
    // export was not tried at all.
    if (!disk.mounted()) GTEST_SKIP() << disk.failure().toStdString();

    struct ExportCase
    {
        const char* name;
        SettingsTransfer::Choice choice;
    };
    SettingsTransfer::Choice items = alphaOnly();
    items.templates = true;
    SettingsTransfer::Choice whole;
    whole.entry = SettingsTransfer::WholeConfiguration;
    whole.templates = true;
    const ExportCase cases[] = {{"chosen items", items}, {"whole file", whole}};
    for (const ExportCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases write to the same disk. Room is made before each one, so that the second does
        // not fail because of what the first left there.
        ASSERT_TRUE(disk.makeRoom());
        sender.install();
        SettingsTransfer out(*sender.root);
        out.setExportMode(true);
        const QString file = disk.path() + q("/Moved.cfg");
        // The result is not looked at, because in the first case there is no file to remove.
        QFile::remove(file);
        TransferProgressRecord progress;
        out.setProgress(&progress);
        ASSERT_TRUE(out.OpenFile(file, false));
        EXPECT_FALSE(out.ExportToFolder(c.choice, false));
        // last() may not be called on an empty list, so a run that reported nothing has to stop
        // here.
        ASSERT_FALSE(progress.lines.isEmpty());
        // The return value alone does not reach the user, so the closing line of the progress
        // window has to carry the failure too. Only its beginning is compared; the rest of the
        // wording is left open.
        EXPECT_TRUE(progress.lines.last().startsWith(q("complete Export Failed: not ")))
            << progress.lines.last().toStdString();
    }
}

TEST_F(SettingsTransferTest, TemplateNamesThatLeaveTheFolderAreNotFollowed)
{
    receiver.start();
    // A file from elsewhere whose ZDX names an image outside the import folder.
    const QString outside = exportFolder.write(q("secret.tif"), "outside");
    const QString file = exportFolder.write(
        q("in/Foreign.cfg"), "[INFO]\r\nName=Velmora\r\n\r\n[ZDX]\r\nZDXNames=\"Evil\"\r\n\r\n[ZDX_Evil]"
                             "\r\nTemplatePath=\"../secret.tif\"\r\n");
    SettingsTransfer in(*receiver.root);
    in.setExportMode(false);
    ASSERT_TRUE(in.OpenFile(file, false));
    SettingsTransfer::Choice all;
    all.entry = SettingsTransfer::AllItems;
    all.templates = true;
    // The import still counts as successful: the ZDX itself arrives and just its image is left
    // behind.
    EXPECT_TRUE(in.ImportItems(all));
    EXPECT_TRUE(receiver.user().ZDXS().Contains(q("Evil")));
    // Joined to the receiver's Templates folder, "../secret.tif" would end up here, one level
    // above it.
    EXPECT_FALSE(QFileInfo::exists(receiver.folder.file(q("data/secret.tif"))));
    EXPECT_TRUE(QDir(receiver.templates()).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(outside));
}

// An imported item whose name the settings file cannot hold, or that leads out of a
// workflow folder, is refused with a log line naming it; the other items arrive.
TEST_F(SettingsTransferTest, ImportedNamesThatBreakTheNameRuleAreRefusedAndTheRestArrives)
{
    receiver.start();
    const QString file = exportFolder.write(
        q("Names.cfg"),
        "[INFO]\r\nName=Velmora\r\n\r\n[Settings]\r\nSettingNames=\"..;Good;a/b\"\r\n\r\n"
        "[Settings_..]\r\nEnableInputQueuePolling=True\r\n\r\n[Settings_Good]\r\n"
        "EnableInputQueuePolling=True\r\n\r\n[Settings_a/b]\r\nEnableInputQueuePolling=True\r\n\r\n"
        "[ZDX]\r\nZDXNames=\"Box'1;North\"\r\n\r\n[ZDX_Box'1]\r\nZDX_IndexCount=0\r\n\r\n"
        "[ZDX_North]\r\nZDX_IndexCount=0\r\n");
    SettingsTransfer in(*receiver.root);
    in.setExportMode(false);
    ASSERT_TRUE(in.OpenFile(file, false));
    // The forbidden name is still listed when the file is read, so the refusal takes place during
    // the import and not before.
    ASSERT_TRUE(in.FileNames(SettingsTransfer::Jobs).contains(q("..")));
    SettingsTransfer::Choice all;
    all.entry = SettingsTransfer::AllItems;
    // The log is emptied so that the lines read below come from this import.
    clearLog();
    // False does not mean that nothing was imported: Good and North arrive all the same, as the
    // checks below show.
    EXPECT_FALSE(in.ImportItems(all));
    const QStringList lines = texts();
    for (const char* refused : {"..", "a/b", "Box'1"}) {
        const QString line = q("Refused to copy \"%1\"").arg(QString::fromUtf8(refused));
        EXPECT_TRUE(
            std::any_of(lines.cbegin(), lines.cend(), [&](const QString& t) { return t.contains(line); }))
            << refused << "\n"
            << lines.join(u'\n').toStdString();
    }
    // The names are checked against the file as the next session reads it. This destroys the root
    // that the transfer object was made with, so that object must not be used any more.
    receiver.load();
    const QStringList jobs = receiver.user().Jobs().names();
    EXPECT_TRUE(jobs.contains(q("Good")));
    EXPECT_FALSE(jobs.contains(q("..")));
    EXPECT_FALSE(jobs.contains(q("a/b")));
    EXPECT_TRUE(receiver.user().ZDXS().Contains(q("North")));
    EXPECT_FALSE(receiver.user().ZDXS().Contains(q("Box'1")));
    // "Box" is what would be left if the name were cut at the apostrophe; such a shortened item
    // must not appear either.
    EXPECT_FALSE(receiver.user().ZDXS().Contains(q("Box")));
}

// Files that must be refused, whatever is asked of them.
struct RefusedFile
{
    // This is also used as the file name, with .cfg added, and as the label of the case in
    // failures.
    const char* name;
    QByteArray bytes;     // empty: no file at all
    const char* itemsWhy; // the reason for an item import ("" when items may be imported)
    const char* wholeWhy; // the reason for replacing the whole configuration
};

TEST_F(SettingsTransferTest, DamagedOrForeignFilesAreRefusedWithTheirReasonAndChangeNothing)
{
    // The two reasons are separate because a file can be fit for one use and not the other: the
    // "export" row may give its items but cannot replace the whole configuration. The "binary" row
    // states its length of 20 because its data contains zero bytes.
    const RefusedFile files[] = {
        {"missing", QByteArray(), "does not exist", "does not exist"},
        {"damaged", QByteArray("[Settings]\r\nUseWorkstationSettings=True\r\nSettingNames=\"A\x01\x02\"\r\n"),
         "damaged", "damaged"},
        {"binary", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\x01\0", 20), "damaged", "damaged"},
        {"foreign", QByteArray("[Desktop Entry]\r\nName=Other\r\nExec=other\r\n"),
         "not a Velmora settings file", "not a whole Velmora settings file"},
        {"export", QByteArray("[INFO]\r\nName=Velmora\r\n\r\n[Settings]\r\nSettingNames=\"A\"\r\n"), "",
         "not a whole Velmora settings file"},
    };
    sender.start();
    makeItems();
    ASSERT_TRUE(sender.root->Save(true));
    const QByteArray before = sender.settingsBytes();
    // Hidden files are included, so that a temporary file with a leading dot would be noticed as
    // well.
    const QStringList filesBefore = QDir(sender.folder.path()).entryList(QDir::Files | QDir::Hidden);
    for (const RefusedFile& f : files) {
        SCOPED_TRACE(f.name);
        const QString path = exportFolder.file(q(f.name) + q(".cfg"));
        // The "missing" row has no bytes and is not written, so its path leads to no file.
        if (!f.bytes.isEmpty()) exportFolder.write(q(f.name) + q(".cfg"), f.bytes);
        ProfileFile::DropCache();
        const QString itemsWhy = SettingsTransfer::ImportFileProblem(path);
        if (*f.itemsWhy)
            EXPECT_TRUE(itemsWhy.contains(q(f.itemsWhy))) << itemsWhy.toStdString();
        else
            EXPECT_EQ(itemsWhy, QString());

        SettingsTransfer in(*sender.root);
        in.setExportMode(false);
        // A missing or damaged file does not open; the restore must refuse it all the same.
        DropResult(in.OpenFile(path, false), "the case is the restore's refusal, open or not");
        const SettingsTransfer::RestoreOutcome outcome = in.RestoreWholeConfiguration(true);
        EXPECT_FALSE(outcome.replaced);
        EXPECT_TRUE(outcome.reason.contains(q(f.wholeWhy))) << outcome.reason.toStdString();
        // No backup is listed, so the refusal comes before the first copy is made.
        EXPECT_TRUE(outcome.backups.isEmpty());
        EXPECT_EQ(sender.settingsBytes(), before) << "the settings file is byte for byte as it was";
        EXPECT_EQ(QDir(sender.folder.path()).entryList(QDir::Files | QDir::Hidden), filesBefore)
            << "no copy or temporary file is left beside it";
        EXPECT_TRUE(sender.user().Jobs().Contains(q("Alpha"))) << "the running configuration keeps its items";
    }
}

TEST_F(SettingsTransferTest, ReplacingTheWholeConfigurationKeepsThreeBackupsAndLoadsTheNewOne)
{
    // The receiver's whole settings file replaces the sender's.
    receiver.start();
    // This job exists only on the receiver and Alpha only on the sender, so the two names tell
    // which configuration is in force after the replacement.
    ASSERT_NE(transferAdd(receiver.user().Jobs(), q("FromElsewhere")), nullptr);
    ASSERT_TRUE(receiver.root->Save(true));
    sender.start();
    makeItems();
    ASSERT_TRUE(sender.root->Save(true));
    // The old file and the backup folder are noted before the restore, because afterwards the same
    // calls answer with the new configuration.
    const QByteArray old = sender.settingsBytes();
    const QString oldBackupFolder = QDir::cleanPath(sender.user().BackupPath());

    SettingsTransfer in(*sender.root);
    in.setExportMode(false);
    ASSERT_EQ(SettingsTransfer::RestoreFileProblem(receiver.settingsFile()), QString());
    ASSERT_TRUE(in.OpenFile(receiver.settingsFile(), false));
    EXPECT_TRUE(in.FileOffersRestore());
    const SettingsTransfer::RestoreOutcome outcome = in.RestoreWholeConfiguration(false);
    ASSERT_TRUE(outcome.replaced) << outcome.reason.toStdString();

    // The entries are read by position below, so the number has to be right first. Positions 0 and
    // 1 lie beside the settings file, the first with a time stamp in front of the name and the
    // second with a fixed name; position 2 lies in the backup folder.
    ASSERT_EQ(outcome.backups.size(), 3);
    EXPECT_EQ(outcome.backups.at(1), sender.folder.file(q("Velmora_Backup.cfg")));
    EXPECT_TRUE(QFileInfo(outcome.backups.at(0)).fileName().endsWith(q("_Velmora.cfg")));
    EXPECT_EQ(QFileInfo(outcome.backups.at(0)).path(), sender.folder.path());
    EXPECT_EQ(QFileInfo(outcome.backups.at(2)).path(), oldBackupFolder)
        << "the backup folder of the old settings";
    EXPECT_TRUE(QFileInfo(outcome.backups.at(2)).fileName().startsWith(q("Velmora_")));
    // All three hold the same old contents, so any one of them is enough to go back.
    for (const QString& backup : outcome.backups)
        EXPECT_EQ(TempFolder::read(backup), old) << backup.toStdString();
    EXPECT_FALSE(QFileInfo::exists(sender.settingsFile() + q(".~tmp")));

    // The sender's root is the same object as before and already shows the new items, so the
    // replacement takes effect without a new session.
    EXPECT_TRUE(sender.user().Jobs().Contains(q("FromElsewhere")));
    EXPECT_FALSE(sender.user().Jobs().Contains(q("Alpha")));
    ASSERT_NO_FATAL_FAILURE(sender.load());
    EXPECT_TRUE(sender.user().Jobs().Contains(q("FromElsewhere"))) << "the next session reads the new file";
}

// An import file's counts are outside input: counts no stored ZDX could have do not make
// the import run without end.
TEST_F(SettingsTransferTest, HugeCountsInAnImportFileAreNotWalked)
{
    receiver.start();
    // 2000000000 still fits a signed 32-bit integer, whose largest value is 2147483647. The counts
    // are therefore read as ordinary numbers, and a loop that trusted them would really run that
    // long.
    const QString file = exportFolder.write(
        q("Big.cfg"), "[INFO]\r\nName=Velmora\r\n\r\n[ZDX]\r\nZDXNames=\"Big\"\r\n\r\n[ZDX_Big]\r\n"
                      "ZDX_IndexCount=2000000000\r\nTemplatePageCount=2000000000\r\n\r\n[ZDX_Big_Groups]\r\n"
                      "ZDX_OMRCount=2000000000\r\n");
    SettingsTransfer in(*receiver.root);
    in.setExportMode(false);
    ASSERT_TRUE(in.OpenFile(file, false));
    SettingsTransfer::Choice all;
    all.entry = SettingsTransfer::AllItems;
    EXPECT_TRUE(in.ImportItems(all));
    const auto zdx = receiver.user().ZDXS().Item(q("Big"));
    ASSERT_NE(zdx, nullptr);
    // A count out of range leaves the list empty; it is not cut down to some largest allowed
    // number. The ZDX itself is still imported.
    EXPECT_EQ(zdx->Fields().Count(), 0);
    EXPECT_EQ(zdx->TemplatePages().Count(), 0);
    EXPECT_EQ(zdx->OMRGroups().Count(), 0);
}

TEST(SettingsTransferNames, PageLinesAndExportFileNames)
{
    // With two group names to a page, 28 names make the 14 lines expected below.
    QStringList groups(28);
    groups[0] = q("Post");
    groups[1] = q("Fax");
    groups[3] = q("Mail");
    const QStringList lines = SettingsTransfer::JobButtonPageLabels(groups);
    ASSERT_EQ(lines.size(), 14);
    // A slash appears only when both names of a page are filled. Page 2 has an empty first name
    // and shows "Mail" alone, and a page without names shows just its number.
    EXPECT_EQ(lines.mid(0, 3), (QStringList{q("Page 1: Post/Fax"), q("Page 2: Mail"), q("Page 3")}));

    const struct
    {
        // Blanks around the name are dropped and the last extension is replaced, so " a.b.ini "
        // becomes "a.b.cfg". A .cfg extension keeps its spelling, as in "Moved.CFG". When no name
        // is left, as with blanks or a bare ".cfg", the default name is used.
        const char* typed;
        const char* applied;
    } names[] = {{"settings.txt", "settings.cfg"}, {"  ", "Velmora.cfg"},   {"Moved", "Moved.cfg"},
                 {"Moved.CFG", "Moved.CFG"},       {".cfg", "Velmora.cfg"}, {" a.b.ini ", "a.b.cfg"}};
    for (const auto& n : names)
        EXPECT_EQ(SettingsTransfer::ExportFileName(q(n.typed), q("Velmora.cfg")), q(n.applied)) << n.typed;

    // Month, day and time all have a single digit, so the expected names also show that each part
    // is padded with a zero. The suffix form puts the stamp before the extension, so the file
    // keeps its type.
    const QDateTime when(QDate(2026, 3, 4), QTime(5, 6, 7));
    EXPECT_EQ(SettingsTransfer::StampedPrefixName(q("Velmora.cfg"), when), q("20260304_050607_Velmora.cfg"));
    EXPECT_EQ(SettingsTransfer::StampedSuffixName(q("Velmora.cfg"), when), q("Velmora_20260304_050607.cfg"));
}

} // namespace
