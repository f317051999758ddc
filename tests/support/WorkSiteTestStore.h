#pragma once
// A WorkSite store for the tests of the client stand-in, the writer, the lookup window and
// the roads: server "WSPROD" with the databases "ACTIVE" and "ARCHIVE"; the users "jsmith"
// (password "s3cret"), "mlee" and the workstation's own user (for a trusted log-in); the
// classes DOC, INV (subclass PAID), ABC and XAB; the document types TIF, PDF, WORD and ANSI by
// file ending; the folders F100 "Invoices" (with F101 "2024" below it) and F200 "Closed"
// (no write access); values of custom attribute 1 (clients) and 2 (matters, each under a
// client).

#include "platform/dms/worksite/WorkSiteStore.h"
#include "platform/system/SystemInfo.h"

#include <gtest/gtest.h>

inline void FillWorkSiteTestStore(WorkSite::WorkSiteStore& store, bool makeCurrent = true)
{
    using S = QString;
    QString e;
    const auto ok = [&](bool done) { ASSERT_TRUE(done) << e.toStdString(); };
    const S server = QStringLiteral("WSPROD");
    const S active = QStringLiteral("ACTIVE");
    ok(store.create(&e));
    ok(store.addServer(server, &e));
    ok(store.addDatabase(server, active, &e));
    ok(store.addDatabase(server, QStringLiteral("ARCHIVE"), &e));
    ok(store.addUser(server, QStringLiteral("jsmith"), QStringLiteral("Jane Smith"), QStringLiteral("s3cret"), &e));
    ok(store.addUser(server, QStringLiteral("mlee"), QStringLiteral("Max Lee"), QStringLiteral("other"), &e));
    const S me = SystemInfo::loggedOnUserName();
    if (!me.isEmpty() && me.compare(QStringLiteral("jsmith"), Qt::CaseInsensitive) != 0 &&
        me.compare(QStringLiteral("mlee"), Qt::CaseInsensitive) != 0)
        ok(store.addUser(server, me, QStringLiteral("Workstation User"), QStringLiteral("unused"), &e));
    for (const auto& [id, description] : {std::pair{"DOC", "Document"}, std::pair{"INV", "Invoice"},
                                          std::pair{"ABC", "Alpha class"}, std::pair{"XAB", "Cross class"}})
        ok(store.addClass(active, S::fromLatin1(id), S::fromLatin1(description), &e));
    ok(store.addSubClass(active, QStringLiteral("INV"), QStringLiteral("PAID"), &e));
    ok(store.addClass(QStringLiteral("ARCHIVE"), QStringLiteral("DOC"), QStringLiteral("Document"), &e));
    for (const char* database : {"ACTIVE", "ARCHIVE"}) {
        ok(store.addDocumentType(S::fromLatin1(database), QStringLiteral("TIF"), {QStringLiteral("tif"), QStringLiteral("tiff")}, &e));
        ok(store.addDocumentType(S::fromLatin1(database), QStringLiteral("PDF"), {QStringLiteral("pdf")}, &e));
        ok(store.addDocumentType(S::fromLatin1(database), QStringLiteral("WORD"), {QStringLiteral("doc")}, &e));
        ok(store.addDocumentType(S::fromLatin1(database), QStringLiteral("ANSI"), {QStringLiteral("txt")}, &e));
    }
    ok(store.addFolder(active, QStringLiteral("F100"), QStringLiteral("Invoices"), S(), true, &e));
    ok(store.addFolder(active, QStringLiteral("F101"), QStringLiteral("2024"), QStringLiteral("F100"), true, &e));
    ok(store.addFolder(active, QStringLiteral("F200"), QStringLiteral("Closed"), S(), false, &e));
    ok(store.addCustomValues(active, 1,
                             {{QStringLiteral("C1"), QStringLiteral("Acme Ltd"), S()},
                              {QStringLiteral("C2"), QStringLiteral("Bolt plc"), S()},
                              {QStringLiteral(" "), QStringLiteral("Blank id"), S()}},
                             &e));
    ok(store.addCustomValues(active, 2,
                             {{QStringLiteral("M1"), QStringLiteral("Acme merger"), QStringLiteral("C1")},
                              {QStringLiteral("M2"), QStringLiteral("Bolt lease"), QStringLiteral("C2")},
                              {QStringLiteral("M3"), QStringLiteral("Acme lease"), QStringLiteral("c1")},
                              {QStringLiteral("M4"), QStringLiteral("Loose matter"), S()}},
                             &e));
    if (makeCurrent) ok(store.makeCurrent(&e));
}
