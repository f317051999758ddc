/*
 * Keeps two global flags in step with what became of the window's text: both are true after a
 * written file and both false after a failure or a rejection. Copying to the clipboard touches
 * neither.
 */
#include "forms/OcrWindowResults.h"

#include "forms/InternalOCR_Form.h"
#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"
#include "foundation/StartupGlobals.h"
#include "foundation/Trap.h"
#include "output/ProfileGlobals.h"
#include "recognition/OCR_Code_AdHoc.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSaveFile>

namespace OcrWindowResults {
bool Accept(const QString& text, const QString& module, const QString& procedure)
{
    QString failure;
    const bool ran = Trap(module, procedure, [&] {
        const QString path = InternalOCR_Form::AdHocOCRTextPath();
        // QSaveFile puts the new text in place at commit(), so a failed open or write leaves an
        // earlier file as it was.
        QSaveFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(OCR_Code::AdHocOCRTextBytes(text)) < 0 ||
            !out.commit()) {
            failure = QStringLiteral("Unable to write ") + path + QStringLiteral(": ") + out.errorString();
            Debug_Code::LogError(module, procedure, failure);
        }
    });
    // A trapped exception leaves failure unset, so its description is fetched here; ran is still
    // tested below because that description may be empty.
    if (!ran) failure = Err::current().description;
    // Text that was not written is no OCR text of the document.
    if (!ran || !failure.isEmpty()) {
        Profiling().DocumentOCRDone = false;
        Startup().OCRTextAvailable = false;
        MsgBox(QStringLiteral("The OCR text was not kept: ") + failure, MsgBoxStyle::Critical);
        return false;
    }
    Profiling().DocumentOCRDone = true;
    Startup().OCRTextAvailable = true;
    return true;
}

void Reject()
{
    // The text file itself is not removed; the flags alone say that its text doesn't count.
    Profiling().DocumentOCRDone = false;
    Startup().OCRTextAvailable = false;
}

void CopyToClipboard(const QString& text, const QString& module, const QString& procedure)
{
    if (!Trap(module, procedure, [&] {
            QClipboard* clipboard = QGuiApplication::clipboard();
            clipboard->clear();
            clipboard->setText(text);
        })) {
        MsgBox(QStringLiteral("The text was not copied to the clipboard: ") + Err::current().description,
               MsgBoxStyle::Critical);
        // Leaves before the success message.
        return;
    }
    MsgBox(QStringLiteral("Copied to clipboard completed"), MsgBoxStyle::Information);
}
} // namespace OcrWindowResults
