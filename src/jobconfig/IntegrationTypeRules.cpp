/*
 * Ties each output destination of the list to its job code and to the state of the Output tab's
 * controls through one fixed table. The list box takes its texts from the table, and a chosen text
 * is looked up in the same rows, so a text taken from the list finds its own row.
 */
#include "jobconfig/IntegrationTypeRules.h"

#include <QList>

namespace JobEditorRules {

namespace {
using D = IntegrationTypeEffect::DeleteAfterSave;
struct Row
{
    const char* text;
    IntegrationTypeEffect effect;
};

// The table is built on the first call and kept until the program ends, so the reference stays
// valid. Row order is the list order, and "None" must stay first because the lookup falls back on
// the first row.
const QList<Row>& integrationRows()
{
    // text, {code, advanced tab, delete after save, EDRMS import, auto naming locked,
    //        ZDX lists, uncompressed colour TIFFs, TRIM record type shown}
    static const QList<Row> rows = {
        {"None", {QStringLiteral("NONE"), -1, D::UntickedLocked, false, false, false, false, false}},
        {"Append To Files/Create New Files",
         {QStringLiteral("APPEND"), -1, D::TickedLocked, false, true, false, false, false}},
        {"Prepend To Files/Create New Files",
         {QStringLiteral("PREPEND"), -1, D::TickedLocked, false, true, false, false, false}},
        {"Email", {QStringLiteral("EMAIL"), 12, D::Enabled, false, false, false, false, false}},
        {"FTP", {QStringLiteral("FTP"), 11, D::Enabled, false, false, false, false, false}},
        {"Hummingbird DOCSOpen 3.9.X", {QStringLiteral("DOCSOPEN39X"), 9, D::Enabled, false, false, false, false, false}},
        {"Hummingbird DM 4.0/5.0/6.0", {QStringLiteral("POWERDOCS40"), 9, D::Enabled, true, false, false, false, false}},
        {"ZDX", {QStringLiteral("ZDX"), -1, D::Enabled, false, true, true, false, false}},
        {"TRIM Captura 4.3", {QStringLiteral("TRIM43"), 7, D::Enabled, true, false, false, true, false}},
        {"TRIM Context", {QStringLiteral("TRIM50"), 7, D::Enabled, true, false, false, false, true}},
        {"Xerox DocuShare", {QStringLiteral("DOCUSHARE"), 10, D::Enabled, true, false, false, false, false}},
        {"ODMA Interface", {QStringLiteral("ODMA"), 8, D::Enabled, true, false, false, false, false}},
    };
    return rows;
}
} // namespace

QStringList IntegrationTypeListTexts()
{
    QStringList texts;
    for (const Row& row : integrationRows()) texts << QString::fromLatin1(row.text);
    return texts;
}

// Compares exactly, with case: "Email" finds its row, while "email" gets the "None" row with code
// "NONE" and "Delete After Save" unticked and locked.
IntegrationTypeEffect IntegrationTypeEffectOf(const QString& listText)
{
    for (const Row& row : integrationRows())
        if (listText == QLatin1String(row.text)) return row.effect;
    return integrationRows().first().effect;
}

} // namespace JobEditorRules
