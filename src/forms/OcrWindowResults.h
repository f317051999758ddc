#pragma once
// What the two OCR windows do with their text: Accept writes it for the document and marks
// the document's OCR done, Reject marks it not done, and Clipboard copies it.

#include <QString>

namespace OcrWindowResults {
// Writes text to the ad-hoc OCR text file and marks the document's OCR done with its text
// available. False when the file could not be written: the failure is logged under module
// and procedure and told, and the document's OCR stays not done.
[[nodiscard]] bool Accept(const QString& text, const QString& module, const QString& procedure);
// Marks the document's OCR not done and no text available.
void Reject();
// Puts text on the clipboard and says whether it did.
void CopyToClipboard(const QString& text, const QString& module, const QString& procedure);
} // namespace OcrWindowResults
