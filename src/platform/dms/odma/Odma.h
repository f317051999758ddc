#pragma once
// The ODMA library as the program calls it: the list of document-management systems, the
// system an application works with, registration, the system's document picker, opening a
// document for its local file, new documents, their name, save-as and save, closing, and
// unregistering. Document ids and file locations come back in buffers of kIdSize bytes (the
// text, a NUL, then whatever the buffer held after it); the caller reads the text before the
// first NUL (BufferText).
//
// ODMA has no Linux build: this is a stand-in over a local store of document-management
// systems (OdmaStore.h) so that imports and profiling run end to end and tests check what was
// stored. The systems' document picker is drawn by the program's window layer through
// ClientWindows.
//
// How the stand-in behaves where ODMA leaves it open:
// - Document ids are "::ODMA\" + system id + "\" + the system's key of the document (a
//   prefix and a 7-digit number, "D0000012"); a system made with plain save-as ids answers
//   ODMSaveAs with the key alone.
// - ODMOpenDoc copies the document's newest version to a working file of its own under the
//   store's "checkout" folder (a new document's is empty) and answers its path; ODMSaveDoc
//   stores that file as the document's next version; ODMCloseDoc (and ODMUnRegisterApp, for
//   what is still open) removes the working file.
// - A document made by ODMNewDoc and never saved goes when its application unregisters.
// - ODMSaveAs keeps the document (its id is answered again): the system's own save-as
//   window is not drawn, as the program always saves silently.
// - A call that tests make fail (OdmaStore::setFailingCall with its name, "ODMSaveDoc")
//   answers ODM_E_FAIL; "ODMOpenDocNoFile" makes ODMOpenDoc answer a location it never
//   filled, as a system that fails to fetch a document may.

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <functional>

class QWidget;

namespace Odma {

inline constexpr int kIdSize = 256;
inline constexpr int kDmsListSize = 1000;

// Return codes: 0 success; everything else a failure of the kind named.
inline constexpr int32_t ODM_SUCCESS = 0;
inline constexpr int32_t ODM_E_FAIL = 1;      // refused, or the store cannot be read
inline constexpr int32_t ODM_E_CANCEL = 2;    // the operator cancelled
inline constexpr int32_t ODM_E_NODMS = 3;     // no such document-management system
inline constexpr int32_t ODM_E_VERSION = 4;   // the system does not speak that interface version
inline constexpr int32_t ODM_E_HANDLE = 5;    // not a registered application
inline constexpr int32_t ODM_E_DOCID = 6;     // no such document
inline constexpr int32_t ODM_E_NOTOPEN = 7;   // the document is not open for this application

// The text a buffer holds: up to its first NUL (ClientBuffers::Text, the rule of every
// client library's buffers).
QString BufferText(const QByteArray& buffer);

// The registered systems' ids, each ended by a NUL and the list by an empty entry, in a buffer
// of size bytes.
int32_t ODMGetDMSList(QByteArray* buffer, int32_t size);
// The system appId works with from now on (for this process).
int32_t ODMSetDMS(const QString& appId, const QString& dmsId);
int32_t ODMRegisterApp(int32_t* handle, int16_t version, const QString& appId, QWidget* owner);
void ODMUnRegisterApp(int32_t handle);

// The system's document picker (flags as the caller passes them): the chosen id in *docId.
int32_t ODMSelectDoc(int32_t handle, QByteArray* docId, int32_t* flags);
// The document's local file in *location.
int32_t ODMOpenDoc(int32_t handle, int32_t flags, const QString& docId, QByteArray* location);
int32_t ODMCloseDoc(int32_t handle, const QString& docId, int32_t activeTime = 0, int32_t pagesPrinted = 0);
// A new, empty document of the application's system with that format (".tif").
int32_t ODMNewDoc(int32_t handle, QByteArray* docId, int32_t flags, const QString& format,
                  const QString& docLocation = QString());
// Item 2 is the document's name; other items are kept as they are.
inline constexpr int32_t kDocName = 2;
int32_t ODMSetDocInfo(int32_t handle, const QString& docId, int32_t item, const QString& data);
// The format function the caller hands over; the stand-in calls it once with the format.
using FormatHandler = std::function<QString(const QString& format)>;
int32_t ODMSaveAs(int32_t handle, const QString& docId, QByteArray* newDocId, const QString& format,
                  const FormatHandler& handler);
// Stores the document's working file as its next version; the saved id in *newDocId.
int32_t ODMSaveDoc(int32_t handle, const QString& docId, QByteArray* newDocId);

// The systems' document picker, drawn by the window layer (SetClientWindows). Without windows
// it answers cancelled.
struct PickableDocument
{
    QString id;
    QString name;
};
class ClientWindows
{
public:
    virtual ~ClientWindows() = default;
    // The chosen index into documents; -1 when the operator cancelled.
    virtual int32_t selectDocument(QWidget* owner, const QString& systemName,
                                   const QList<PickableDocument>& documents) = 0;
};
void SetClientWindows(ClientWindows* windows);

} // namespace Odma
