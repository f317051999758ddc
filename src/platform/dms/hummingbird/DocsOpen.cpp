#include "platform/dms/hummingbird/DocsOpen.h"

#include "platform/dms/hummingbird/HummingbirdDm.h"
#include "platform/system/FileOps.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <memory>

namespace DocsOpen {

namespace {

bool& clientRunning()
{
    static bool running = false;
    return running;
}

QString& lastFailure()
{
    static QString failure;
    return failure;
}

// Ends a save that failed once the library was reached: the profile goes, and why stays for
// LastError.
int32_t failSave(HummingbirdDm::Profile& profile, const QString& why, bool remove)
{
    lastFailure() = why;
    // A profile that cannot be taken out again stays in the library: said with the reason.
    if (remove && !profile.Remove())
        lastFailure() += QStringLiteral("; the profile stays in the library: ") + profile.LastError();
    profile.Close();
    return kCancelled;
}

// A buffer the client fills: the text (cut to fit), a NUL, then the bytes the buffer held
// before (here the fill pattern of fresh memory).
QByteArray clientBuffer(const QString& text)
{
    QByteArray buffer = text.toLatin1().left(kBufferSize - 1);
    buffer.append('\0');
    buffer.append(QByteArray(kBufferSize - buffer.size(), '\xCD'));
    return buffer;
}

// The document number a local copy's path names ("<LIB>-#<number>-V<version>" is the name of
// its folder); 0 when it names none.
int32_t documentNumberOf(const QString& path)
{
    static const QRegularExpression pattern(QStringLiteral("-#(\\d+)-V\\d+$"));
    const QRegularExpressionMatch match = pattern.match(QFileInfo(path).absolutePath());
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

} // namespace

int32_t IsRunning()
{
    return clientRunning() ? 1 : 0;
}

bool SwitchToDesktop()
{
    clientRunning() = true;
    return true;
}

int32_t SaveFile(const QString& file, const QString& applicationName, QByteArray* path, QByteArray* library)
{
    lastFailure().clear();
    const std::unique_ptr<HummingbirdDm::Application> application = HummingbirdDm::CreateApplication();
    const std::unique_ptr<HummingbirdDm::Library> current = application ? application->CurrentLibrary() : nullptr;
    if (!current || !QFileInfo(file).isFile()) return kNotSaved;
    const std::unique_ptr<HummingbirdDm::Profile> profile = current->NewProfile(0, applicationName);
    if (!profile) return kNotSaved;
    // A profile is saved only with every value it was given: a refused one fails the save.
    if (!profile->SetAttribute(QStringLiteral("DOCNAME"), QFileInfo(file).completeBaseName()))
        return failSave(*profile, profile->LastError(), false);
    if (!profile->ShowForm(1)) return failSave(*profile, profile->LastError(), false);
    if (!profile->Save(0))
        return failSave(*profile, QStringLiteral("the library did not store the profile"), false);
    const std::unique_ptr<HummingbirdDm::Version> version = profile->DocumentVersion();
    const bool stored = version && version->BeginWrite(0) && FileOps::copyOver(file, version->FilePath()) == 0 &&
                        version->RegisterFile();
    // The version's write is let go in every case; one the library keeps open is a save that
    // did not finish: the profile goes, as for a file the library did not take.
    const bool released = !version || version->Release(0);
    if (stored && !released)
        return failSave(*profile, QStringLiteral("the library kept the document's version open"), true);
    if (!stored)
        return failSave(*profile, QStringLiteral("the library did not take the document's file"), true);
    if (path) *path = clientBuffer(version->FilePath());
    if (library) *library = clientBuffer(current->Name());
    profile->Close();
    return kSaved;
}

QString LastError()
{
    return lastFailure();
}

bool CloseDocument(const QString& applicationName, const QString& path)
{
    (void)applicationName;
    const int32_t number = documentNumberOf(path);
    if (number == 0) return false;
    const std::unique_ptr<HummingbirdDm::Application> application = HummingbirdDm::CreateApplication();
    const std::unique_ptr<HummingbirdDm::Library> current = application ? application->CurrentLibrary() : nullptr;
    const std::unique_ptr<HummingbirdDm::Document> document = current ? current->DocumentByNumber(number) : nullptr;
    if (!document || QFileInfo(document->FilePath()) != QFileInfo(path)) return false;
    const bool saved = document->Save();
    const bool closed = document->Close();
    return saved && closed;
}

namespace Testing {
void setRunning(bool running)
{
    clientRunning() = running;
}
} // namespace Testing

} // namespace DocsOpen
