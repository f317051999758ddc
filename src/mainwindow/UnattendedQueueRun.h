#pragma once
// Held while the input queue works by itself (a polling job that profiles each file as it
// comes, started from the window or the command line): OCR and audit failures are then
// logged and counted instead of shown, since a message box would stop the queue until
// someone comes by. Held around the profiling of a queued document, it also keeps the
// boxes that only inform from being shown: their texts are kept, so that a document the
// run could not deliver is set aside with the reason they give.

#include "audit/Audit_Code_Writers.h"
#include "foundation/MsgBox.h"
#include "recognition/OCR_Code_Failures.h"

#include <QStringList>

#include <optional>

class UnattendedQueueRun
{
public:
    enum class Boxes { Shown, Kept };
    explicit UnattendedQueueRun(bool unattended, Boxes boxes = Boxes::Shown)
    {
        if (!unattended) return;
        m_ocr.emplace();
        m_audit.emplace();
        if (boxes == Boxes::Kept)
            m_messages.emplace([this](const QString& text) { m_texts << text.simplified(); });
    }
    [[nodiscard]] bool unattended() const { return m_ocr.has_value(); }
    // The texts of the boxes not shown, one line each, in the order they came.
    const QStringList& keptMessages() const { return m_texts; }

private:
    std::optional<OCR_Code::UnattendedOcrRun> m_ocr;
    std::optional<Audit_Code::UnattendedAuditRun> m_audit;
    QStringList m_texts;
    std::optional<UnattendedMessagesScope> m_messages;
};
