#pragma once
// What the parts of Docushare30_Form share: the module name of its log lines, the texts of
// its connection failures and the job it works on.

#include "foundation/AppError.h"
#include "settings/JobSettings_Class.h"
#include "settings/RootSettings.h"
#include "settings/VelmoraSettings_Class.h"

#include <QString>

namespace Docushare30_FormDetail {

inline const QString kModule = QStringLiteral("Docushare30_Form");
inline const QString kNotInstalled = QStringLiteral("Docushare Windows Client Software is not installed");
inline const QString kNoConnection = QStringLiteral("Unable to connect to the server");
// Error number of a profile step that has no current job.
inline constexpr int32_t kNoJob = -100124;

inline JobSettings_Class& currentJob()
{
    JobSettings_Class* job = RequireSettings().CurrentJob();
    if (!job) Err::raise(kNoJob, kModule, QStringLiteral("There is no current job"));
    return *job;
}

} // namespace Docushare30_FormDetail
