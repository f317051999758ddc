#pragma once
// The program-wide state of index entry that outlives one field: what the index panel
// carries from document to document (the ZDX last loaded, retained global variables, the
// batch name), the exception lists of the document in hand and the zone pages. One
// record, used on the user-interface thread.

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

struct IndexingGlobals
{
    int32_t IndexPanelHeight = 1190;              // twips, expanded
    QString IndexPanelZDXName;                    // the ZDX last loaded into the panel
    QString FieldValidationMessage;               // the last failed validation, shown in the caption
    QList<int32_t> ExceptionFieldIndexes;         // 1-based, routed at Submit
    QList<int32_t> ImportedExceptionFieldNumbers; // 1-based, from the ".ze" file
    int32_t LoadedZonePage = 0;                   // page in view for zones; 0 none
    int32_t PageNumberOffset = 1;
    double BarcodeRotation = 0;
    QString ZDXOutputFileName;        // the batch name keyed for the output
    QStringList GlobalFieldVariables; // by GlobalVariableNumber (entry 0 unused)
    int32_t CurrentFieldIndex = 0;    // the field whose processing finished last
    int32_t OCRFieldIndex = 0;        // the field whose zone is being read
    QStringList LastODBCLookupKey;    // per field
    QStringList LastODBCValidatedValue;
    bool FieldAwaitsOperator = false;
    bool DocuShareBrowseUsed = false;
};

IndexingGlobals& Indexing();
