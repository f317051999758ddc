/*
 * Plays the ODMA calls over a local store and remembers, per registered application, which
 * documents are open and where their working files lie. ODMRegisterApp fixes one system in a
 * handle, and the document calls check that handle first, then open a fresh session and resolve
 * the id within its system. Content travels from the store to a working file in ODMOpenDoc and
 * back as a new version in ODMSaveDoc, so saving and closing need an earlier open. Registrations
 * live in process memory, documents in the store.
 */
#include "platform/dms/odma/Odma.h"

#include "platform/dms/ClientBuffers.h"
#include "platform/dms/odma/OdmaSession.h"
#include "platform/system/FileOps.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QPointer>
#include <QWidget>
#include <QRegularExpression>

#include <map>

namespace Odma {

using namespace Internal;

namespace {

struct Registration
{
    QString dms;
    // Becomes null by itself when the widget is destroyed, so a handle that outlives its window
    // passes the picker no dangling owner.
    QPointer<QWidget> owner;
    // Open documents: their number and working file.
    std::map<int32_t, QString> open;
    // Documents made by ODMNewDoc: those never saved go when the application unregisters.
    QList<int32_t> created;
};

struct State
{
    QHash<QString, QString> dmsOfApp; // application id -> system id
    std::map<int32_t, Registration> handles;
    // Counts up and is not wound back, so a closed handle's number does not go to a later
    // application; 0 is not handed out.
    int32_t nextHandle = 1;
    ClientWindows* windows = nullptr;
};

State& state()
{
    static State s;
    return s;
}

// Builds exactly size bytes: the UTF-8 text cut to size - 1, a NUL, then filler that is not zero,
// so reading on past the NUL yields rubbish. With 20 bytes of text and size 256 the filler is 235
// bytes.
QByteArray buffer(const QString& text, int size = kIdSize)
{
    QByteArray b = text.toUtf8().left(size - 1);
    b.append('\0');
    b.append(QByteArray(size - b.size(), '\xCD'));
    return b;
}

// The pointer stays valid while other applications register or leave, as std::map does not move
// its entries; it dies with its own handle.
Registration* registration(int32_t handle)
{
    auto it = state().handles.find(handle);
    return it == state().handles.end() ? nullptr : &it->second;
}

// A working file's name: the document's name made safe, with its format.
QString workingName(const StoredDocument& d)
{
    // For example "Invoice 12/2024" with format ".tif" becomes "Invoice 12_2024.tif", while
    // "scan.TIF" keeps its own ending because that comparison ignores case.
    QString base = d.name;
    base.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9 ._-]")), QStringLiteral("_"));
    base = base.trimmed();
    while (base.startsWith(u'.')) base.remove(0, 1);
    if (base.isEmpty()) base = QStringLiteral("document");
    base = base.left(100);
    if (!d.format.isEmpty() && !base.endsWith(d.format, Qt::CaseInsensitive)) base += d.format;
    return base;
}

// rmdir only removes an empty folder, so the document's numbered folder stays while another file
// lies in it.
void removeWorkingFile(const QString& file)
{
    if (file.isEmpty()) return;
    QFile::remove(file);
    QDir().rmdir(QFileInfo(file).absolutePath());
}

// Opens the store and finds the document among the registration's system.
[[nodiscard]] bool documentOf(Session& session, const Registration& r, const QString& docId,
                              StoredDocument* out)
{
    if (!openCurrent(session, nullptr)) return false;
    const std::optional<StoredDocument> d = readDocument(session, docId.trimmed(), r.dms);
    // A full id carries its own system and overrides the one passed in, so a document of another
    // system can be found here and has to be turned away.
    if (!d || d->system != r.dms) return false;
    *out = *d;
    return true;
}

} // namespace

QString BufferText(const QByteArray& buffer)
{
    return ClientBuffers::Text(buffer);
}

int32_t ODMGetDMSList(QByteArray* out, int32_t size)
{
    if (callFails("ODMGetDMSList")) return ODM_E_FAIL;
    Session session;
    QByteArray list;
    if (openCurrent(session, nullptr))
        for (const System& s : readSystems(session)) {
            // The 2 covers this id's NUL and the one that ends the list: with size 10, "ABC" takes
            // 4 bytes, "DEFG" then gives 4 + 4 + 2 = 10 and still fits.
            if (list.size() + s.id.size() + 2 > size) break;
            list += s.id.toUtf8() + '\0';
        }
    list.append('\0');
    if (out) *out = list.leftJustified(size, '\0', true);
    return ODM_SUCCESS;
}

int32_t ODMSetDMS(const QString& appId, const QString& dmsId)
{
    if (callFails("ODMSetDMS")) return ODM_E_FAIL;
    Session session;
    if (!openCurrent(session, nullptr)) return ODM_E_NODMS;
    const std::optional<System> s = readSystem(session, dmsId.trimmed());
    if (!s) return ODM_E_NODMS;
    // Read only when the application registers, so a handle already given out keeps the system it
    // has.
    state().dmsOfApp.insert(appId, s->id);
    return ODM_SUCCESS;
}

int32_t ODMRegisterApp(int32_t* handle, int16_t version, const QString& appId, QWidget* owner)
{
    if (callFails("ODMRegisterApp")) return ODM_E_FAIL;
    Session session;
    if (!openCurrent(session, nullptr)) return ODM_E_NODMS;
    QString dms = state().dmsOfApp.value(appId);
    if (dms.isEmpty()) {
        const QList<System> systems = readSystems(session);
        if (systems.isEmpty()) return ODM_E_NODMS;
        dms = systems.first().id;
    }
    const std::optional<System> s = readSystem(session, dms);
    if (!s) return ODM_E_NODMS;
    if (version > s->options.maxVersion) return ODM_E_VERSION;
    const int32_t h = state().nextHandle++;
    state().handles[h] = Registration{s->id, owner, {}, {}};
    if (handle) *handle = h;
    return ODM_SUCCESS;
}

void ODMUnRegisterApp(int32_t handle)
{
    if (Registration* r = registration(handle)) {
        for (const auto& [number, file] : r->open) removeWorkingFile(file);
        Session session;
        if (!r->created.isEmpty() && openCurrent(session, nullptr))
            for (const int32_t number : r->created)
                // The call reports nothing to the application; a number that stays holds no file.
                static_cast<void>(dropIfNeverSaved(session, number));
    }
    state().handles.erase(handle);
}

int32_t ODMSelectDoc(int32_t handle, QByteArray* docId, int32_t*)
{
    Registration* r = registration(handle);
    if (!r) return ODM_E_HANDLE;
    if (callFails("ODMSelectDoc")) return ODM_E_FAIL;
    Session session;
    if (!openCurrent(session, nullptr)) return ODM_E_FAIL;
    const std::optional<System> system = readSystem(session, r->dms);
    QList<PickableDocument> rows;
    // A document without a version has no content to offer, so new and unsaved ones are left out;
    // the picker's index counts in rows, not in the stored documents.
    for (const StoredDocument& d : readDocuments(session, r->dms))
        if (!d.versions.isEmpty()) rows << PickableDocument{d.id, d.name};
    const int32_t chosen = state().windows && system ? state().windows->selectDocument(r->owner, system->name, rows) : -1;
    if (chosen < 0 || chosen >= rows.size()) return ODM_E_CANCEL;
    if (docId) *docId = buffer(rows.at(chosen).id);
    return ODM_SUCCESS;
}

int32_t ODMOpenDoc(int32_t handle, int32_t, const QString& docId, QByteArray* location)
{
    Registration* r = registration(handle);
    if (!r) return ODM_E_HANDLE;
    if (callFails("ODMOpenDoc")) return ODM_E_FAIL;
    Session session;
    StoredDocument d;
    if (!documentOf(session, *r, docId, &d)) return ODM_E_DOCID;
    // Opening again answers the working file already there without copying, so changes made to it
    // are kept.
    auto open = r->open.find(d.number);
    if (open == r->open.end()) {
        const QString folder = QDir(session.checkoutFolder()).filePath(QString::number(d.number));
        if (!QDir().mkpath(folder)) return ODM_E_FAIL;
        const QString file = QDir(folder).filePath(workingName(d));
        // "ODMOpenDocNoFile": a system that answers a location it never filled.
        const bool made = callFails("ODMOpenDocNoFile") ? true
                          : d.versions.isEmpty()        ? QFile(file).open(QIODevice::WriteOnly)
                                                        : FileOps::copyOver(d.versions.last(), file) == 0;
        if (!made) {
            removeWorkingFile(file);
            return ODM_E_FAIL;
        }
        open = r->open.emplace(d.number, file).first;
    }
    if (location) *location = buffer(open->second);
    return ODM_SUCCESS;
}

int32_t ODMCloseDoc(int32_t handle, const QString& docId, int32_t, int32_t)
{
    Registration* r = registration(handle);
    if (!r) return ODM_E_HANDLE;
    if (callFails("ODMCloseDoc")) return ODM_E_FAIL;
    Session session;
    StoredDocument d;
    if (!documentOf(session, *r, docId, &d)) return ODM_E_DOCID;
    auto open = r->open.find(d.number);
    if (open == r->open.end()) return ODM_E_NOTOPEN;
    // Nothing is stored here: changes not passed to ODMSaveDoc before closing are lost with the
    // file.
    removeWorkingFile(open->second);
    r->open.erase(open);
    return ODM_SUCCESS;
}

int32_t ODMNewDoc(int32_t handle, QByteArray* docId, int32_t, const QString& format, const QString&)
{
    Registration* r = registration(handle);
    if (!r) return ODM_E_HANDLE;
    if (callFails("ODMNewDoc")) return ODM_E_FAIL;
    Session session;
    if (!openCurrent(session, nullptr)) return ODM_E_FAIL;
    const std::optional<System> s = readSystem(session, r->dms);
    static const QRegularExpression plainFormat(QStringLiteral("^\\.[A-Za-z0-9]{1,8}$"));
    if (!s || !plainFormat.match(format).hasMatch()) return ODM_E_FAIL;
    const int32_t number = insertDocument(session, s->id, QStringLiteral("New Document"), format.toLower(), nullptr);
    if (number == 0) return ODM_E_FAIL;
    // Remembered so that ODMUnRegisterApp can remove it when no version was ever stored.
    r->created << number;
    if (docId) *docId = buffer(documentId(*s, number));
    return ODM_SUCCESS;
}

int32_t ODMSetDocInfo(int32_t handle, const QString& docId, int32_t item, const QString& data)
{
    Registration* r = registration(handle);
    if (!r) return ODM_E_HANDLE;
    if (callFails("ODMSetDocInfo")) return ODM_E_FAIL;
    Session session;
    StoredDocument d;
    if (!documentOf(session, *r, docId, &d)) return ODM_E_DOCID;
    if (item != kDocName) return ODM_SUCCESS;
    return renameDocument(session, d.number, data, nullptr) ? ODM_SUCCESS : ODM_E_FAIL;
}

int32_t ODMSaveAs(int32_t handle, const QString& docId, QByteArray* newDocId, const QString& format,
                  const FormatHandler& handler)
{
    Registration* r = registration(handle);
    if (!r) return ODM_E_HANDLE;
    if (callFails("ODMSaveAs")) return ODM_E_FAIL;
    Session session;
    StoredDocument d;
    if (!documentOf(session, *r, docId, &d)) return ODM_E_DOCID;
    if (handler) handler(format);
    const std::optional<System> s = readSystem(session, r->dms);
    // The key alone still works in later calls, because documentOf supplies the handle's system to
    // readDocument.
    if (newDocId) *newDocId = buffer(s && s->options.plainSaveAsIds ? documentKey(*s, d.number) : d.id);
    return ODM_SUCCESS;
}

int32_t ODMSaveDoc(int32_t handle, const QString& docId, QByteArray* newDocId)
{
    Registration* r = registration(handle);
    if (!r) return ODM_E_HANDLE;
    if (callFails("ODMSaveDoc")) return ODM_E_FAIL;
    Session session;
    StoredDocument d;
    if (!documentOf(session, *r, docId, &d)) return ODM_E_DOCID;
    const auto open = r->open.find(d.number);
    if (open == r->open.end()) return ODM_E_NOTOPEN;
    // d was read in this call, so its version list is current and the file gets the next number;
    // the document stays open and can be saved again.
    if (!addVersion(session, d, open->second, nullptr)) return ODM_E_FAIL;
    if (newDocId) *newDocId = buffer(d.id);
    return ODM_SUCCESS;
}

// The pointer is borrowed and not deleted here, so the object must outlive its use; pass null
// before destroying it.
void SetClientWindows(ClientWindows* windows)
{
    state().windows = windows;
}

} // namespace Odma
