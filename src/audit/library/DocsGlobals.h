#pragma once
// The program-wide objects of the document-management modes, one instance each: the relay
// connection's state, the edited library document (EDIT mode) and the library tables.
// Made by start-up (and by the batch list window for the batch table); emptied by
// ResetDocs (end of the program, and tests).

#include <QString>

#include <memory>

class AuditTable_Class;
class BatchTable_Class;
class ConfigTable_Class;
class Security_Class;
class UserTable_Class;

namespace HummingbirdDm {
class Document;
}

struct DocsGlobals
{
    DocsGlobals();
    ~DocsGlobals();

    // The library name sent in front of every relay request.
    QString TarvixLibraryName;
    // The relay connection is open.
    bool TarvixConnected = false;
    // The name this workstation's batch locks carry; empty: the computer's name.
    QString Workstation;

    // EDIT mode: the library document being edited, found by its number.
    std::unique_ptr<HummingbirdDm::Document> DocsLibrary;

    std::unique_ptr<UserTable_Class> UserTable;
    std::unique_ptr<BatchTable_Class> BatchTable;
    std::unique_ptr<ConfigTable_Class> ConfigTable;
    std::unique_ptr<AuditTable_Class> AuditTable;
    std::unique_ptr<Security_Class> Security;
};

DocsGlobals& Docs();
// The program-wide batch table, made on first use (the batch list window makes it when it
// loads; the batch details window, closing and profiling may come first).
BatchTable_Class& RequireBatchTable();
// The program-wide batch audit, made on first use in the same way.
AuditTable_Class& RequireAuditTable();
// Releases every object above, closes the relay connection and clears the state.
void ResetDocs();
