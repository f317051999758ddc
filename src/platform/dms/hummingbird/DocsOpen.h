#pragma once
// The DOCS Open 3.9 client as the program uses it: whether the client is running, switching
// it to its desktop, saving a file into the current library under an application name, and
// closing the saved document again. Only the calls the program makes are here.
//
// The client has no Linux build: this is a stand-in that files into the local store of the
// Hummingbird DM client stand-in (HummingbirdDmStore.h), found through the same registry
// values ("Library Store", "Current Library", "User ID"). What it does:
// - The client counts as running once it was switched to its desktop (for the rest of the
//   process); before that it reports 0.
// - SaveFile makes a new document of the current library for the application name, shows
//   the DM client's profile form for it (HummingbirdDm::ClientWindows; DOCNAME proposed from
//   the file's base name), stores the file as the document's version 1 and checks that
//   version out to the store's local folder. A value the library refuses (the proposed
//   DOCNAME, a value of the form) fails the save with nothing stored. Its answers come back
//   as the real client gives them: the local copy's path and the library's name, each in a
//   buffer of 144 characters (the text cut to fit, a NUL, then whatever the buffer held
//   after it).
// - CloseDocument checks the local copy at that path in again: the file there becomes the
//   version's content.
// HummingbirdDmStore::setFailingCall makes its calls fail as it does the DM client's.

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace DocsOpen {

// The size of the path and library buffers the client fills.
inline constexpr int kBufferSize = 144;

// What SaveFile answers: not saved (the client is not set up, or made no document), saved,
// or cancelled or failed once the library was reached.
inline constexpr int32_t kNotSaved = 0;
inline constexpr int32_t kSaved = 1;
inline constexpr int32_t kCancelled = 2;

// 1 when the client is running, 0 when it is not.
int32_t IsRunning();
// Starts the client and brings up its desktop; true when it runs then.
[[nodiscard]] bool SwitchToDesktop();

// Saves file into the current library under applicationName. On kSaved, *path holds the
// document's local file and *library the library's name, each in a buffer of kBufferSize
// bytes (Latin-1).
int32_t SaveFile(const QString& file, const QString& applicationName, QByteArray* path, QByteArray* library);

// Why the last SaveFile answered kCancelled after the library was reached ("the library
// refused the value of AUTHOR_ID"); empty when the operator cancelled the profile form.
QString LastError();

// Closes the document whose local file is path (as SaveFile gave it): its content now is
// checked in. True when it was.
[[nodiscard]] bool CloseDocument(const QString& applicationName, const QString& path);

namespace Testing {
// Sets whether the client runs (a new workstation's client does not).
void setRunning(bool running);
} // namespace Testing

} // namespace DocsOpen
