#pragma once
// Short texts of a job's scanner and image-enhancement settings, for the completed-work
// rows and the PDF keywords.

#include <QString>

class JobSettings_Class;

namespace Audit_Code {
QString DescribeScannerSettings(JobSettings_Class& job);
QString DescribeEnhancementSettings(JobSettings_Class& job);
} // namespace Audit_Code
