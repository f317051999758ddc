/*
 * Keeps the settings record of a user and the six collections that hang on it, all on one settings
 * store. A load reads the record while the collections are still empty, then loads each collection
 * and sets its current-item name again, so that the name is checked against real items. A save
 * runs the same key copy with the store as the target. On the way, adjustAccess changes single
 * reads and writes, and two flags choose between [Settings] and the newer sections. The rest moves
 * button pages and annotations between stores, builds working-file paths and edits the short
 * lists.
 */
#include "settings/UserSettings_Class.h"

#include "foundation/AppError.h"
#include "foundation/Array_Code.h"
#include "foundation/Common_Functions_Text.h"
#include "foundation/Debug_Code.h"
#include "foundation/SettingsStore_Class.h"
#include "foundation/SystemFolders_Class.h"
#include "foundation/Trap.h"
#include "platform/system/FileSystem.h"
#include "settings/Barcode_Collection.h"
#include "settings/JobsSettings_Collection.h"
#include "settings/Report_Collection.h"
#include "settings/RootSettings.h"
#include "settings/Routing_Collection.h"
#include "settings/Uploads_Collection.h"
#include "settings/VelmoraSettings_Class.h"
#include "settings/ZDX_Collection.h"

#include <QCoreApplication>
#include <QScopedValueRollback>

#include <algorithm>
#include <cstring>
#include <functional>

namespace {
const QString kUserSettingsClassModule = QStringLiteral("UserSettings_Class");
const QString kUserSettingsSection = QStringLiteral("Settings");
const QString kAnnotations = QStringLiteral("Annotations");
const QString kJobButtons = QStringLiteral("Job Buttons");
const QString kJobButtonNamesKey = QStringLiteral("JobButtonNames");
// The number added to this stem counts from 0 with two groups to a page, so page 3 has the groups
// 4 and 5.
const QString kGroupNameStem = QStringLiteral("JobButtonGroupName");
const QString kStampTextStem = QStringLiteral("StampTool_Text");
// A line break inside a stamp text, as it is stored on the text's one line.
const QString kStoredLineBreak = QStringLiteral("\\013");

[[nodiscard]] bool storedIn(const KeyEntry& entry, const char* section)
{
    // A key without a fixed section has a null pointer here, which strcmp must not be given.
    return entry.options.section && std::strcmp(entry.options.section, section) == 0;
}

// Splits the lists the record keeps as one text, such as the recent files and the job-button
// names. They are joined with a bare semicolon, so an entry must not contain one.
QStringList splitList(const QString& text)
{
    return Array_Code::SplitToArray(text, QStringLiteral(";"));
}

// The job-button names of a list text, at most MaxJobButtons of them.
QString cutJobButtonNames(const QString& text)
{
    // A list within the limit goes back as the very text that came in. In a longer one the
    // position of a name is its button number, so the cut drops the buttons with the highest
    // numbers.
    QStringList names = splitList(text);
    if (names.size() <= UserSettings_Class::MaxJobButtons) return text;
    names.resize(UserSettings_Class::MaxJobButtons);
    return names.join(u';');
}

// Puts a stamp text on one line for the file. A CR LF pair has to go before the single characters:
// taken the other way round, "a", CR, LF, "b" would get two stored breaks in place of one.
QString storedStampText(QString text)
{
    // Windows line ends first, then the lone ones a text box of this platform gives.
    text.replace(QStringLiteral("\r\n"), kStoredLineBreak);
    text.replace(u'\r', kStoredLineBreak);
    text.replace(u'\n', kStoredLineBreak);
    return text;
}

// Accepts an extension with or without its dot: "txt" and ".txt" both give "name.txt", and an
// empty one gives the path unchanged, without a trailing dot.
QString withExtension(const QString& path, const QString& extension)
{
    if (extension.isEmpty() || extension.startsWith(u'.')) return path + extension;
    return path + u'.' + extension;
}

// What assigning a current-item name found in its collection.
enum class CurrentItem { NoItems, Found, FellBack, Missing };

// Looks a name up and loads the item it names, or else the built-in item, unless it is loaded
// already. An empty collection is reported apart from a missing name, because it says nothing
// about whether the name is right. beforeFallback runs before the built-in item is loaded, so its
// log line precedes those of that load. A failed load does not change the answer, which tells only
// which item was found.
template <typename Collection>
CurrentItem findCurrentItem(Collection& items, const QString& name,
                            const std::function<void()>& beforeFallback)
{
    if (items.Count() == 0) return CurrentItem::NoItems;
    if (const auto item = items.Item(name)) {
        if (!item->isLoaded())
            DropResult(item->Load(), "a read: its load logs a failure and the item is read again when used");
        return CurrentItem::Found;
    }
    const auto builtIn = items.Item(DefaultItemName);
    if (!builtIn) return CurrentItem::Missing;
    beforeFallback();
    if (!builtIn->isLoaded())
        DropResult(builtIn->Load(), "a read: its load logs a failure and the item is read again when used");
    return CurrentItem::FellBack;
}

// The messages of a current-item name that is not in its collection.
struct CurrentItemTexts
{
    int key;
    const char* fallback; // after "'" & name
    const char* missing;  // before the name when "_Default" is missing too
};
// One row per property that names a current item. adjustAccess uses the table to recognise these
// keys, so a new one needs a row here and a case in checkCurrentItem; without the row its name is
// never checked.
constexpr CurrentItemTexts kCurrentItemTexts[] = {
    {UserSettings_Class::Key_LastSettingName, "' not found using default job as current job", "Jobs '"},
    {UserSettings_Class::Key_LastRoutingName, "' not found using default route as current route", "Routes '"},
    {UserSettings_Class::Key_LastUploadName, "' not found using default upload as current upload",
     "Uploads '"},
    {UserSettings_Class::Key_LastZDXName, "' not found using default zdx as current zdx", "ZDXs '"},
    {UserSettings_Class::Key_LastReportName, "' not found using default report as current report",
     "Reports '"},
    {UserSettings_Class::Key_LastBarcodeName, "' not found using default barcode as current barcode",
     "Barcodes '"},
};

const CurrentItemTexts* currentItemTexts(int key)
{
    for (const CurrentItemTexts& t : kCurrentItemTexts)
        if (t.key == key) return &t;
    return nullptr;
}

// The user settings record of the program (the root object's), or the given record
// while there is no root object.
UserSettings_Class& programRecord(UserSettings_Class& self)
{
    UserSettings_Class* program = UserSettingsIfLoaded();
    return program ? *program : self;
}
} // namespace

const SettingsKind& UserSettings_Class::Kind()
{
    // The section prefix and the defaults section are empty because the record has no name from
    // which to form a section of its own, unlike the items in its collections.
    static const SettingsKind kind(kUserSettingsClassModule, QStringLiteral("User Settings"), QString(), QString(),
                                   keyEntries());
    return kind;
}

// The collections start empty and without a store. Until they are loaded, a current-item name
// cannot be checked and is kept as it is.
UserSettings_Class::UserSettings_Class()
    : SettingsObject(Kind()), m_jobs(std::make_unique<JobsSettings_Collection>()),
      m_zdxs(std::make_unique<ZDX_Collection>()), m_routes(std::make_unique<Routing_Collection>()),
      m_uploads(std::make_unique<Uploads_Collection>()), m_reports(std::make_unique<Report_Collection>()),
      m_barcodes(std::make_unique<Barcode_Collection>())
{
}

// Defined here because destroying the unique_ptr members needs the complete collection types,
// which are included above.
UserSettings_Class::~UserSettings_Class() = default;

// ---- Flags and store -------------------------------------------------------------

void UserSettings_Class::setAutoLoad(bool on)
{
    // Settles once per switch where the movable keys are read. One marker key stands for each
    // newer section: when it is present the whole section counts as in use, otherwise its keys are
    // read from [Settings]. Without a store both flags go to false.
    if (on) {
        FastINI_Class* ini = SettingsStore() ? &SettingsStore()->INIFile() : nullptr;
        m_useJobButtonsSection =
            ini && ini->SettingExists(kJobButtons, QStringLiteral("UseJobButtonMenuPage"));
        m_useAnnotationsSection =
            ini && ini->SettingExists(kAnnotations, QStringLiteral("EllipseTool_BackStyle"));
    }
    SettingsObject::setAutoLoad(on);
}

void UserSettings_Class::setAutoSave(bool on)
{
    // Writes always go to the newer sections, also for a record that was read from [Settings].
    // This is how a save moves the keys of an older file.
    if (on) {
        m_useJobButtonsSection = true;
        m_useAnnotationsSection = true;
    }
    SettingsObject::setAutoSave(on);
}

// The record and its collections must work on the same store, so each change is passed on, a null
// store included.
void UserSettings_Class::setSettingsStore(SettingsStore_Class* store)
{
    SettingsObject::setSettingsStore(store);
    m_jobs->setSettingsStore(store);
    m_uploads->setSettingsStore(store);
    m_routes->setSettingsStore(store);
    m_zdxs->setSettingsStore(store);
    m_reports->setSettingsStore(store);
    m_barcodes->setSettingsStore(store);
}

// Raises when there is no store. Methods that trap turn this into a logged false; the two
// job-button page transfers let it reach their caller.
void UserSettings_Class::requireStore() const
{
    if (!SettingsStore()) Err::raise(Err::RefusedOperation, kUserSettingsClassModule, QStringLiteral("No settings store"));
}

// ---- How the user keys differ from the common rule ---------------------------------

QVariant UserSettings_Class::builtInDefault(int key, int index) const
{
    // The property getters are not const, since a read may fetch from the store and update the
    // record, while this override has to be const.
    auto& self = const_cast<UserSettings_Class&>(*this);
    switch (key) {
    case Key_ApplicationDataPath:
        // The data folder follows from where the settings file lies; without a store there is no
        // file to go by, and the default is empty.
        return SettingsStore() ? VelmoraSettings_Class::DataFolderOfSettingsFile(SettingsStore()->FileName())
                               : QString();
    case Key_AuditDirectory:
        return self.ApplicationDataPath();
    case Key_DeleteDirectory:
        // This folder and the fax outbox hang on the data path of the program's record, so another
        // record, with a data path of its own, gets the same two defaults. The audit directory
        // above goes by this record's own path.
        return FileSystem::BuildPath(programRecord(self).ApplicationDataPath(), QStringLiteral("Deleted"));
    case Key_FaxOutboxFolder:
        return FileSystem::BuildPath(programRecord(self).ApplicationDataPath(), QStringLiteral("FaxOutbox"));
    case Key_LastImportExportDirectory:
        return SystemFolders_Class().UserMyDocuments();
    default:
        return SettingsObject::builtInDefault(key, index);
    }
}

// Page 0 is the menu page and exists only while it is switched on; the ordinary pages count from
// 1.
int32_t UserSettings_Class::lowestJobButtonPage()
{
    return UseJobButtonMenuPage() ? 0 : 1;
}

void UserSettings_Class::adjustAccess(KeyAccess& access)
{
    const KeyEntry& entry = keyEntries()[static_cast<size_t>(access.key)];
    // Covers the steps before a read and before a write, the two that carry a section. Both go to
    // the same place, so a key is not read from one section and written to the other while a flag
    // stands.
    if (access.step != KeyAccess::AfterRead) {
        // Read from [Settings] until the file has been saved with the newer sections.
        if ((storedIn(entry, "Annotations") && !m_useAnnotationsSection) ||
            (storedIn(entry, "Job Buttons") && !m_useJobButtonsSection))
            access.section = kUserSettingsSection;
    }

    switch (access.key) {
    case Key_StampToolRecentText:
        if (access.step == KeyAccess::BeforeRead) {
            // Older files number the texts from 1.
            if (!SettingsStore()->SettingExists(access.section, kStampTextStem + u'0'))
                access.storedKey = kStampTextStem + QString::number(access.index + 1);
        } else if (access.step == KeyAccess::AfterRead) {
            // Applies to a held value as well as to one just read: the write step below puts the
            // stored form into the field, so each read has to turn it back.
            access.value = access.value.toString().replace(kStoredLineBreak, QStringLiteral("\r\n"));
        } else {
            access.value = storedStampText(access.value.toString());
        }
        return;
    case Key_RecentFiles:
        // Done only on a read from the store, which cleans up a list written with repeated
        // entries; AddRecentFile keeps the held list free of them.
        if (access.step == KeyAccess::AfterRead && access.fromStore)
            access.value = Array_Code::RemoveDuplicateItems(splitList(access.value.toString())).join(u';');
        return;
    case Key_JobButtonNames:
        if (access.step == KeyAccess::BeforeWrite) {
            // The limit is applied on the way in and on the way out, so a list too long in the
            // file is cut as well.
            access.value = cutJobButtonNames(access.value.toString());
            // The flag is raised by setJobButtonName and ImportJobButtonPagesFrom for the length
            // of one assignment, which then changes the field and not the store, even with
            // auto-save on.
            if (m_jobButtonNamesInMemory) access.write = false;
        } else if (access.step == KeyAccess::AfterRead && access.fromStore) {
            access.value = cutJobButtonNames(access.value.toString());
        }
        return;
    case Key_JobButtonPage: {
        // Before a read there is no page value to limit yet.
        if (access.step == KeyAccess::BeforeRead) return;
        const int32_t lowest = lowestJobButtonPage();
        int32_t page = access.value.toInt();
        // The menu page, when there is one, is shown after every load.
        if (access.step == KeyAccess::AfterRead && access.fromStore && lowest == 0) page = 0;
        // Keeps a page between the lowest one and JobButtonPages. With the menu page off, a stored
        // 0 becomes 1; a number above JobButtonPages becomes JobButtonPages. A held value was cut
        // when it was written, so it is only raised to the lowest page, which can change when the
        // menu page is switched off.
        if (access.step == KeyAccess::BeforeWrite || access.fromStore) page = std::min(page, JobButtonPages);
        access.value = std::max(page, lowest);
        return;
    }
    default:
        break;
    }

    // The remaining keys follow the common rule, apart from the names of current items handled
    // below.
    if (!currentItemTexts(access.key)) return;
    if (access.step == KeyAccess::AfterRead) {
        // An empty name stands for the built-in item, for held values too, so a reader of these
        // properties does not get an empty text.
        if (access.value.toString().isEmpty()) access.value = DefaultItemName;
        if (access.fromStore) {
            // The value read passes through the write's check, as a write would.
            KeyAccess write{KeyAccess::BeforeWrite, access.key, access.index, {}, {}, access.value};
            // Only the name is taken from this local access; its write flag has no effect on the
            // read. The check may load the named item and may log, so a plain read of such a
            // property can do both.
            checkCurrentItem(write);
            access.value = write.value;
        }
    } else if (access.step == KeyAccess::BeforeWrite) {
        checkCurrentItem(access);
    }
}

// Checks a current-item name against its collection and adjusts the access to the outcome: a known
// name passes, an unknown one becomes the built-in item, and a name that cannot be checked stays
// in memory only. The return value says whether the key is such a name at all, not whether the
// item was found.
bool UserSettings_Class::checkCurrentItem(KeyAccess& access)
{
    const CurrentItemTexts* texts = currentItemTexts(access.key);
    if (!texts) return false;
    const QString name = access.value.toString();
    // The log lines name the property by its stored key, such as "LastUploadName" for the upload
    // type when that is the key text in the table.
    const QString procedure = QString::fromUtf8(keyEntries()[static_cast<size_t>(access.key)].key);
    const auto logFallback = [&] {
        Debug_Code::LogError(kUserSettingsClassModule, procedure, u'\'' + name + QString::fromUtf8(texts->fallback));
    };
    CurrentItem found = CurrentItem::NoItems;
    // The collections are of different types, so each key needs its own call of the template.
    switch (access.key) {
    case Key_LastSettingName:
        found = findCurrentItem(*m_jobs, name, logFallback);
        break;
    case Key_LastRoutingName:
        found = findCurrentItem(*m_routes, name, logFallback);
        break;
    case Key_LastUploadName:
        found = findCurrentItem(*m_uploads, name, logFallback);
        break;
    case Key_LastZDXName:
        found = findCurrentItem(*m_zdxs, name, logFallback);
        break;
    case Key_LastReportName:
        found = findCurrentItem(*m_reports, name, logFallback);
        break;
    case Key_LastBarcodeName:
        found = findCurrentItem(*m_barcodes, name, logFallback);
        break;
    default:
        return false;
    }
    switch (found) {
    case CurrentItem::Found:
        break;
    case CurrentItem::FellBack:
        // The write flag is left as it was, so with auto-save the built-in name replaces the
        // unknown one in the store.
        access.value = DefaultItemName;
        break;
    case CurrentItem::Missing:
        Debug_Code::LogError(kUserSettingsClassModule, procedure,
                             QString::fromUtf8(texts->missing) + name + QStringLiteral("' and '") +
                                 DefaultItemName + QStringLiteral("' not found. this will cause errors"));
        // Neither the name nor the built-in item exists. The name is kept in memory and the stored
        // one is not overwritten, so it can still match once the item is there again.
        access.write = false;
        break;
    case CurrentItem::NoItems:
        // While the record itself is loaded its collections are still empty.
        access.write = false;
        break;
    }
    return true;
}

// ---- Load and save ----------------------------------------------------------------

void UserSettings_Class::copyKeys(int first, int last)
{
    for (int key = first; key < last; ++key)
        for (int i = 0; i < keyEntries()[static_cast<size_t>(key)].count(); ++i)
            setValue(key, value(key, i), i);
}

// Loads or saves the record's own keys, not its collections. A failure anywhere inside is logged
// and gives false; fields already copied by then keep their new values.
bool UserSettings_Class::SaveLoadAll(bool save)
{
    const QString done = save ? QStringLiteral("Saved") : QStringLiteral("Loaded");
    Debug_Code::LogMessage((save ? QStringLiteral("Saving") : QStringLiteral("Loading")) +
                               QStringLiteral(" User Settings"),
                           Debug_Code::Info);
    try {
        requireStore();
        // Sets the flags that give copyKeys its direction and puts the former pair back on every
        // way out, also when an error is raised. Switching the wanted flag on also settles which
        // sections are used, so it has to come before the first copy.
        const AutoModeScope mode(*this, !save, save);
        FastINI_Class& ini = SettingsStore()->INIFile();
        {
            const BulkSaveScope bulk(ini);
            // The table is run in three ranges: keys before EllipseToolBackStyle, the annotation
            // keys from there up to ZoomToFit, and the rest. The annotation keys must therefore
            // stay together in the key table, with these two marking the start and the end; a key
            // placed between them is handled as an annotation.
            copyKeys(0, Key_EllipseToolBackStyle);
            // Annotation keys that could not be read are logged and keep their defaults; ones
            // that could not be taken for a save fail the save.
            if (!SaveLoadAnnotations(save) && save)
                Err::raise(SettingsFileError::SaveSection, kUserSettingsClassModule,
                           QStringLiteral("The annotation settings could not be saved"));
            copyKeys(Key_ZoomToFit, KeyCount);
            if (save) {
                // The copies above went to the store; this step writes the sections to the file as
                // one batch. Only the sections listed are written here, so a key given a new fixed
                // section needs its name added.
                FileBatchScope batch(ini);
                for (const char* section : {"Settings", "ZDX", "Upload", "Routing", "Reports", "Barcodes",
                                            "Job Buttons", "Annotations"})
                    ini.SaveSection(QString::fromUtf8(section));
                // Whether the sections reached the file is known only from the commit, so its
                // result decides the outcome of the save.
                if (!batch.commit())
                    Err::raise(SettingsFileError::SaveSection, kUserSettingsClassModule,
                               QStringLiteral("Failed to save setting section to file"));
            } else {
                // Must come after all three copies, which may still read these keys from
                // [Settings].
                removeLegacyKeys();
            }
        }
        Debug_Code::LogMessage(QStringLiteral("User Settings ") + done + QStringLiteral(" Successfully"),
                               Debug_Code::Info);
        return true;
    } catch (const std::exception& e) {
        Err::trap(e);
        Debug_Code::LogError(kUserSettingsClassModule, QStringLiteral("SaveLoadAll"));
        Debug_Code::LogMessage(QStringLiteral("User Settings ") + done + QStringLiteral(" with Errors"),
                               Debug_Code::Info);
        return false;
    }
}

// Copies the annotation keys in the direction set by the caller's flags; the parameter picks the
// log words and the clearing below, not the direction. Errors are trapped here so that a load can
// go on with the other keys.
bool UserSettings_Class::SaveLoadAnnotations(bool save)
{
    const QString done = save ? QStringLiteral("Saved") : QStringLiteral("Loaded");
    const bool ok = Trap(kUserSettingsClassModule, QStringLiteral("SaveLoadAnnotations"), [&] {
        Debug_Code::LogMessage((save ? QStringLiteral("Saving") : QStringLiteral("Loading")) +
                                   QStringLiteral(" Annotation Settings"),
                               Debug_Code::Info);
        // Empties the held texts before reading, so a read that fails partway leaves no texts from
        // before the load. A save must not do this, as it would write the empty texts.
        if (!save)
            for (int i = 0; i < StampTextCount; ++i)
                setStampToolRecentText(QString(), i);
        copyKeys(Key_EllipseToolBackStyle, Key_ZoomToFit);
        Debug_Code::LogMessage(QStringLiteral("Annotation Settings ") + done +
                                   QStringLiteral(" Successfully"),
                               Debug_Code::Info);
    });
    if (!ok)
        Debug_Code::LogMessage(QStringLiteral("Annotation Settings ") + done + QStringLiteral(" with Errors"),
                               Debug_Code::Info);
    return ok;
}

// Annotation and job-button keys left in [Settings] by older versions leave the cached
// section; the file loses them when [Settings] is next written, after their values have
// been written to their own sections.
void UserSettings_Class::removeLegacyKeys()
{
    FastINI_Class& ini = SettingsStore()->INIFile();
    for (int key = 0; key < KeyCount; ++key) {
        const KeyEntry& entry = keyEntries()[static_cast<size_t>(key)];
        // Skips a key unless it belongs to a newer section that is not in use yet, for only such
        // keys were read from [Settings]. With the newer section in use, nothing of it is removed
        // here.
        if (!(storedIn(entry, "Job Buttons") && !m_useJobButtonsSection) &&
            !(storedIn(entry, "Annotations") && !m_useAnnotationsSection))
            continue;
        // The stamp texts are numbered from 0 or, in older files, from 1.
        const int count = entry.count() + (key == Key_StampToolRecentText ? 1 : 0);
        // One number more than the key holds is tried for the stamp texts: with texts at indexes 0
        // to 4, an older file would have 1 to 5, so 0 to 5 are looked for.
        for (int i = 0; i < count; ++i) {
            const QString name = keyName(entry, i);
            if (ini.SettingExists(kUserSettingsSection, name)) ini.RemoveSetting(kUserSettingsSection, name);
        }
    }
}

// Reads the record first and then the collections one after another. A failed record load does not
// stop them and shows only in the final result, while a failed collection ends the load at once
// and leaves those after it unread.
bool UserSettings_Class::Load()
{
    const bool result = SaveLoadAll(false);
    return TrapOr(kUserSettingsClassModule, QStringLiteral("Load"), false, [&] {
        if (!m_jobs->Load(true)) return false;
        // Looks pointless but is needed: during the record's load the collection was empty and the
        // name passed unchecked. Assigning it again runs checkCurrentItem, which loads the named
        // job or falls back to the built-in one. It must follow the collection's load, and the
        // same holds for the five below.
        setLastSettingName(LastSettingName());
        if (!m_routes->Load(true)) return false;
        setLastRoutingName(LastRoutingName());
        if (!m_uploads->Load(true)) return false;
        setLastUploadName(LastUploadName());
        if (!m_zdxs->Load(true)) return false;
        setLastZDXName(LastZDXName());
        if (!m_reports->Load(true)) return false;
        setLastReportName(LastReportName());
        if (!m_barcodes->Load(true)) return false;
        setLastBarcodeName(LastBarcodeName());
        return result;
    });
}

bool UserSettings_Class::CompleteLoad()
{
    // Each call stands to the left of the &&, so the remaining collections still run after one has
    // failed; turned round, the first failure would skip them.
    return TrapOr(kUserSettingsClassModule, QStringLiteral("CompleteLoad"), false, [&] {
        bool result = m_jobs->CompleteLoad();
        result = m_zdxs->CompleteLoad() && result;
        result = m_routes->CompleteLoad() && result;
        result = m_uploads->CompleteLoad() && result;
        result = m_reports->CompleteLoad() && result;
        result = m_barcodes->CompleteLoad() && result;
        return result;
    });
}

// Saves the record, and with saveAll the six collections too. Returns true only when each part and
// the final commit succeeded.
bool UserSettings_Class::Save(bool saveAll)
{
    return TrapOr(kUserSettingsClassModule, QStringLiteral("Save"), false, [&] {
        // Set before the save, so the file carries the version of the program that wrote it.
        setSettingsVersion(QStringLiteral("%1.%2.%3")
                               .arg(VELMORA_VERSION_MAJOR)
                               .arg(VELMORA_VERSION_MINOR)
                               .arg(VELMORA_VERSION_PATCH));
        // Without a store the save fails and logs as the record's save always does.
        if (!SettingsStore()) return SaveLoadAll(true);
        // The record and every collection go to the file in one write.
        FileBatchScope batch(SettingsStore()->INIFile());
        // A failure of the record does not stop the collections, and each of these is asked to
        // save whatever the earlier ones returned.
        const bool result = SaveLoadAll(true);
        bool collections = true;
        if (saveAll) {
            collections = m_jobs->Save(true) && collections;
            collections = m_zdxs->Save(true) && collections;
            collections = m_routes->Save(true) && collections;
            collections = m_uploads->Save(true) && collections;
            collections = m_reports->Save(true) && collections;
            collections = m_barcodes->Save(true) && collections;
        }
        // The commit runs even when a part has failed, so the parts that did succeed still go to
        // the file; the failure is reported by the return value below.
        if (!batch.commit()) {
            Debug_Code::LogError(kUserSettingsClassModule, QStringLiteral("Save"),
                                 QStringLiteral("Failed to save settings to file"));
            return false;
        }
        return collections && result;
    });
}

// Reads only the annotation keys again and leaves the other fields alone. ImportAnnotationsFrom
// uses it after changing the section.
bool UserSettings_Class::LoadAnnotations()
{
    try {
        requireStore();
        // Switching auto-load on decides anew whether [Annotations] is in use, so a section that
        // has just been filled with its marker key is the one read.
        const AutoModeScope mode(*this, true, false);
        const BulkSaveScope bulk(SettingsStore()->INIFile());
        return SaveLoadAnnotations(false);
    } catch (const std::exception& e) {
        Err::trap(e);
        Debug_Code::LogError(kUserSettingsClassModule, QStringLiteral("LoadAnnotations"));
        Debug_Code::LogMessage(QStringLiteral("Annotation Settings Loaded with Errors"), Debug_Code::Info);
        return false;
    }
}

// ---- Job-button pages and annotation sets between two stores ------------------------

namespace {
// Raises unless the count is at least 1 and at most JobButtonsPerPage. The lower bound also
// protects the page counts below, which divide by it.
void checkButtonsPerPage(int32_t buttonsPerPage, const QString& procedure)
{
    if (buttonsPerPage < 1 || buttonsPerPage > UserSettings_Class::JobButtonsPerPage)
        Err::raise(Err::InvalidProcedureCall, kUserSettingsClassModule + u'.' + procedure,
                   QStringLiteral("A job-button page holds 1 to %1 buttons, not %2")
                       .arg(UserSettings_Class::JobButtonsPerPage)
                       .arg(buttonsPerPage));
}

// Page numbers are turned into list and group indexes later; page 0 would give negative ones, such
// as 2 * 0 - 2 = -2.
void checkPages(const QList<int32_t>& pages, const QString& procedure)
{
    for (const int32_t page : pages)
        if (page < 1 || page > UserSettings_Class::JobButtonPages)
            Err::raise(Err::SubscriptOutOfRange, kUserSettingsClassModule + u'.' + procedure,
                       QStringLiteral("There is no job-button page %1").arg(page));
}

// Pages count from 1, so both bounds are shifted by one: a count of 3 asks for Range(1, 4, 1). A
// negative count is taken as 0.
QList<int32_t> firstPages(int32_t count)
{
    return Array_Code::Range(1, std::max(count, 0) + 1, 1);
}
} // namespace

// Copies group names and button names of chosen pages into another store and writes that store's
// job-button section. Pages the target already has are kept unless they are among those written.
// Wrong arguments or a missing store raise an error rather than return false.
bool UserSettings_Class::ExportJobButtonPagesTo(SettingsStore_Class& target,
                                                const QList<int32_t>& pageNumbers, int32_t buttonsPerPage,
                                                bool retainPageNumbers)
{
    const QString procedure = QStringLiteral("ExportJobButtonPagesTo");
    checkButtonsPerPage(buttonsPerPage, procedure);
    requireStore();
    QList<int32_t> pages = pageNumbers;
    if (pages.isEmpty()) {
        const auto stored = splitList(
            SettingsStore()->StringSetting(kJobButtons, kJobButtonNamesKey, QString(), true, false));
        pages = firstPages(
            std::min<int32_t>(buttonsPerPage, static_cast<int32_t>(stored.size()) / buttonsPerPage));
    }
    checkPages(pages, procedure);
    // Without retained numbers the pages are placed from 1 on in the order given, so their count
    // must not exceed the pages there are. A list that names one page several times could
    // otherwise do so.
    if (!retainPageNumbers) checkPages(firstPages(static_cast<int32_t>(pages.size())), procedure);

    const BulkSaveScope bulk(target.INIFile());
    QStringList list =
        splitList(target.StringSetting(kJobButtons, kJobButtonNamesKey, QString(), true, false));
    for (qsizetype k = 0; k < pages.size(); ++k) {
        const int32_t p = pages[k];
        // For pages 3 and 5 this gives targets 3 and 5 when the numbers are retained, and 1 and 2
        // when they are not.
        const int32_t t = retainPageNumbers ? p : static_cast<int32_t>(k) + 1;
        // Page p owns the groups 2p - 2 and 2p - 1: page 1 has 0 and 1, page 3 has 4 and 5.
        target.SaveStringSetting(kJobButtons, kGroupNameStem + QString::number(2 * t - 2), true,
                                 JobButtonGroupName(2 * p - 2));
        target.SaveStringSetting(kJobButtons, kGroupNameStem + QString::number(2 * t - 1), true,
                                 JobButtonGroupName(2 * p - 1));
        // The target's list may be shorter than the page needs. It is filled with empty names
        // first, so the indexes below exist and the pages between stay blank.
        while (list.size() < t * buttonsPerPage)
            list.push_back(QString());
        // With 4 buttons to a page, page 3 covers the names 8 to 11. JobButtonName gives an empty
        // text for a job this user does not have, so such a button arrives blank.
        for (int32_t j = 0; j < buttonsPerPage; ++j)
            list[(t - 1) * buttonsPerPage + j] = JobButtonName((p - 1) * buttonsPerPage + j);
    }
    target.SaveStringSetting(kJobButtons, kJobButtonNamesKey, true, list.join(u';'));
    target.INIFile().SaveSection(kJobButtons);
    return true;
}

// Takes pages of another store into this record, sourcePages[k] going to targetPages[k]. If a
// target page occurs twice, the later source page wins. As in the export, wrong arguments raise an
// error.
bool UserSettings_Class::ImportJobButtonPagesFrom(SettingsStore_Class& source,
                                                  const QList<int32_t>& sourcePages,
                                                  const QList<int32_t>& targetPages, int32_t buttonsPerPage,
                                                  bool clearExistingPages)
{
    const QString procedure = QStringLiteral("ImportJobButtonPagesFrom");
    checkButtonsPerPage(buttonsPerPage, procedure);
    requireStore();
    const QStringList names =
        splitList(source.StringSetting(kJobButtons, kJobButtonNamesKey, QString(), true, false));
    QList<int32_t> from = sourcePages;
    QList<int32_t> to = targetPages;
    // With no source pages given, the pages filled by the source's name list are taken to the same
    // numbers and targetPages is ignored. The division counts full pages only: 10 names at 4 to a
    // page give 2.
    if (from.isEmpty()) {
        from = firstPages(static_cast<int32_t>(names.size()) / buttonsPerPage);
        to = from;
    } else if (from.size() != to.size()) {
        // Lists of different length cannot be paired, so the import logs this and goes on with
        // each page keeping its source number.
        const QString text = QStringLiteral("Source and target page number arrays are different lengths");
        Debug_Code::LogError(kUserSettingsClassModule, procedure, text);
        Debug_Code::LogMessage(text, Debug_Code::Info);
        to = from;
    }
    // Every page is checked before anything changes.
    checkPages(from, procedure);
    checkPages(to, procedure);

    const BulkSaveScope bulk(SettingsStore()->INIFile());
    // When clearing, the list starts empty and all group names are blanked, so only imported pages
    // remain; otherwise the present names are the base and only the target pages change.
    QStringList list = clearExistingPages ? QStringList() : splitList(JobButtonNames());
    if (clearExistingPages)
        for (int i = 0; i < JobButtonGroupCount; ++i)
            setJobButtonGroupName(QString(), i);
    for (qsizetype k = 0; k < from.size(); ++k) {
        const int32_t a = from[k];
        const int32_t c = to[k];
        // The same group numbering on both sides: source page 2 to target page 4 takes the groups
        // 2 and 3 to 6 and 7.
        for (const int32_t offset : {2, 1})
            setJobButtonGroupName(source.StringSetting(kJobButtons,
                                                       kGroupNameStem + QString::number(2 * a - offset),
                                                       QString(), true, false),
                                  2 * c - offset);
        while (list.size() < c * buttonsPerPage)
            list.push_back(QString());
        // A page past the end of the source's list (or a short last page) comes with empty buttons.
        for (int32_t i = 0; i < buttonsPerPage; ++i)
            list[buttonsPerPage * (c - 1) + i] = names.value(buttonsPerPage * (a - 1) + i);
    }
    {
        // The names stay in memory; they reach the file with the record's next save.
        const QScopedValueRollback inMemory(m_jobButtonNamesInMemory, true);
        // One assignment for the whole list, through the write rule that cuts it to MaxJobButtons
        // names.
        setJobButtonNames(list.join(u';'));
    }
    // Writes the section as the store holds it; the names assigned just above are not in it.
    SettingsStore()->INIFile().SaveSection(kJobButtons);
    return true;
}

bool UserSettings_Class::ExportAnnotationsTo(SettingsStore_Class& target)
{
    return TrapOr(kUserSettingsClassModule, QStringLiteral("ExportAnnotationsTo"), false, [&] {
        requireStore();
        const BulkSaveScope bulk(target.INIFile());
        // Without an annotation section of its own the record copies nothing, and the target's
        // section is still written. Entries are copied by key, so keys the target has beyond these
        // stay.
        if (INISection_Class* own = SettingsStore()->INIFile().INISection(kAnnotations)) {
            // A copy: the target may be this very store.
            const std::list<INIEntry> entries = own->SettingsCollection();
            for (const INIEntry& e : entries)
                target.INIFile().SaveSetting(kAnnotations, e.key, e.value);
        }
        target.INIFile().SaveSection(kAnnotations);
        return true;
    });
}

bool UserSettings_Class::ImportAnnotationsFrom(SettingsStore_Class& source)
{
    return TrapOr(kUserSettingsClassModule, QStringLiteral("ImportAnnotationsFrom"), false, [&] {
        requireStore();
        // The import fills the store's section directly and past the record's fields. The bulk
        // scope on the store ends with the inner block, before the fields are read again.
        FastINI_Class& own = SettingsStore()->INIFile();
        {
            const BulkSaveScope bulk(own);
            FastINI_Class& from = source.INIFile();
            from.GetSetting(kAnnotations, MissingKeySentinel, MissingKeySentinel, false);
            std::list<INIEntry> entries;
            if (INISection_Class* section = from.INISection(kAnnotations))
                entries = section->SettingsCollection();
            for (const INIEntry& e : entries)
                own.SaveSetting(kAnnotations, e.key, e.value);
            own.SaveSection(kAnnotations);
        }
        // The record's own annotation values follow the imported set, so its next save
        // does not write the old values over it.
        return LoadAnnotations();
    });
}

// ---- Folders and working files ----------------------------------------------------

QString UserSettings_Class::dataFile(const QString& name)
{
    return FileSystem::BuildPath(ApplicationDataPath(), name);
}

QString UserSettings_Class::SharedCachePath()
{
    return dataFile(QStringLiteral("Cache"));
}

// Gives the folder for working files. With an instance folder set, the files of this instance lie
// in a subfolder of the shared cache, so the fixed file names below do not clash with those of
// another instance that has a different folder.
QString UserSettings_Class::CachePath()
{
    const QString shared = SharedCachePath();
    return m_instanceCacheFolder.isEmpty() ? shared : FileSystem::BuildPath(shared, m_instanceCacheFolder);
}

QString UserSettings_Class::CacheOutputFolder()
{
    return FileSystem::BuildPath(CachePath(), QStringLiteral("Output"));
}

QString UserSettings_Class::RoutingFolder()
{
    return dataFile(QStringLiteral("Routing"));
}

QString UserSettings_Class::BackupPath()
{
    return dataFile(QStringLiteral("Backups"));
}

QString UserSettings_Class::WorkFlowFolder()
{
    return dataFile(QStringLiteral("WorkFlow"));
}

QString UserSettings_Class::RoutFlowFolder()
{
    return dataFile(QStringLiteral("RoutFlow"));
}

QString UserSettings_Class::DebugPath()
{
    return dataFile(QStringLiteral("Debug"));
}

QString UserSettings_Class::ZDXTemplatePath()
{
    return dataFile(QStringLiteral("Templates"));
}

QString UserSettings_Class::AuditDatabasePath()
{
    return FileSystem::BuildPath(AuditDirectory(), QStringLiteral("Velmora_Audit.db"));
}

QString UserSettings_Class::AuditTemplatePath()
{
    // The template lies beside the program and not in the user's data folder. While there is no
    // root object, the folder of the running executable is used.
    const VelmoraSettings_Class* root = SettingsIfLoaded();
    const QString programFolder = root ? root->ApplicationPath() : QCoreApplication::applicationDirPath();
    return FileSystem::BuildPath(programFolder, QStringLiteral("Velmora_Audit_Template.db"));
}

QString UserSettings_Class::TempFilePath(int32_t index)
{
    // Index 0 is the main working image and has no number in its name; index 3 gives
    // "~Velmoratmp3.tif".
    if (index == 0) return FileSystem::BuildPath(CachePath(), QStringLiteral("Velmoratmp.tif"));
    return FileSystem::BuildPath(CachePath(), QStringLiteral("~Velmoratmp%1.tif").arg(index));
}

QString UserSettings_Class::UndoFilePath()
{
    // The name is that of the working image at index 0 with a tilde added at the end, in the same
    // folder.
    return FileSystem::BuildPath(CachePath(), QStringLiteral("Velmoratmp.tif~"));
}

QString UserSettings_Class::ZoneTempFile()
{
    return FileSystem::BuildPath(CachePath(), QStringLiteral("~ocrzone.tif"));
}

QString UserSettings_Class::OCRTempFile(const QString& extension)
{
    return withExtension(FileSystem::BuildPath(CachePath(), QStringLiteral("~ocrtemp")), extension);
}

QString UserSettings_Class::OCRPageFile(const QString& extension)
{
    return withExtension(FileSystem::BuildPath(CachePath(), QStringLiteral("~ocrpage")), extension);
}

QString UserSettings_Class::OMRPageFile(const QString& extension)
{
    return withExtension(FileSystem::BuildPath(CachePath(), QStringLiteral("~omrpage")), extension);
}

QString UserSettings_Class::OCRZoneFile(const QString& extension)
{
    return withExtension(FileSystem::BuildPath(CachePath(), QStringLiteral("~ocrzone")), extension);
}

// True only when none of the five mail settings is blank; nothing is tried out against a server.
bool UserSettings_Class::SMTPConfigured()
{
    return SMTPMissingSettings().isEmpty();
}

QStringList UserSettings_Class::SMTPMissingSettings()
{
    // The program's record is asked even when this is another one, so the answer concerns the
    // settings the program runs with.
    UserSettings_Class& record = programRecord(*this);
    const struct
    {
        QString value;
        const char* key;
    } settings[] = {{record.SMTPHost(), "SMTPHost"},
                    {record.SMTPLogin(), "SMTPLogin"},
                    {record.SMTPPassword(), "SMTPPassword"},
                    {record.SMTPSendersName(), "SMTPSendersName"},
                    {record.SMTPReplyAddress(), "SMTPReplyAddress"}};
    QStringList missing;
    // A value of blanks only counts as missing. The list returned holds setting names and no
    // values, so the password does not leave through it.
    for (const auto& s : settings)
        if (s.value.trimmed().isEmpty()) missing << QLatin1String(s.key);
    return missing;
}

// ---- Lists --------------------------------------------------------------------------

QStringList UserSettings_Class::RecentFileList()
{
    return splitList(RecentFiles());
}

int32_t UserSettings_Class::RecentFileCount()
{
    const QStringList files = RecentFileList();
    // Splitting an empty text can give one empty entry, which is no file. The count is limited to
    // MaxRecentFiles, though the list itself may be longer.
    if (files.size() == 1 && files[0].isEmpty()) return 0;
    return std::min<int32_t>(static_cast<int32_t>(files.size()), MaxRecentFiles);
}

// Puts a file at the front of the list; a blank path is ignored.
void UserSettings_Class::AddRecentFile(const QString& path)
{
    const QString file = Common_Functions::TrimBlanks(path);
    if (file.isEmpty()) return;
    QStringList files = RecentFileList();
    // The earlier entry goes first, in any case, so a file used again moves to the front. Only
    // then is the list cut to one below the maximum, which leaves room for the new entry without
    // dropping an old one needlessly.
    files.removeIf([&](const QString& f) { return f.compare(file, Qt::CaseInsensitive) == 0; });
    if (files.size() > MaxRecentFiles - 1) files.resize(MaxRecentFiles - 1);
    files.prepend(file);
    setRecentFiles(files.join(u';'));
}

// Puts a text at the front. All texts are read before the first is written, since each write
// shifts a value that a later read would need.
void UserSettings_Class::AddStampToolRecentText(const QString& text)
{
    QStringList texts;
    for (int i = 0; i < StampTextCount; ++i)
        texts << StampToolRecentText(i);
    for (qsizetype i = 0; i < texts.size(); ++i)
        if (texts[i].compare(text, Qt::CaseInsensitive) == 0) {
            texts.removeAt(i);
            break;
        }
    texts.prepend(text);
    // If the text was not there before, the list is now one longer than the slots, and the oldest
    // text falls off the end. If it was, the earlier entry has made room and nothing is lost.
    for (int i = 0; i < StampTextCount; ++i)
        setStampToolRecentText(texts.value(i), i);
}

void UserSettings_Class::ClearStampToolRecentText(bool onlyFirst)
{
    // With onlyFirst each slot takes the text of the next and the last becomes empty; otherwise
    // all are emptied. The loop must run upwards, so that slot i + 1 is read before it is
    // overwritten.
    for (int i = 0; i < StampTextCount; ++i)
        setStampToolRecentText(onlyFirst && i + 1 < StampTextCount ? StampToolRecentText(i + 1) : QString(),
                               i);
}

// Gives an empty text for an index outside the list and for a name that is not among the jobs. The
// stored list keeps such a name, so the button comes back when the job does.
QString UserSettings_Class::JobButtonName(int32_t index)
{
    const QStringList names = splitList(JobButtonNames());
    if (index < 0 || index >= names.size()) return QString();
    const QString& name = names[index];
    return m_jobs->Contains(name) ? name : QString();
}

// An index from 0 to MaxJobButtons - 1 is accepted; others raise an error. The job name is not
// checked here, since JobButtonName does that on reading.
void UserSettings_Class::setJobButtonName(int32_t index, const QString& jobName)
{
    if (index < 0 || index >= MaxJobButtons)
        Err::raise(Err::SubscriptOutOfRange, QStringLiteral("JobButtonName"),
                   QStringLiteral("There is no job button %1").arg(index));
    QStringList names = splitList(JobButtonNames());
    // Setting button 5 in a list of three names first adds empty names up to index 5, so the new
    // name lands at its own position.
    while (names.size() <= index)
        names.push_back(QString());
    names[index] = jobName;
    // Holds the new list back from the store until the record is next saved. The former state of
    // the flag returns at the end of the method, also after an error.
    const QScopedValueRollback inMemory(m_jobButtonNamesInMemory, true);
    setJobButtonNames(names.join(u';'));
}

QStringList UserSettings_Class::JobButtonGroupNames(bool replaceBlanks)
{
    QStringList names;
    for (int i = 0; i < JobButtonGroupCount; ++i) {
        const QString name = JobButtonGroupName(i);
        // Blank names are replaced in the returned list only, numbered from 1: the group at index
        // 2 shows as "(Group 3)", while its stored name stays blank.
        names << (replaceBlanks && name.isEmpty() ? QStringLiteral("(Group %1)").arg(i + 1) : name);
    }
    return names;
}
