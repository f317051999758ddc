/*
 * Answers which special handling a scanner needs by comparing its name, or the source text built
 * from it, with a fixed table of text fragments. One row test serves both lookups:
 * ModelRuleApplies asks about a single rule, ModelRulesFor collects those that apply. The small
 * questions at the end go through the first lookup with the name alone, and some turn the answer
 * round. Nothing is kept between calls except the table itself, so a changed scanner name takes
 * effect at the next question.
 */
#include "capture/ScanImport_Code_Models.h"

#include <algorithm>

namespace ScanImport_Code {
namespace {
using R = ScannerModelRule;
using T = ScannerModelRow::Text;
using M = ScannerModelRow::Match;
constexpr Qt::CaseSensitivity AnyCase = Qt::CaseInsensitive;
constexpr Qt::CaseSensitivity ExactCase = Qt::CaseSensitive;

// Lets a row be written as plain literals. They are read as Latin-1, so a character outside that
// set can't be given in the table.
QStringList words(std::initializer_list<const char*> list)
{
    QStringList out;
    for (const char* w : list)
        out.append(QString::fromLatin1(w));
    return out;
}

// A row applies when its chosen text fits at least one anyOf entry and no noneOf entry. An empty
// anyOf never applies, while an empty noneOf excludes nothing.
[[nodiscard]] bool matches(const ScannerModelRow& row, const QString& scannerName, const QString& sourceText)
{
    const QString& text = row.text == T::Name ? scannerName : sourceText;
    const auto hit = [&](const QString& w) {
        // StartsWith is for fragments that mean something only at the front: "WIA-X" fits "WIA",
        // "X-WIA" does not.
        return row.match == M::StartsWith ? text.startsWith(w, row.caseRule) : text.contains(w, row.caseRule);
    };
    if (!std::any_of(row.anyOf.begin(), row.anyOf.end(), hit)) return false;
    // Exclusions are looked for anywhere in the text, even in a StartsWith row, and use the row's
    // own case rule.
    return std::none_of(row.noneOf.begin(), row.noneOf.end(),
                        [&](const QString& w) { return text.contains(w, row.caseRule); });
}
} // namespace

// The table is built at the first call and lives until the program ends, so the returned reference
// stays valid. A row tests one text only: fragments that include "Scanner: " from the prefix need
// a Source row, and a StartsWith test on the name needs a Name row, as the source text begins with
// the prefix.
const QList<ScannerModelRow>& ScannerModelTable()
{
    // Name tests ignore case (the name is compared upper-cased); source tests keep the
    // case rule each model was found with.
    static const QList<ScannerModelRow> table{
        {R::NoUndefinedImageSize, T::Name, M::Contains, AnyCase, words({"KODAK"}),
         words({"KODAK SCANNER 1500"})},
        {R::NoBorderDetection, T::Name, M::Contains, AnyCase, words({"KODAK SCANNER 1500"}), {}},
        {R::HalftonesByName, T::Source, M::Contains, ExactCase, words({"Kodak Scanner: i"}), {}},
        {R::ForceFeeder, T::Source, M::Contains, AnyCase, words({"KODAK SCANNER: I600"}), {}},
        {R::DriverSettingsFile, T::Source, M::Contains, AnyCase, words({"CANON DR-"}), {}},
        {R::DriverSettingsFixedSection,
         T::Source,
         M::Contains,
         ExactCase,
         words({"CANON DR-3060 TWAIN"}),
         {}},
        {R::DriverSettingsBrightnessKeys, T::Source, M::Contains, ExactCase, words({"CANON DR-9080C"}), {}},
        {R::FinishingCallAfterAcquire,
         T::Source,
         M::Contains,
         ExactCase,
         words({"CANON DR3020", "CFM-TWAIN DR-3020"}),
         {}},
        {R::IgnoreConditionCode0, T::Source, M::Contains, AnyCase, words({"DR-3020"}), {}},
        {R::IgnoreConditionCode5, T::Source, M::Contains, AnyCase, words({"CANON DR-"}), {}},
        {R::LayoutShift,
         T::Name,
         M::Contains,
         AnyCase,
         words({"CANON DR-5020 TWAIN", "CANON DR-5080C TWAIN"}),
         {}},
        {R::A3WithoutPaperSize,
         T::Name,
         M::Contains,
         AnyCase,
         words({"FUJITSU FI-5650C", "FUJITSU FI-5750C"}),
         {}},
        {R::NoWidthOffset, T::Name, M::Contains, AnyCase, words({"FUJITSU FI-5750CDJ 9.12"}), {}},
        {R::PaperSizeAsFrame,
         T::Name,
         M::Contains,
         AnyCase,
         words({"AVISION SCANNER/32 V2", "AVISION SCANNER/32", "AV8300 SCANNER", "IT8300 SCANNER",
                "IS330DC(SCSI/IEEE1394)"}),
         {}},
        {R::VanillaPixelFlavorNative,
         T::Name,
         M::Contains,
         AnyCase,
         words({"AVISION SCANNER/32 V2", "AVISION SCANNER/32", "AV8300 SCANNER", "IT8300 SCANNER", "AV220",
                "AV210"}),
         {}},
        {R::VanillaPixelFlavorMemory, T::Name, M::Contains, AnyCase, words({"LEXMARK X342N"}), {}},
        {R::ScaleTimesTen,
         T::Name,
         M::Contains,
         AnyCase,
         words({"IMAGE SCANNER IS200E(USB)", "COLOR SCANNER IS760"}),
         {}},
        {R::RoundToMultipleOf8, T::Name, M::Contains, AnyCase, words({"PANASONIC KV-"}), {}},
        {R::NoLoadPromptWhenEmpty, T::Source, M::Contains, AnyCase, words({" VRS "}), {}},
        {R::RestartAfterEachBatch, T::Source, M::Contains, AnyCase, words({"MINOLTA PS7000 32BIT"}), {}},
        {R::CloseAfterEachBatch, T::Source, M::Contains, AnyCase, words({"WIDETWAIN"}), {}},
        {R::ColourAlwaysAvailable, T::Source, M::Contains, AnyCase, words({"SCANNER: IBCR II"}), {}},
        {R::NeedsTwainDriver, T::Name, M::StartsWith, AnyCase, words({"WIA"}), {}},
    };
    return table;
}

// Rows that share a rule are alternatives: the first one that fits settles it. A rule with no row
// in the table is false for every scanner.
bool ModelRuleApplies(ScannerModelRule rule, const QString& scannerName, const QString& sourceText)
{
    for (const ScannerModelRow& row : ScannerModelTable())
        if (row.rule == rule && matches(row, scannerName, sourceText)) return true;
    return false;
}

// The contains test comes first, so a rule already in the result is not matched again and keeps
// the place of its first fitting row.
QList<ScannerModelRule> ModelRulesFor(const QString& scannerName, const QString& sourceText)
{
    QList<ScannerModelRule> rules;
    for (const ScannerModelRow& row : ScannerModelTable())
        if (!rules.contains(row.rule) && matches(row, scannerName, sourceText)) rules.append(row.rule);
    return rules;
}

namespace {
// Passes an empty source text, which none of the table's Source fragments can fit. Only rules with
// Name rows may be asked this way; a rule moved to a Source row would answer false here.
[[nodiscard]] bool byName(ScannerModelRule rule, const QString& scannerName)
{
    return ModelRuleApplies(rule, scannerName, QString());
}
} // namespace

// The table lists the exceptions, so the answer is turned round: a scanner that fits no row is
// allowed the setting.
bool AllowsUndefinedImageSize(const QString& scannerName)
{
    return !byName(R::NoUndefinedImageSize, scannerName);
}
bool AllowsBorderDetection(const QString& scannerName)
{
    return !byName(R::NoBorderDetection, scannerName);
}
// The two transfer kinds have separate rows, so a scanner listed for native transfer only gets
// false when memoryTransfer is true.
bool NeedsVanillaPixelFlavor(const QString& scannerName, bool memoryTransfer)
{
    return byName(memoryTransfer ? R::VanillaPixelFlavorMemory : R::VanillaPixelFlavorNative, scannerName);
}
bool SuppressWidthOffset(const QString& scannerName)
{
    return byName(R::NoWidthOffset, scannerName);
}
bool IsCanonDR5020Or5080C(const QString& scannerName)
{
    return byName(R::LayoutShift, scannerName);
}
bool IsAvisionScanner(const QString& scannerName)
{
    return byName(R::PaperSizeAsFrame, scannerName);
}
bool IsFujitsu5650Or5750(const QString& scannerName)
{
    return byName(R::A3WithoutPaperSize, scannerName);
}

} // namespace ScanImport_Code
