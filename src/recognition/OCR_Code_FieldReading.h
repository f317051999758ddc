#pragma once
// Many fields of one page read at once: the page is loaded (and reduced to 1 bit) once, its
// alignment is the caller's, computed once for the page, and the fields' zones are prepared
// and read on worker threads, one OCR engine each; the results come back in field order,
// each value corrected by its field's rules.

#include "recognition/OCR_Code_ZonePipeline.h"

#include <QList>
#include <QString>

#include <cstdint>

class ZDX_Class;

namespace OCR_Code {

struct FieldReading
{
    int32_t fieldIndex = -1;
    bool ok = false;
    QString text;  // as read (plain text, or the Discover result)
    QString value; // corrected by ValidateZone (plain) or the Discover value corrected
    bool validationError = false;
    QString error;
};

// Reads the zones of the fields (indexes of the ZDX's fields, each on template page
// `page`) on page `page` of the file, placed through the page's alignment. Up to maxWorkers
// threads (0: the cores this process may use), the current job's OCR language. Fields
// that cannot be read come back with ok false and the reason. The window layer's state
// (ZoneRowsRead, the panel) is not touched: each field counts its rows from 0.
QList<FieldReading> ReadPageFields(ZDX_Class& zdx, const QList<int32_t>& fields, const QString& file,
                                   int32_t page, const PageAlignment& alignment, int maxWorkers = 0,
                                   bool panelVisible = false);

} // namespace OCR_Code
