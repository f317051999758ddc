#pragma once
// What the parts of TRIM50_Form share: the module name of its log lines, how an SDK
// failure ends a step (an error raised with the SDK's reason), and the job and database it
// works on.

#include "connectors/trim_context/TRIM_Code.h"
#include "foundation/AppError.h"
#include "settings/JobSettings_Class.h"
#include "settings/RootSettings.h"
#include "settings/VelmoraSettings_Class.h"

#include <QString>

namespace TRIM50_FormDetail {

inline const QString kModule = QStringLiteral("TRIM50_Form");
inline const QString kCrLf = QStringLiteral("\r\n");
inline const QString kOcrRenditionDescription = QStringLiteral("OCR Rendition attached by Velmora");
// Error number of an SDK call that failed.
inline constexpr int32_t kTrimCallFailed = -100114;

[[noreturn]] inline void fail(const QString& description)
{
    Err::raise(kTrimCallFailed, kModule, description);
}

inline JobSettings_Class& currentJob()
{
    JobSettings_Class* job = RequireSettings().CurrentJob();
    if (!job) fail(QStringLiteral("There is no current job"));
    return *job;
}

inline TrimContext::Database& database()
{
    TrimContext::Database* db = TRIM_Code::TRIMDatabase();
    if (!db) fail(QStringLiteral("There is no TRIM database connection"));
    return *db;
}

// The record of that URI; fails with TRIM's words when it could not be read, and says there
// is none only when TRIM answered so.
inline std::unique_ptr<TrimContext::Record> openRecord(int32_t uri)
{
    QString refusal;
    std::unique_ptr<TrimContext::Record> record = database().recordByUri(uri, &refusal);
    if (!record && !refusal.isEmpty())
        fail(QStringLiteral("The TRIM record of URI ") + QString::number(uri) + QStringLiteral(" could not be read: ") +
             refusal);
    if (!record) fail(QStringLiteral("There is no record of URI ") + QString::number(uri));
    return record;
}

// The SDK's reason for the record's last failure, else the database's.
inline QString reasonOf(const TrimContext::Record& record)
{
    const QString text = record.errorText();
    if (!text.isEmpty()) return text;
    TrimContext::Database* db = TRIM_Code::TRIMDatabase();
    return db ? db->lastError() : QString();
}

} // namespace TRIM50_FormDetail
