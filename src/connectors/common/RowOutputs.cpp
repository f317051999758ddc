/*
 * Records each change a row makes on the disk as a tab-separated note and reverses the notes when
 * the row is not kept. makeFolders, copyToNew and noteAppend go through note(), which offers the
 * entry to UploadState().BeforeMaking first, so a refusal there stops the change. Unless keep()
 * was called, the destructor runs undo(), which works from the newest note to the oldest, so files
 * go before the folders that hold them. UndoNoted does the same from a bare list of notes.
 */
#include "connectors/common/RowOutputs.h"

#include "connectors/common/Connector_Code.h"
#include "connectors/common/UploadGlobals.h"
#include "foundation/Debug_Code.h"
#include "foundation/Trap.h"
#include "output/DocumentHandover.h"
#include "platform/system/FileOps.h"
#include "platform/system/FileSystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace {

const QString kFolder = QStringLiteral("folder");
const QString kFile = QStringLiteral("file");
const QString kAppend = QStringLiteral("append");

QString errorText(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

void warn(const QString& text)
{
    Debug_Code::LogMessage(text, Debug_Code::Warning);
}

// Takes away what one note names; false (logged) when it is there and cannot be.
[[nodiscard]] bool undoOne(const QString& entry, const QString& source)
{
    // The kind comes first and the path last in every note; only an append note has two numbers
    // between them.
    const QStringList parts = entry.split(u'\t');
    const QString& kind = parts.first();
    const QString path = parts.last();
    const QString native = FileSystem::toNative(path);
    if (kind == kFile) {
        // A note is written before its change, so it may name a file that was never made; that
        // counts as done.
        if (!QFileInfo(native).isFile()) return true;
        // A file that no longer holds the row's document is someone else's now.
        if (!source.isEmpty() && !Handover_Code::SameBytes(path, source)) {
            warn(QStringLiteral("%1 is kept: it no longer holds %2").arg(path, source));
            return true;
        }
        QFile copy(native);
        if (copy.remove()) {
            Debug_Code::LogMessage(QStringLiteral("Removed %1, made for a row that was not stored").arg(path),
                                   Debug_Code::Info);
            return true;
        }
        warn(QStringLiteral("%1, made for a row that was not stored, could not be removed").arg(path));
        Connector_Code::NoteLeftInStore(QStringLiteral("the copy ") + path, QString(), copy.errorString());
        return false;
    }
    if (kind == kFolder) {
        if (!QFileInfo(native).isDir()) return true;
        // rmdir removes only an empty folder, so whatever others put there survives; a folder kept
        // for that reason is not a failure.
        if (QDir().rmdir(native)) return true;
        warn(QStringLiteral("The folder %1, made for a row that was not stored, is kept: it is not empty")
                 .arg(path));
        return true;
    }
    if (kind == kAppend && parts.size() == 4) {
        const qint64 before = parts.at(1).toLongLong();
        const qint64 added = parts.at(2).toLongLong();
        QFile f(native);
        // With before 100 and added 20, a size of 100 needs nothing, 120 is cut back to 100, and
        // any other size is left alone. A before of -1 means the file did not exist: the base is
        // then 0 and the file is removed, not cut.
        const qint64 base = std::max<qint64>(before, 0);
        if (!f.exists() || f.size() == base) return true; // not added, or taken away before
        if (f.size() != base + added) {
            warn(QStringLiteral("%1 is kept as it is: it changed after a row that was not stored added to it")
                     .arg(path));
            return true;
        }
        const bool undone = before < 0 ? f.remove() : f.resize(before);
        if (!undone) {
            warn(QStringLiteral("What a row that was not stored added to %1 could not be taken away: %2")
                     .arg(path, f.errorString()));
            Connector_Code::NoteLeftInStore(QStringLiteral("the lines it added to ") + path, QString(),
                                            f.errorString());
        }
        return undone;
    }
    return true;
}

} // namespace

RowOutputs::RowOutputs(const QString& source) : m_source(source) {}

RowOutputs::~RowOutputs()
{
    if (!m_kept) DropResult(undo(), "undo logs each thing it could not take away; a destructor has no one to tell");
}

bool RowOutputs::note(const QString& entry, QString* error)
{
    if (const auto& before = UploadState().BeforeMaking) {
        // An empty answer means the entry was accepted; any other text is the reason for refusing.
        const QString refused = before(entry);
        if (!refused.isEmpty()) {
            if (error) *error = refused;
            return false;
        }
    }
    m_notes << entry;
    return true;
}

bool RowOutputs::makeFolders(const QString& folder, QString* error)
{
    QStringList missing;
    // Climbs to the nearest existing parent, putting each missing level in front so the outermost
    // is made first: with /a present, /a/b/c gives /a/b, then /a/b/c. The break ends the climb at
    // a root that does not exist, which is its own parent.
    for (QString at = QFileInfo(folder).absoluteFilePath(); !at.isEmpty() && !QFileInfo(at).exists();) {
        missing.prepend(at);
        const QString parent = QFileInfo(at).absolutePath();
        if (parent == at) break;
        at = parent;
    }
    for (const QString& level : missing) {
        if (!note(kFolder + u'\t' + level, error)) return false;
        const int code = FileOps::makeFolder(level);
        // A folder that appeared between the check and the call is accepted.
        if (code != 0 && !(code == EEXIST && QFileInfo(level).isDir())) {
            if (error)
                *error = QStringLiteral("The folder %1 cannot be made: %2").arg(level, errorText(code));
            return false;
        }
    }
    if (!QFileInfo(folder).isDir()) {
        if (error) *error = QStringLiteral("%1 is not a folder").arg(folder);
        return false;
    }
    return true;
}

int RowOutputs::copyToNew(const QString& target, QString* error)
{
    // Returned before anything is noted, so undo cannot remove a file that was already there. No
    // error text is set for EEXIST; the caller must go by the code.
    if (QFileInfo::exists(FileSystem::toNative(target))) return EEXIST;
    if (!note(kFile + u'\t' + target, error)) return EACCES;
    const int code = FileOps::copyToNew(m_source, target);
    if (code == EEXIST) m_notes.removeAll(kFile + u'\t' + target); // another's, made meanwhile
    if (code != 0 && code != EEXIST && error) *error = errorText(code);
    return code;
}

bool RowOutputs::noteAppend(const QString& path, const QByteArray& bytes, QString* error)
{
    const QFileInfo info(FileSystem::toNative(path));
    // -1 keeps a missing file apart from an empty one, whose size is 0.
    const qint64 before = info.exists() ? info.size() : -1;
    // The path is filled in last, so a percent sign in it is not taken for a placeholder.
    return note(QStringLiteral("%1\t%2\t%3\t%4").arg(kAppend).arg(before).arg(bytes.size()).arg(path), error);
}

bool RowOutputs::undo()
{
    // Emptying the list and setting m_kept stops a second call or the destructor from undoing
    // again.
    const QStringList notes = std::exchange(m_notes, {});
    m_kept = true;
    return UndoNoted(notes, m_source);
}

bool RowOutputs::UndoNoted(const QStringList& notes, const QString& source)
{
    bool all = true;
    // undoOne stands left of the &&, so one failure does not keep the older notes from being
    // undone.
    for (auto it = notes.crbegin(); it != notes.crend(); ++it)
        all = undoOne(*it, source) && all;
    return all;
}
