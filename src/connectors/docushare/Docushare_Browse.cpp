// The browse button of a ZDX field with DocuShare options: the operator chooses where the
// document will go (a collection, a new collection, or a document to add a version to) and
// the field gets the target text the upload writer reads.

#include "connectors/docushare/Docushare_Code.h"

#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"
#include "foundation/Trap.h"
#include "indexing/IndexingGlobals.h"
#include "settings/JobSettings_Class.h"
#include "settings/RootSettings.h"
#include "settings/VelmoraSettings_Class.h"
#include "settings/ZDX_Class.h"
#include "settings/ZDX_Field_Class.h"
#include "settings/ZDX_Fields_Collection.h"

namespace Docushare_Code {

namespace {

// Lets the operator pick a DocuShare target for one index field. DSBrowseButton runs browse inside
// a trap; browse settles an action number from 0 to 4, checks the shared connection and hands over
// to one of three routines: 0 an existing collection, 3 a new one, 1, 2 and 4 a document version.
// These write the target through BrowseHost. The two collection routines also leave their outcome
// in Indexing().DocuShareBrowseUsed: false once a target is written, true when they end without
// one. The action chooser and the document picker work only after SetWindows has installed them.
const QString kBrowseModule = QStringLiteral("DocuShare_Code");
const QString kBrowseProcedure = QStringLiteral("DSBrowseButton");

// Returns the pointer itself by reference, so that SetWindows can assign through it. It is null
// until then, and callers test it before use.
Windows*& installedWindows()
{
    static Windows* windows = nullptr;
    return windows;
}

// The switch that replaces " - " in the picked entry, for the version actions.
QString versionSwitch(int32_t action)
{
    // The default covers action 4, the only other number browse sends down the version path.
    switch (action) {
    case 1: return QStringLiteral(" -pf ");
    case 2: return QStringLiteral(" -af ");
    default: return QStringLiteral(" -rf ");
    }
}

// The actions a field's flags allow, by action number.
QList<int32_t> allowedActions(ZDX_Field_Class& field)
{
    // These numbers are what the job stores as its last browse action and what browse switches on.
    // A field that only allows creating a folder gives {3}, which browse takes without asking.
    QList<int32_t> actions;
    if (field.BrowseDocushareFolder()) actions << 0;
    if (field.PrependDocushareFile()) actions << 1;
    if (field.AppendDocushareFile()) actions << 2;
    if (field.CreateDocushareFolder()) actions << 3;
    if (field.ReplaceDocushareFile()) actions << 4;
    return actions;
}

// The collection the operator chooses in the client's chooser; null when cancelled.
std::unique_ptr<DocuShare::Item> chooseCollection(DocuShare::Server& server)
{
    std::unique_ptr<DocuShare::Item> collection = server.CreateObject(QStringLiteral("Collection"));
    // Any result but kOk gives null, so callers treat a failed chooser like a cancelled one.
    if (!collection || collection->DSSelect(0) != DocuShare::kOk) return nullptr;
    return collection;
}

void browseCollection(DocuShare::Server& server, int32_t fieldIndex, BrowseHost& host)
{
    IndexingGlobals& g = Indexing();
    std::unique_ptr<DocuShare::Item> collection = chooseCollection(server);
    if (!collection) {
        g.DocuShareBrowseUsed = true;
        return;
    }
    // Trapped on its own: the target needs only the title and the handle, so a failed load of the
    // children does not stop it being written.
    TrapAndGoOn(kBrowseModule, kBrowseProcedure, [&] { collection->DSLoadChildren(); });
    // Title "Invoices" with handle 42 becomes "Invoices -cf 42".
    host.setFieldValue(fieldIndex, CollectionTarget(collection->Title(), collection->HandleNum()));
    TrapAndGoOn(kBrowseModule, kBrowseProcedure, [&] { host.focusAndProcessField(fieldIndex); });
    g.DocuShareBrowseUsed = false;
}

// Creates a collection only after the parent's children were all read without finding the name.
void browseNewCollection(DocuShare::Server& server, int32_t fieldIndex, BrowseHost& host)
{
    IndexingGlobals& g = Indexing();
    std::unique_ptr<DocuShare::Item> collection = chooseCollection(server);
    if (!collection) {
        g.DocuShareBrowseUsed = true;
        return;
    }
    const QString name = host.inputBox(QStringLiteral("New Folder Name?"), QStringLiteral("Create A DocuShare Folder"));
    // Trimming serves this test only; the name is compared and created exactly as typed.
    if (name.trimmed().isEmpty()) {
        g.DocuShareBrowseUsed = true;
        return;
    }
    // A collection of the name is taken, not made again; one that cannot be looked for (the
    // children not listed, or one of them not read) makes nothing.
    const int32_t loaded = collection->DSLoadChildren();
    // kNoChildren skips the search, as nothing can clash. Any other result than kOk leaves the
    // enumerator null and ends the browse below.
    if (loaded != DocuShare::kNoChildren) {
        std::unique_ptr<DocuShare::Enumerator> children =
            loaded == DocuShare::kOk ? collection->EnumObjects(DocuShare::kEnumChildren) : nullptr;
        if (!children) {
            MsgBox(UnlistedChildren(*collection));
            g.DocuShareBrowseUsed = true;
            return;
        }
        int unreadable = 0;
        children->Reset();
        children->Length();
        while (children->NextPos() != 0) {
            std::unique_ptr<DocuShare::Item> child = children->NextItem();
            if (!child) ++unreadable;
            // An unreadable child is counted and passed over, so a later match still wins. Case is
            // ignored: typing "invoices" takes an existing "Invoices", and the target carries the
            // stored title.
            if (!child || child->Title().compare(name, Qt::CaseInsensitive) != 0) continue;
            host.setFieldValue(fieldIndex, CollectionTarget(child->Title(), child->HandleNum()));
            TrapAndGoOn(kBrowseModule, kBrowseProcedure, [&] { host.focusAndProcessField(fieldIndex); });
            g.DocuShareBrowseUsed = false;
            return;
        }
        // With five children, one unreadable and no match in the other four, creating could make a
        // duplicate, so the browse stops here.
        if (unreadable > 0) {
            MsgBox(UnreadChildren(collection->Title(), unreadable) + QStringLiteral(": ") + name +
                   QStringLiteral(" may be among them"));
            g.DocuShareBrowseUsed = true;
            return;
        }
    }
    collection->DSLoadChildren();
    std::unique_ptr<DocuShare::Item> made = server.CreateObject(QStringLiteral("Collection"));
    // The chain stops at the first refusal, so DSCreate runs only when both title and parent were
    // accepted.
    const bool placed = made && made->setTitle(name) && made->setParent(collection->HandleNum());
    if (placed && made->DSCreate() == DocuShare::kOk) {
        host.setFieldValue(fieldIndex, CollectionTarget(made->Title(), made->HandleNum()));
        g.DocuShareBrowseUsed = false;
    } else {
        if (made) Debug_Code::LogError(kBrowseModule, kBrowseProcedure, made->lastError());
        g.DocuShareBrowseUsed = true;
    }
    collection->DSLoadChildren();
}

void browseVersion(int32_t action, int32_t fieldIndex, BrowseHost& host)
{
    Windows* windows = installedWindows();
    const QString picked = windows ? windows->pickDocument(host.owner()) : QString();
    QString value = picked;
    // For action 2, "Contract - 77" becomes "Contract -af 77".
    value.replace(QStringLiteral(" - "), versionSwitch(action));
    host.setFieldValue(fieldIndex, value);
    if (action == 1) TrapAndGoOn(kBrowseModule, kBrowseProcedure, [&] { host.focusAndProcessField(fieldIndex); });
}

void browse(int32_t fieldIndex, BrowseHost& host)
{
    VelmoraSettings_Class* root = SettingsIfLoaded();
    JobSettings_Class* job = root ? root->CurrentJob() : nullptr;
    ZDX_Class* zdx = root ? root->CurrentZDX() : nullptr;
    if (!job || !zdx) return;
    auto field = zdx->Fields().item_index(fieldIndex);
    if (!field) return;

    const QList<int32_t> allowed = allowedActions(*field);
    // A single allowed action is stored directly; with several, the chooser stores its choice in
    // the job. Either way the action is read back from the job below.
    if (allowed.size() == 1)
        job->setLastDocuShareBrowseAction(allowed.front());
    else if (allowed.size() > 1 && installedWindows())
        installedWindows()->chooseSaveAction(host.owner(), fieldIndex);
    const int32_t action = job->LastDocuShareBrowseAction();
    // The chooser stores -1 when no choice was made; leaving here keeps the field from being
    // marked as browsed.
    if (action < 0 || action > 4) return;

    host.markBrowseStarted(fieldIndex);
    if (action == 0 || action == 3) job->setDocuShareServerURL(zdx->DocuShareServerURL());
    // The browse logs on as the ZDX's user, at the ZDX's address.
    const Connection connection =
        CheckConnection(zdx->DocuShareServerURL(), zdx->DocuShareUserid(), zdx->DocuSharePassword());
    if (connection == Connection::NotInstalled) {
        MsgBox(QStringLiteral("Docushare Windows Client Software is not installed"), MsgBoxStyle::Critical);
        return;
    }
    if (connection == Connection::Refused) {
        MsgBox(QStringLiteral("Unable to connect to the server: ") + ConnectionRefusal());
        return;
    }
    // A logon the operator cancels also ends here, and shows no box of its own before this one.
    if (connection == Connection::LogonFailed) {
        MsgBox(QStringLiteral("Unable to connect to the server"));
        Indexing().DocuShareBrowseUsed = true;
        return;
    }
    // Borrowed from the connection state, which owns the server and replaces it at another logon;
    // not to be deleted or kept.
    DocuShare::Server* server = DocuShareServer();
    if (!server) return;
    switch (action) {
    case 0: browseCollection(*server, fieldIndex, host); break;
    case 3: browseNewCollection(*server, fieldIndex, host); break;
    default: browseVersion(action, fieldIndex, host); break;
    }
}

} // namespace

void SetWindows(Windows* windows)
{
    // Only the pointer is stored, so the object must outlive its use here; null uninstalls it.
    installedWindows() = windows;
}

Windows* InstalledWindows()
{
    return installedWindows();
}

// Early returns inside browse count as success for the trap, so only a trapped failure shows the
// box below.
void DSBrowseButton(int32_t fieldIndex, BrowseHost& host)
{
    // A browse that failed part way is said, so a field left as it was is not taken for a choice.
    if (!Trap(kBrowseModule, kBrowseProcedure, [&] { browse(fieldIndex, host); }))
        MsgBox(QStringLiteral("The DocuShare browse failed: ") + Err::current().description, MsgBoxStyle::Critical);
}

} // namespace Docushare_Code
