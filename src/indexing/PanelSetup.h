#pragma once
// The plain parts of building the index panel for a ZDX: a field's list text split into
// a value or a list, retained values with their increment, the value box's width, the
// barcode prompt's mask, the batch name the operator gives for the output, and the warning
// for a document with more pages than its ZDX's template.

#include <QString>
#include <QStringList>

#include <cstdint>

namespace PanelSetup {

// A list text (entries ended or separated by ";"): with fewer than two parts it is the
// field's value; otherwise the non-empty parts are the box's list (sorted without regard
// to case when sorted is set) and the value stays as it was.
struct ValueList
{
    bool isValue = false;
    QString value;
    QStringList entries;
    int32_t parts = 0;
};
ValueList SplitListText(const QString& text, bool sorted);

// The retained value increased by step, written with at least as many digits as the old
// value had characters (0099 and 1 give 0100). An empty value or a step of 0 leaves it.
QString IncrementRetained(const QString& value, int32_t step);

// Width of the value box in twips for a field of maxLength characters on a panel of
// width W holding C characters across.
int32_t ValueBoxWidth(int32_t W, int32_t C, int32_t maxLength, bool hasList, int32_t listParts);

// The characters of answer from column start to column end (1-based, inclusive); "" for
// an empty answer.
QString MaskColumns(const QString& answer, int32_t start, int32_t end);

// The batch name given at the prompt, fit to be part of output names: double quotes and
// apostrophes removed, then made one clean path component ("" when nothing usable is left).
QString CleanBatchName(const QString& answer);

// The first entry of a default text: what lies before the first ";".
QString FirstDefault(const QString& text);

// The operator's warning before a document is indexed whose pages outnumber the template
// pages of its ZDX: the zones lie on the template's pages only, so the later pages are
// never read and the whole document goes out as one document with one index record (as
// when several one-page forms were imported together). "" when the pages fit or the ZDX
// has no template page.
QString PageCountWarning(int32_t documentPages, int32_t templatePages, const QString& zdxName);

} // namespace PanelSetup
