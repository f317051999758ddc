#pragma once
// What choosing an output destination (the job's integration type) does to the Output
// tab: which advanced tab the "Advanced" button opens, what happens to "Delete After
// Save", "Import File from EDRMS" and "Use Auto Naming", and the type's own extras.

#include <QString>
#include <QStringList>

namespace JobEditorRules {

struct IntegrationTypeEffect
{
    QString code;          // the job's IntegrationType
    int advancedTab = -1;  // the tab "Advanced" opens; -1: the button is disabled
    enum class DeleteAfterSave { Enabled, TickedLocked, UntickedLocked } deleteAfterSave = DeleteAfterSave::Enabled;
    bool importFromEdrms = false; // "Import File from EDRMS" enabled
    bool autoNamingLocked = false; // "Use Auto Naming" ticked and disabled
    bool zdxLists = false;         // the ZDX and upload lists usable
    bool uncompressedColourTiffs = false; // UseUncompressedColourTIFS set at once
    bool trimRecordTypeShown = false;     // "Force Save As New Record In TRIM Only", "Default Record Type"
};

// The list texts in list order (all twelve).
QStringList IntegrationTypeListTexts();
// The row of a list text; any other text is the "None" row.
IntegrationTypeEffect IntegrationTypeEffectOf(const QString& listText);

} // namespace JobEditorRules
