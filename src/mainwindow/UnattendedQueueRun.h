#pragma once
// Held while the input queue works by itself (a polling job that profiles each file as it
// comes, started from the window or the command line): OCR and audit failures are then
// logged and counted instead of shown, since a message box would stop the queue until
// someone comes by.

#include "audit/Audit_Code_Writers.h"
#include "recognition/OCR_Code_Failures.h"

#include <optional>

class UnattendedQueueRun
{
public:
    explicit UnattendedQueueRun(bool unattended)
    {
        if (!unattended) return;
        m_ocr.emplace();
        m_audit.emplace();
    }

private:
    std::optional<OCR_Code::UnattendedOcrRun> m_ocr;
    std::optional<Audit_Code::UnattendedAuditRun> m_audit;
};
