#pragma once
// The Objective client libraries as the program calls them: the 7.0 library ("objpb.dll")
// and the 6.3 library ("objpb63.dll"). Each routine is a member of the same name; a routine
// that answers a status answers 0 on success, and the library's message of the last failed
// call is then read with ObjPBGetErrorMsg. Texts that the real routines return in buffers of
// a fixed size come back as QString cut to what fits beside the closing NUL (size - 1
// characters; the size is the argument named so); lists of ids keep only whole ids.
//
// The libraries have no Linux build: this is a stand-in over a local store (a SQLite file and
// a folder of document files; see ObjectiveStore.h) so that uploads and browsing run end to
// end and tests check what was stored. One store serves both versions.
//
// Object ids are opaque texts: "fA0" the global root folder, "f..." folders, "q..." files
// (whose children may be folders), "u..." users, "g..." groups, "A..." documents, "c" + a
// document id's first letter + a number catalogues, "w..." workflows, "dotdA12" the type of
// folders the program makes. A call that tests make fail (ObjectiveStore::setFailingCall with
// the routine's name) answers a non-zero status with the message
// "The Objective server refused the call " + its name. The catalogue routines of one version
// are not in the other library: the 7.0 handle routines, ObjPBRunWorkflow and
// ObjPBGetAutostartWorkflowsForObjectType fail in "objpb63.dll", ObjPBUpdateCatData in
// "objpb.dll".

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

namespace Objective {

enum class Version { V70, V63 };

// A search (ObjPBSearchObject2) or object handle; 0 is none.
using Handle = int64_t;

class Library
{
public:
    virtual ~Library() = default;

    // user, password, server, port; three empty texts; the default owner and folder ids.
    virtual int32_t ObjPBConnectObjective(const QString& user, const QString& password, const QString& server,
                                          int32_t port, const QString& a, const QString& b, const QString& c,
                                          QString* ownerId, int32_t ownerSize, QString* folderId,
                                          int32_t folderSize) = 0;
    virtual void ObjPBDisconnectObjective() = 0;
    virtual void ObjPBGetErrorMsg(QString* message, int32_t size) = 0;

    virtual int32_t ObjPBGetObjTypeIdByName(const QString& typeName, QString* typeId, int32_t size) = 0;
    virtual int32_t ObjPBGetFieldIdByName(const QString& fieldName, QString* fieldId, int32_t size) = 0;

    virtual Handle ObjPBGetObjectHdl(const QString& objectId) = 0;
    virtual void ObjPBFreeObjectHdl(Handle handle) = 0;
    // Attributes: "name", "id_object", "id_catalogue".
    virtual int32_t ObjPBGetObjectAttr(Handle handle, const QString& attribute, QString* value, int32_t size) = 0;
    // The children's ids joined by ",", at most maxCount of them.
    virtual int32_t ObjPBGetObjectChildren(const QString& parentId, int32_t maxCount, QString* ids, int32_t size,
                                           int32_t* count) = 0;
    // The same list from the child numbered first on (the first child is 0), in the same order:
    // a parent whose children do not fit one answer is read page by page. A page that begins
    // past the last child is empty (*count 0).
    virtual int32_t ObjPBGetObjectChildrenFrom(const QString& parentId, int32_t first, int32_t maxCount,
                                               QString* ids, int32_t size, int32_t* count) = 0;

    // objectType "file", "folder", "document", "user", "group" or "any object"; the query is
    // one condition of the library's query language, a double-quoted field, an operator and a
    // double-quoted value whose closing quote may be left out:
    //   "file number""is exactly""42"     "parent folder" is "fA12     "name" is "
    //   "object id" begins "              "parent group" is "gA3
    // Fields: "name", "file number", "parent folder", "parent group", "object id"; operators
    // is, is exactly, begins (see ObjectiveQuery.h for how they compare). Inside a value \"
    // is a double quote and \\ a backslash, so a value with a quote is written with the
    // quote escaped; a query the library cannot read fails with a message and finds nothing.
    virtual int32_t ObjPBSearchObject2(const QString& objectType, const QString& query, int32_t maxHits,
                                       Handle* search, int32_t* count) = 0;
    virtual int32_t ObjPBGetSearchResult(Handle search, int32_t hit, Handle* object) = 0;
    virtual void ObjPBFreeSearchResults(Handle search) = 0;

    // 7.0 before 7.0.5 and 6.3: six arguments (withExtraText false); 7.0.5 and later: seven.
    virtual int32_t ObjPBAddFolder(const QString& name, const QString& parentId, const QString& description,
                                   const QString& folderTypeId, int32_t flags, bool withExtraText,
                                   const QString& extraText, QString* newId, int32_t size) = 0;
    virtual int32_t ObjPBAddDocument2(const QString& filePath, const QString& parentId, const QString& name,
                                      const QString& objectTypeId, const QString& comment, const QString& ownerId,
                                      const QString& status, const QString& corporateValue,
                                      const QString& classification, int32_t flags, QString* newId,
                                      int32_t size) = 0;
    virtual int32_t ObjPBDeleteObject(const QString& objectId) = 0;

    // 7.0 catalogue data: a handle on the document's catalogue, fields set one by one, then
    // committed.
    virtual Handle ObjPBGetCatHandle(const QString& documentId, const QString& catalogueId) = 0;
    virtual int32_t ObjPBSetCatFieldValue(Handle catalogue, const QString& fieldName, const QString& value) = 0;
    virtual int32_t ObjPBCommitCatalogueData(Handle catalogue) = 0;
    virtual void ObjPBFreeCatHandle(Handle catalogue) = 0;
    // 6.3 catalogue data in one call: "fieldId,value,fieldId,value...", written together or
    // not at all. Inside a piece \, is a comma and \\ a backslash.
    virtual int32_t ObjPBUpdateCatData(const QString& documentId, const QString& catalogueId,
                                       const QString& list) = 0;

    // 7.0 workflows.
    virtual int32_t ObjPBRunWorkflow(const QString& workflowId, const QString& slipTitle, const QString& ownerId,
                                     const QString& comment, const QString& a, const QString& documentId,
                                     const QString& b, const QString& c, const QString& d, const QString& e,
                                     int32_t flags, QString* slipId, int32_t size) = 0;
    virtual int32_t ObjPBGetAutostartWorkflowsForObjectType(const QString& objectTypeId, QString* workflowIds,
                                                            int32_t size) = 0;
};

// The library of that version as the workstation has it; null when it is not installed (no
// store configured). The stand-in keeps one connection per version for the process, as the
// real libraries do.
Library* LoadLibrary(Version version);
// The file version of "objpb.dll" as the file-system object reports it ("7.0.5"); "" when the
// library is missing. The stand-in's store says which version it plays.
QString LibraryFileVersion();

} // namespace Objective
