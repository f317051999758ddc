#pragma once
// The roads a routed document or fax request fails by, each made to fail for real: the
// rule's fax and a waiting fax request (the fax outbox cannot be made: a file stands where
// its parent should be), a waiting fax request whose copy among the sent ones cannot be made
// (a file named Sent_Faxes), a waiting request without a fax number that Bad_Faxes cannot
// take (a file named Bad_Faxes) among requests that go, the copy (its folder cannot be made,
// likewise), the e-mail (the server refuses the address) and the FTP upload (no server at
// the port); each with Halt on Error off and on. The routing window's tests and the -ROUTE
// start's tests share them.

#include "foundation/Scrambler.h"
#include "support/FtpTestServer.h"
#include "support/TempFolder.h"
#include "support/TiffTestFiles.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <string>

enum class FailingRoad { RuleFax, FaxRequest, SentCopy, NumberlessRequest, Copy, Email, Ftp };

struct FailingRoadCase
{
    const char* name;
    FailingRoad road;
    bool haltOnError;
};

inline auto failingRoadCases()
{
    return ::testing::Values(FailingRoadCase{"RuleFax", FailingRoad::RuleFax, false},
                             FailingRoadCase{"RuleFaxHalt", FailingRoad::RuleFax, true},
                             FailingRoadCase{"FaxRequest", FailingRoad::FaxRequest, false},
                             FailingRoadCase{"FaxRequestHalt", FailingRoad::FaxRequest, true},
                             FailingRoadCase{"SentCopy", FailingRoad::SentCopy, false},
                             FailingRoadCase{"SentCopyHalt", FailingRoad::SentCopy, true},
                             FailingRoadCase{"NumberlessRequest", FailingRoad::NumberlessRequest, false},
                             FailingRoadCase{"NumberlessRequestHalt", FailingRoad::NumberlessRequest, true},
                             FailingRoadCase{"Copy", FailingRoad::Copy, false},
                             FailingRoadCase{"CopyHalt", FailingRoad::Copy, true},
                             FailingRoadCase{"Email", FailingRoad::Email, false},
                             FailingRoadCase{"EmailHalt", FailingRoad::Email, true},
                             FailingRoadCase{"Ftp", FailingRoad::Ftp, false},
                             FailingRoadCase{"FtpHalt", FailingRoad::Ftp, true});
}

inline std::string failingRoadName(const ::testing::TestParamInfo<FailingRoadCase>& info)
{
    return info.param.name;
}

inline QByteArray quotedKey(const QString& text)
{
    return '"' + text.toUtf8() + '"';
}

// The files of a road: the file that stands where a folder should be, and the waiting fax
// requests. The three documents routed from the source (doc1.tif .. doc3.tif) come after.
struct FailingRoadFiles
{
    QString blocked;      // the file to remove to correct the cause
    QStringList requests; // the waiting fax requests, sorted
    QStringList failing;  // the documents or requests that fail, sorted
    int sent = 0;         // the requests that are faxed all the same
    bool halts = false;   // whether the failure halts routing (Halt on Error)
};
inline FailingRoadFiles writeFailingRoadFiles(const FailingRoadCase& c, const TempFolder& elsewhere,
                                              const TempFolder& outbound)
{
    FailingRoadFiles f;
    const QStringList numbered{"0299998888.tif", "0311112222.tif"};
    f.halts = c.haltOnError;
    switch (c.road) {
    case FailingRoad::FaxRequest:
    case FailingRoad::SentCopy:
        f.requests = numbered;
        f.failing = numbered;
        break;
    case FailingRoad::NumberlessRequest:
        // Set aside in the error folder, never a halt: the requests after it are faxed.
        f.requests = numbered + QStringList{"nonumber.tif"};
        f.failing = {"nonumber.tif"};
        f.sent = 2;
        f.halts = false;
        break;
    default:
        f.failing = {"doc1.tif", "doc2.tif", "doc3.tif"};
    }
    f.blocked = c.road == FailingRoad::SentCopy            ? outbound.write(QStringLiteral("Sent_Faxes"), "x")
                : c.road == FailingRoad::NumberlessRequest ? outbound.write(QStringLiteral("Bad_Faxes"), "x")
                                                           : elsewhere.write(QStringLiteral("a-file"), "x");
    for (const QString& name : std::as_const(f.requests))
        EXPECT_TRUE(TiffTestFiles::writeBilevel(outbound.file(name), {7}));
    return f;
}

// The keys of the route's one rule and the [Settings] keys that make the road fail; blocked
// is a file where a folder should be, target the rule's folder where the road is not the
// copy. Error notices go to desk@example.com (the e-mail road's refused address takes them).
struct FailingRoadKeys
{
    QByteArray rule;
    QByteArray settings;
};
inline FailingRoadKeys failingRoadKeys(FailingRoad road, const QString& blocked, const QString& target)
{
    FailingRoadKeys keys;
    keys.rule =
        "TargetEmail=\"desk@example.com\"\r\nOutputOption_1=False\r\nTargetPath=" + quotedKey(target) +
        "\r\n";
    switch (road) {
    case FailingRoad::RuleFax:
        keys.rule += "OutputOption_0=False\r\nOutputOption_3=True\r\nTargetFaxNumber=\"0299998888\"";
        keys.settings = "FaxOutbox=" + quotedKey(blocked + QStringLiteral("/outbox"));
        break;
    case FailingRoad::FaxRequest:
        keys.settings = "FaxOutbox=" + quotedKey(blocked + QStringLiteral("/outbox"));
        break;
    case FailingRoad::SentCopy:
    case FailingRoad::NumberlessRequest:
        break;
    case FailingRoad::Copy:
        keys.rule = "TargetEmail=\"desk@example.com\"\r\nOutputOption_1=False\r\nTargetPath=" +
                    quotedKey(blocked + QStringLiteral("/sorted"));
        break;
    case FailingRoad::Email:
        keys.rule = "OutputOption_0=False\r\nOutputOption_1=True\r\nTargetEmail=\"refused@example.com\"\r\n"
                    "TargetPath=" +
                    quotedKey(target);
        break;
    case FailingRoad::Ftp:
        keys.rule +=
            "OutputOption_0=False\r\nOutputOption_2=True\r\nTargetFTPServer=\"127.0.0.1\"\r\nFTPPort=\"" +
            QByteArray::number(FtpTestServer::deadPort()) +
            "\"\r\nTargetFTPUsername=\"u\"\r\nTargetFTPPassword=\"" +
            EncryptString(QStringLiteral("p")).toUtf8() + "\"\r\nFTPAllowPlain=True";
        break;
    }
    return keys;
}

// The names the error lines " FAILED " give, one per line, sorted: each failed document or
// request once (what a refused send's own message adds beside its line is not counted).
inline QStringList failedLineNames(const QStringList& lines)
{
    QStringList names;
    for (const QString& line : lines)
        if (const qsizetype at = line.indexOf(QStringLiteral(" FAILED ")); at > 0) names << line.left(at);
    names.sort();
    return names;
}
