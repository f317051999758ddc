#pragma once
// The field rule editor's rules apart from its window: the tabs, the format lists of the
// data types, the character-set bits, the text rules of its number boxes, the key filters
// of its boxes, the lists of earlier fields, which browse option is active, and the checks a
// save runs before anything is written.

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace FieldRuleRules {

enum Tab : int {
    FormatTab = 0,
    ValueTab = 1,
    ZoneTab = 2,
    BCRTab = 3,
    RecognitionTab = 4,
    MeridioTab = 5,
    SpareTab = 6,
    ProcessingTab = 7,
    OutputTab = 8,
    DocuShareTab = 9,
    ObjectiveTab = 10,
    TRIMTab = 11,
    WorkSiteTab = 12,
    TestTab = 13,
    TabCount = 14
};

enum DataType : int { AlphaNumeric = 0, Numeric = 1, Date = 2 };

// The formats offered for a data type; the date masks are built once and kept.
QStringList FormatList(int dataType);
const QStringList& DateFormatList();

// The character-set boxes in bit order: digits 1, lower case 2, upper case 4, punctuation 8,
// currency 16, arithmetic 32; "All" is 64.
constexpr int32_t kRecSetAll = 64;
constexpr int kRecSetBoxCount = 6;
// The stored set of the boxes: 64 with "All", else the sum of the ticked ones, 64 for none.
int32_t RecSetFromBoxes(const QList<bool>& sixBoxes, bool all);
// Which boxes a stored set ticks: "All" alone when bit 64 is set, else one per set bit
// (none for 0). Returns the six boxes; *all is set for "All".
QList<bool> BoxesFromRecSet(int32_t recSet, bool* all);

// The text rules of number boxes, applied on save (the box shows the result).
QString ColourText(const QString& text);                           // 256 or more -> "255"
QString PercentText(const QString& text, const QString& fallback); // blank or 101 and more -> fallback
QString FillZerosText(const QString& text);                        // not an unsigned whole number -> "0"
QString WorkSiteAttributeText(const QString& text);                // blank -> "1"; held within 1 to 30
QString WorkSiteParentAttributeText(const QString& text);          // blank -> "0"; below 0 or above 30 -> "0"

// Key filters (0 drops the key; a dropped key beeps when beep is set).
// The date mask: "Y", "M", "D", "/" and backspace.
int32_t FilterKeyDateMask(int32_t key, bool beep);
// The range boxes: digits, backspace and tab for a numeric field; anything otherwise.
int32_t FilterKeyRange(int32_t key, bool numeric, bool beep);

// The fixed entries at the head of the previous-field list (PreviousValueField -5 to -1).
const QStringList& ExtractionEntries();
// "(none)" and, for each name, its 1-based number, ". " and the name.
QStringList NumberedFieldEntries(const QStringList& fieldNames);
// The extraction entries followed by NumberedFieldEntries.
QStringList PreviousFieldEntries(const QStringList& fieldNamesBefore);
// The text after the first ". " of a numbered entry (the whole text when there is none).
QString EntryFieldName(const QString& entry);

// Browse options: whether the field has a document-management (or explorer) browse for the
// ZDX's integration type ("TRIM", "WORKSITE8X", "MERIDIO44", "OBJECTIVE", "DOCUSHARE"; any
// other type looks at the explorer browse box). Option values are the set option's index
// (0 "Disable").
struct BrowseOptions
{
    int32_t trim = 0;
    int32_t workSite = 0;
    int32_t meridio = 0;
    int32_t objective = 0;
    bool anyDocuShareBox = false;
    bool explorer = false;
};
[[nodiscard]] bool BrowseOptionActive(const QString& integrationType, const BrowseOptions& options);

// What a save checks before it writes anything.
struct SaveInput
{
    bool editingDefaults = false;  // the field defaults (index -1)
    bool drawingDataZones = false; // the zone designer draws data zones
    QString name;
    bool useSubFolderName = false;
    bool populateUsingODBC = false;
    int32_t odbcListMode = 0; // ZDXRebuildODBCLookupList
    int32_t trimBrowse = 0, objectiveBrowse = 0, workSiteBrowse = 0;
    bool anyDocuShareBox = false;
    QString minLength, maxLength; // the boxes' texts
    QString rangeFrom, rangeTo;
    QString prefix, suffix;
    bool useFieldAsFilename = false;
    bool omr = false;
    bool numeric = false;
    QString hitValue, missValue;
};
enum class Focus {
    None,
    Name,
    MinLength,
    MaxLength,
    RangeFrom,
    RangeTo,
    Prefix,
    Suffix,
    HitValue,
    MissValue
};
struct SaveRefusal
{
    QStringList messages; // shown in order, each with icon
    int icon = 0;
    int tab = -1; // the tab shown after the messages, -1 none
    Focus focus = Focus::None;
};
// The first failing check's messages, tab and focus; an empty list when the save may write.
SaveRefusal CheckSave(const SaveInput& in);

// The maximum length a save stores: raised to the length of a hit or miss value longer than it.
int32_t RaisedMaxLength(int32_t maxLength, const QString& hitValue, const QString& missValue);

} // namespace FieldRuleRules
