/*
 * Holds the single DocsGlobals instance, hands out its batch and audit tables on demand and
 * empties it again. References from the Require functions stay valid only until ResetDocs, after
 * which the next call makes a new object.
 */
#include "audit/library/DocsGlobals.h"

#include "audit/library/AuditTable_Class.h"
#include "audit/library/BatchTable_Class.h"
#include "audit/library/ConfigTable_Class.h"
#include "audit/library/Docs_Code.h"
#include "audit/library/Security_Class.h"
#include "audit/library/UserTable_Class.h"
#include "platform/dms/hummingbird/HummingbirdDm.h"

// Defined here, where the headers of the owned classes are included, because unique_ptr needs the
// complete type to delete its object.
DocsGlobals::DocsGlobals() = default;
DocsGlobals::~DocsGlobals() = default;

DocsGlobals& Docs()
{
    // Constructed on the first call, so no other file's static initialisation can find it unmade.
    static DocsGlobals globals;
    return globals;
}

BatchTable_Class& RequireBatchTable()
{
    DocsGlobals& docs = Docs();
    if (!docs.BatchTable) docs.BatchTable = std::make_unique<BatchTable_Class>();
    return *docs.BatchTable;
}

AuditTable_Class& RequireAuditTable()
{
    DocsGlobals& docs = Docs();
    if (!docs.AuditTable) docs.AuditTable = std::make_unique<AuditTable_Class>();
    return *docs.AuditTable;
}

void ResetDocs()
{
    DocsGlobals& docs = Docs();
    docs.BatchTable.reset();
    docs.AuditTable.reset();
    docs.Security.reset();
    docs.ConfigTable.reset();
    docs.UserTable.reset();
    docs.DocsLibrary.reset();
    Docs_Code::CloseTarvixConnection();
    docs.TarvixLibraryName.clear();
    docs.TarvixConnected = false;
    docs.Workstation.clear();
}
