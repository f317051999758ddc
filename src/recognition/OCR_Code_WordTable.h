#pragma once
// The writer of the OCR word table: the page handlers store each word through it, and the
// searchable-PDF conversion draws the table it fills as a page's invisible text.

#include "recognition/OCRGlobals.h"

#include <QString>

#include <cstdint>

namespace PDF_Code {
// Stores one entry at table.OCRWordCount and adds 1, growing every list together first when
// the index passes their upper bound. Chr(1) is removed from the text; punctuation-only
// texts (".." ",," ".," ",." "," ", " " ," "." ". " " ." ".'" "'" " '" "' ", or a text longer
// than 2 characters that holds "." and more than 2 characters that are "." or ",") are
// stored as one blank. The page number is the caller's: the table keeps one page.
void AddOcrWord(OCRWordTableRecord& table, int32_t pageNumber, const QString& text, int32_t left, int32_t top,
                int32_t width, int32_t height, const QString& kind, bool questionable, int32_t confidence);
// The same on the program's word table, letting window events run afterwards.
void AddOcrWord(int32_t pageNumber, const QString& text, int32_t left, int32_t top, int32_t width,
                int32_t height, const QString& kind, bool questionable, int32_t confidence);
// Replaces the text of one entry of the program's word table (Chr(1) removed).
void SetOcrWordText(int32_t index, const QString& text);

// The text as AddOcrWord stores it.
QString StoredOcrWordText(const QString& text);
} // namespace PDF_Code
