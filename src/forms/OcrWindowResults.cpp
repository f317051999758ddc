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
void Accept(const QString& text, const QString& module, const QString& procedure)
{
    Trap(module, procedure, [&] {
        const QString path = InternalOCR_Form::AdHocOCRTextPath();
        QSaveFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(OCR_Code::AdHocOCRTextBytes(text)) < 0 ||
            !out.commit())
            Debug_Code::LogError(module, procedure,
                                 QStringLiteral("Unable to write ") + path + QStringLiteral(": ") +
                                     out.errorString());
    });
    Profiling().DocumentOCRDone = true;
    Startup().OCRTextAvailable = true;
}

void Reject()
{
    Profiling().DocumentOCRDone = false;
    Startup().OCRTextAvailable = false;
}

void CopyToClipboard(const QString& text, const QString& module, const QString& procedure)
{
    Trap(module, procedure, [&] {
        QClipboard* clipboard = QGuiApplication::clipboard();
        clipboard->clear();
        clipboard->setText(text);
    });
    MsgBox(QStringLiteral("Copied to clipboard completed"), MsgBoxStyle::Information);
}
} // namespace OcrWindowResults
