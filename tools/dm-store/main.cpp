// velmora-dm-store: makes and reads the local store of the DM client stand-in for
// demonstrations, as the tests do through HummingbirdDmStore.
//
//   velmora-dm-store STORE init LIBRARY USER
//       makes the store with the library and makes it this workstation's DM client, with
//       USER logged on to LIBRARY (the registry values "Library Store", "Current Library"
//       and "User ID")
//   velmora-dm-store STORE add LIBRARY FILE [NAME]
//       adds FILE as a new document (version 1, document name NAME) and prints its number
//       and its local file, the file that "velmora -EDIT" opens
//   velmora-dm-store STORE list [LIBRARY]
//       lists the documents with their attributes and versions
//   velmora-dm-store STORE lock LIBRARY BATCH USER [WORKSTATION]
//       another workstation at work: USER takes the lock of BATCH in LIBRARY's batch table
//       through the SQL relay the registry names, as the batch list's Open does, and the
//       tool prints "held" (exit 0) or, when somebody else holds the batch, "refused" (exit 3).
//       The lock names WORKSTATION (this computer's name when not given).
//   velmora-dm-store STORE station LIBRARY USER [WORKSTATION]
//       a capture station at work, as long as standard input is open: prints "ready", then
//       reads one command a line and answers each with one line:
//         create BATCH   USER makes a new batch of that name held by USER, as the batch
//                        details window's Save does: "made BATCH", "taken BATCH" (a row of
//                        the name was there, or was made first elsewhere) or "failed BATCH"
//         create BATCH SOURCE IMAGE
//                        the same, and once the row is made, a copy of SOURCE becomes the
//                        batch's image IMAGE: "made BATCH" (row and image) or "failed BATCH"
//         lock BATCH     USER takes the lock of BATCH: "held BATCH" or "refused BATCH"
//         message BATCH TEXT
//                        USER takes BATCH, writes TEXT as its message and lets it go, as the
//                        batch details window's Update does: "changed BATCH" or "refused BATCH"
//         save BATCH PAGES FILE IMAGE [QA'D]
//                        USER takes BATCH, writes PAGES (and the QA flag, Y or N, when given)
//                        to its row and FILE over IMAGE (the batch's image) as its holder, as
//                        File > Save and Mark as QA'd do, and lets it go: "saved BATCH",
//                        "refused BATCH" (somebody else holds it) or "failed BATCH"; USER
//                        must be the user logged on to the station's DM client
//         markqa BATCH PAGES
//                        USER takes the lock of BATCH (or holds it) and writes it as QA'd
//                        with PAGES pages, keeping the lock: "marked BATCH" or "refused BATCH"
//         sql STATEMENT  runs the statement on the library as it is, holding nothing:
//                        "done" or "failed"
//         records FOLDER the temporary-record folder of the program's data folder: "records"
//         delete BATCH IMAGE KEEP [STEP]
//                        USER deletes BATCH as its holder with its image IMAGE (a copy kept in
//                        the folder KEEP), as the batch list's Delete does: "deleted BATCH" or
//                        "kept BATCH"; with STEP ("image set aside", "row deleted", blanks as
//                        "_") the station ends with exit code 77 at that step, as a kill there
//       Messages the program would show go to standard error.
//
// With a relay running (velmora-relay-server), the rest of a demonstration library:
//   velmora-dm-store STORE relay HOST [PORT]
//       points this workstation at the relay: "Primary Server" and "Relay Port" (2063 when
//       not given) under HKEY_LOCAL_MACHINE\Software\Hummingbird\Clusters
//   velmora-dm-store STORE person LIBRARY USER "FULL NAME" [GROUP...]
//       adds a library user with memberships of the groups (VELMORA_ADMIN, VELMORA_SCAN,
//       VELMORA_PROFILE, VELMORA_VIEW give the batch-mode rights), each made when missing
//   velmora-dm-store STORE setting LIBRARY NAME VALUE
//       sets one of the library's shared settings (SI_CONFIG), such as Batch_Location

#include "audit/library/BatchTable_Class.h"
#include "audit/library/ConfigTable_Class.h"
#include "audit/library/DocsGlobals.h"
#include "audit/library/Docs_Code.h"
#include "audit/library/UserTable_Class.h"
#include "common/LibrarySeed.h"
#include "common/ToolOutput.h"
#include "foundation/Common_Functions_Files.h"
#include "foundation/MsgBox.h"
#include "platform/dms/hummingbird/HummingbirdDmStore.h"
#include "platform/system/FileOps.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTextStream>

#include <cstdlib>
#include <iostream>
#include <string>

namespace {
using ToolOutput::err;
using ToolOutput::fail;
using ToolOutput::out;

int usage()
{
    return ToolOutput::usage("usage: velmora-dm-store STORE init LIBRARY USER\n"
                             "       velmora-dm-store STORE add LIBRARY FILE [NAME]\n"
                             "       velmora-dm-store STORE list [LIBRARY]\n"
                             "       velmora-dm-store STORE lock LIBRARY BATCH USER [WORKSTATION]\n"
                             "       velmora-dm-store STORE station LIBRARY USER [WORKSTATION]\n"
                             "       velmora-dm-store STORE relay HOST [PORT]\n"
                             "       velmora-dm-store STORE person LIBRARY USER \"FULL NAME\" [GROUP...]\n"
                             "       velmora-dm-store STORE setting LIBRARY NAME VALUE\n");
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 2) return usage();
    HummingbirdDm::HummingbirdDmStore store(QFileInfo(args[0]).absoluteFilePath());
    const QString command = args[1];
    QString error;
    if (command == QLatin1String("init") && args.size() == 4) {
        if (!store.create(&error)) return fail(QStringLiteral("Cannot make the store"), error);
        if (!store.addLibrary(args[2], &error)) return fail(QStringLiteral("Cannot add the library"), error);
        if (!store.makeCurrent(args[2], args[3], &error))
            return fail(QStringLiteral("Cannot make the store the workstation's DM client"), error);
        out() << "Store " << store.folder() << ": library " << args[2] << ", user " << args[3] << "\n";
        return 0;
    }
    if (command == QLatin1String("add") && (args.size() == 4 || args.size() == 5)) {
        HummingbirdDm::NewDocument document;
        document.library = args[2];
        document.file = QFileInfo(args[3]).absoluteFilePath();
        document.attributes.append(
            {QStringLiteral("DOCNAME"), args.size() == 5 ? args[4] : QFileInfo(args[3]).completeBaseName()});
        int32_t number = 0;
        QString local;
        if (!store.addDocument(document, &number, &local, &error))
            return fail(QStringLiteral("Cannot add ") + args[3], error);
        out() << "Document " << number << ": " << local << "\n";
        return 0;
    }
    if (command == QLatin1String("list") && args.size() <= 3) {
        const QList<HummingbirdDm::StoredDocument> documents = store.documents(args.value(2));
        if (!store.lastError().isEmpty())
            return fail(QStringLiteral("Cannot read the store"), store.lastError());
        for (const HummingbirdDm::StoredDocument& d : documents) {
            out() << d.library << " #" << d.number << " (" << d.applicationId << ")\n";
            for (const auto& [name, value] : d.attributes)
                out() << "    " << name << " = " << value << "\n";
            for (const HummingbirdDm::StoredVersion& v : d.versions)
                out() << "    version " << v.version << " by " << v.author << ": " << v.file
                      << (v.registered ? "" : " (not registered)") << ", checked in " << v.checkIns
                      << " times\n";
        }
        return 0;
    }
    if (command == QLatin1String("lock") && (args.size() == 5 || args.size() == 6)) {
        Docs().TarvixLibraryName = args[2];
        Docs().Workstation = args.value(5);
        Docs_Code::ProbeDatabaseType();
        // The library's users, so that the lock names USER by its system id.
        Docs().UserTable = std::make_unique<UserTable_Class>();
        Docs().UserTable->Refresh();
        BatchTable_Class batches;
        batches.LockBatch(args[3], args[4].toUpper());
        const bool held = batches.UserHasBatch();
        out() << (held ? "held" : "refused") << "\n";
        out().flush();
        ResetDocs();
        return held ? 0 : 3;
    }
    if (command == QLatin1String("station") && (args.size() == 4 || args.size() == 5)) {
        Docs().TarvixLibraryName = args[2];
        Docs().Workstation = args.value(4);
        MsgBoxTesting::setMsgBoxHook([](const MsgBoxRequest& request) {
            err() << "message: " << request.prompt << "\n";
            err().flush();
            return MsgBoxResult::OK;
        });
        Docs_Code::ProbeDatabaseType();
        Docs().UserTable = std::make_unique<UserTable_Class>();
        Docs().UserTable->Refresh();
        const QString user = args[3].toUpper();
        BatchTable_Class batches;
        out() << "ready\n";
        out().flush();
        std::string line;
        while (std::getline(std::cin, line)) {
            const QStringList words = QString::fromStdString(line).trimmed().split(u' ', Qt::SkipEmptyParts);
            const auto create = [&](const QString& name) {
                batches.setBatch_ID(name);
                batches.setPages(QStringLiteral("1"));
                batches.setScannedBy(user);
                batches.setQAUser(user);
                batches.setProfileUser(user);
                batches.setMessage(QStringLiteral("made at ") + BatchTable_Class::HolderTag());
                batches.setInUseBy(user);
                batches.setQA_Complete(QStringLiteral("N"));
                return batches.Create();
            };
            if (words.size() > 1 && words[0] == QLatin1String("sql")) {
                // Anyone with the library's SQL at hand, holding nothing.
                TarvixResult result;
                QString error;
                const QString statement = QString::fromStdString(line).trimmed().mid(4);
                const bool done = Docs_Code::ExecuteTarvixSQL(statement, result, &error);
                out() << (done ? "done" : "failed") << "\n";
            } else if (words.size() == 4 && words[0] == QLatin1String("create")) {
                const bool made = create(words[1]) && FileOps::copyOver(words[2], words[3]) == 0;
                out() << (made ? "made " : "failed ") << words[1] << "\n";
            } else if (words.size() == 3 && words[0] == QLatin1String("markqa")) {
                batches.LockBatch(words[1], user);
                bool marked = batches.UserHasBatch();
                if (marked) {
                    batches.setQA_Complete(QStringLiteral("Y"));
                    batches.setQAUser(user);
                    batches.setPages(words[2]);
                    marked = batches.Update(words[1], true);
                }
                out() << (marked ? "marked " : "refused ") << words[1] << "\n";
            } else if (words.size() == 2 && words[0] == QLatin1String("records")) {
                FileOps::setTemporaryRecordFolder(words[1]);
                out() << "records\n";
            } else if ((words.size() == 4 || words.size() == 5) && words[0] == QLatin1String("delete")) {
                const QString endAt = words.value(4).replace(u'_', u' ');
                BatchTable_Class::SetDeleteStepHook([endAt](const QString& step) {
                    if (step == endAt) std::_Exit(77);
                });
                const HeldBatchWrite done = batches.DeleteHeld(
                    words[1], words[2], BatchImageStep{BatchImageStep::Remove, QString(), words[3]});
                out() << (done.rowWritten() ? "deleted " : "kept ") << words[1] << "\n";
            } else if (words.size() == 3 && words[0] == QLatin1String("message")) {
                // USER opens the batch, changes its message and gives it back, as the batch
                // details window's Update does: "changed BATCH" or "refused BATCH".
                batches.LockBatch(words[1], user);
                bool changed = batches.UserHasBatch();
                if (changed) {
                    batches.setMessage(words[2]);
                    batches.setInUseBy(user);
                    batches.setoldbatchname(QString());
                    changed = batches.Update(words[1], true);
                    // A batch left held is told of apart, so that a test sees it.
                    if (!batches.ReleaseBatch(words[1], false))
                        err() << "not released " << words[1] << "\n" << Qt::flush;
                }
                out() << (changed ? "changed " : "refused ") << words[1] << "\n";
            } else if ((words.size() == 5 || words.size() == 6) && words[0] == QLatin1String("save")) {
                const QString& name = words[1];
                batches.LockBatch(name, user);
                if (!batches.UserHasBatch()) {
                    out() << "refused " << name << "\n";
                } else {
                    // The record is the row as the lock read it.
                    batches.setPages(words[2]);
                    batches.setInUseBy(user);
                    batches.setoldbatchname(QString());
                    if (words.size() == 6) batches.setQA_Complete(words[5]);
                    const bool written =
                        batches.Update(name, true) && Common_Functions::CopyFileOver(words[3], words[4]);
                    if (!batches.ReleaseBatch(name, false))
                        err() << "not released " << name << "\n" << Qt::flush;
                    out() << (written ? "saved " : "failed ") << name << "\n";
                }
            } else if (words.size() != 2) {
                out() << "unknown " << QString::fromStdString(line) << "\n";
            } else if (words[0] == QLatin1String("create")) {
                const bool made = create(words[1]);
                out() << (made ? "made " : batches.NameTaken() ? "taken " : "failed ") << words[1] << "\n";
            } else if (words[0] == QLatin1String("lock")) {
                batches.LockBatch(words[1], user);
                out() << (batches.UserHasBatch() ? "held " : "refused ") << words[1] << "\n";
            } else {
                out() << "unknown " << QString::fromStdString(line) << "\n";
            }
            out().flush();
        }
        ResetDocs();
        return 0;
    }
    if (command == QLatin1String("relay") && (args.size() == 3 || args.size() == 4)) {
        bool ok = true;
        const uint port = args.size() == 4 ? args[3].toUInt(&ok) : 2063;
        if (!ok || port == 0 || port > 65535) return fail(QStringLiteral("Not a port"), args.value(3));
        if (!Docs_Code::WriteRelayServer(args[2], quint16(port), &error))
            return fail(QStringLiteral("Cannot write the relay settings"), error);
        out() << "Relay " << args[2] << ":" << port << "\n";
        return 0;
    }
    if (command == QLatin1String("person") && args.size() >= 5) {
        Docs().TarvixLibraryName = args[2];
        LibrarySeed seed;
        const int id = seed.addUser(args[3].toUpper(), args[4], args.mid(5));
        if (id <= 0) return fail(QStringLiteral("Cannot add ") + args[3], seed.failure());
        out() << "Person " << args[3].toUpper() << " (" << id << ")";
        if (args.size() > 5) out() << " in " << args.mid(5).join(QStringLiteral(", "));
        out() << "\n";
        return 0;
    }
    if (command == QLatin1String("setting") && args.size() == 5) {
        Docs().TarvixLibraryName = args[2];
        Docs_Code::ProbeDatabaseType();
        ConfigTable_Class config;
        const bool written = config.gxSetValue(args[3], args[4]) && config.gxGetValue(args[3]);
        const QString stored = config.Value();
        ResetDocs();
        if (!written || stored.isEmpty())
            return fail(QStringLiteral("Cannot set ") + args[3],
                        QStringLiteral("the library did not take it"));
        out() << args[3] << " = " << stored << "\n";
        return 0;
    }
    return usage();
}
