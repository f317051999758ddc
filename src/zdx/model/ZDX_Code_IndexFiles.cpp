/*
 * Carries the text index file of an image along to a new image path, and separately reads element
 * texts out of XML files. Both copy functions derive the index path from the image path and count
 * an absent index file as success. The plain copy overwrites its target; the updating one first
 * rewrites the source index file, then makes a copy that does not replace a differing file. The
 * steps run inside traps, and a helper's failure is raised as an error so that the function
 * returns false.
 */
#include "zdx/model/ZDX_Code_IndexFiles.h"

#include "foundation/AppError.h"
#include "foundation/Common_Functions_Files.h"
#include "foundation/Common_Functions_Paths.h"
#include "foundation/Debug_Code.h"
#include "foundation/Trap.h"
#include "foundation/XSTtoXML_Class.h"
#include "platform/system/FileOps.h"
#include "platform/system/FileSystem.h"
#include "platform/xml/XmlDocument.h"

#include <cerrno>
#include <cstring>

namespace ZDX_Code {
namespace {
const QString kZDXCodeIndexFilesModule = QStringLiteral("ZDX_Code");

QString indexFileOf(const QString& imagePath)
{
    return Common_Functions::ChangeFileExtension(imagePath, QStringLiteral("txt"));
}

// A helper's false result, raised so that the trap logs the step.
void require(bool done, const QString& procedure, const QString& what)
{
    if (!done) Err::raise(Err::PathFileAccessError, procedure, what);
}
} // namespace

bool CopyZDXIndexFile(const QString& imagePath, const QString& newImagePath)
{
    const QString procedure = QStringLiteral("CopyZDXIndexFile");
    return Trap(kZDXCodeIndexFilesModule, procedure, [&] {
        const QString index = indexFileOf(imagePath);
        if (!FileSystem::FileExists(index)) return;
        require(Common_Functions::CopyFileOver(index, indexFileOf(newImagePath)), procedure,
                QStringLiteral("Cannot copy ") + index);
    });
}

bool UpdateAndCopyZDXIndexFile(const QString& imagePath, const QString& newImagePath)
{
    const QString procedure = QStringLiteral("UpdateAndCopyZDXIndexFile");
    const QString index = indexFileOf(imagePath);
    if (!FileSystem::FileExists(index)) return true;

    // An index file that could not be made to name the new image is not copied naming the old.
    if (!Trap(kZDXCodeIndexFilesModule, procedure, [&] {
            QString content = Common_Functions::ReadFromFile(index, true);
            const QString baseName = FileSystem::GetBaseName(imagePath);
            const QString mentions[] = {FileSystem::GetFileName(imagePath), baseName + QStringLiteral(".tif"),
                                        baseName + QStringLiteral(".pdf")};
            // The spellings are tried in order and the first one found is the only one replaced,
            // at its first occurrence. For scan1.jpg becoming 00042.jpg, an index file that
            // mentions only scan1.tif gets 00042.jpg there. With no mention at all, the file is
            // left alone and copied as it is.
            for (const QString& mention : mentions) {
                const qsizetype at = content.indexOf(mention, 0, Qt::CaseInsensitive);
                if (at < 0) continue;
                content.replace(at, mention.size(), FileSystem::GetFileName(newImagePath));
                // The new text goes to a neighbouring file first and is then moved over the index
                // file, so a failed write leaves the index file with its old content.
                const QString rewritten = index + u'~';
                require(Common_Functions::OverwriteFile(rewritten, content, true), procedure,
                        QStringLiteral("Cannot write ") + rewritten);
                require(Common_Functions::MoveFileOver(rewritten, index), procedure,
                        QStringLiteral("Cannot replace ") + index);
                break;
            }
        }))
        return false;
    // This runs only after the rewriting has succeeded, and copies the index file as it now stands
    // on disk.
    return Trap(kZDXCodeIndexFilesModule, procedure, [&] {
        const QString copy = indexFileOf(newImagePath);
        const int err = FileOps::copyToNew(index, copy);
        if (err == 0) return;
        // A file already in the way is compared by content: an equal one counts as success, a
        // different one leads to the error below.
        if (err == EEXIST &&
            Common_Functions::ReadFromFile(copy, true) == Common_Functions::ReadFromFile(index, true))
            return;
        Err::raise(Err::PathFileAccessError, procedure,
                   QStringLiteral("Cannot copy %1 to %2: %3")
                       .arg(index, copy,
                            err == EEXIST
                                ? QStringLiteral("another file of that name is there; it is not replaced")
                                : QString::fromLocal8Bit(std::strerror(err))));
    });
}

namespace {
// Searches depth first, testing a node before its children, which gives document order. The node
// must not be null; the result is null when nothing matches.
Xml::NodePtr firstElementNamed(const Xml::NodePtr& node, const QString& name)
{
    if (node->isElement() && node->name() == name) return node;
    for (const Xml::NodePtr& child : node->children())
        if (Xml::NodePtr found = firstElementNamed(child, name)) return found;
    return nullptr;
}
} // namespace

QString SearchXMLFile(const QString& file, const QString& name)
{
    return SearchXMLFile(file, QStringList{name}).value(0);
}

QStringList SearchXMLFile(const QString& file, const QStringList& names)
{
    // There is an entry for each name from the start, so an unreadable file or an absent element
    // leaves an empty text at that position and the others keep their index.
    QStringList found(names.size());
    Xml::LoadOptions options;
    options.preserveWhitespace = true;
    Xml::Document document(options);
    if (!document.load(file)) {
        Debug_Code::LogError(kZDXCodeIndexFilesModule, QStringLiteral("SearchXMLFile"), document.lastError());
        return found;
    }
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString tag = XSTtoXML_Class::ElementName(names[i]);
        // The first match ends the search for this name only; the next name starts again from the
        // top nodes of the same loaded document.
        for (const Xml::NodePtr& top : document.topNodes())
            if (Xml::NodePtr element = firstElementNamed(top, tag)) {
                found[i] = element->text();
                break;
            }
    }
    return found;
}
} // namespace ZDX_Code
