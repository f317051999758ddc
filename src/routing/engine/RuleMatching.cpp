/*
 * Chooses the rule for a document by counting keyword hits in its routing text, and tells whether
 * a rule has anywhere to send to. MatchRule upper-cases the text once and takes the rules in
 * order: readRule copies a rule's settings, keywordCounts tests its keywords, exclusions before
 * inclusions, and the search ends at the first rule chosen. What was hit is left in
 * RoutingState().RuleHitKeywords for use after the call.
 */
#include "routing/engine/RuleMatching.h"

#include "foundation/AppError.h"
#include "foundation/Debug_Code.h"
#include "foundation/Trap.h"
#include "routing/engine/RoutingGlobals.h"
#include "settings/RootSettings.h"
#include "settings/RouteRule_Class.h"
#include "settings/Route_Class.h"
#include "settings/VelmoraSettings_Class.h"

#include <QLocale>
#include <QStringList>

namespace Routing_Code {
namespace {
const QString kMatchModule = QStringLiteral("Routing_Code");
const QString kMatchProcedure = QStringLiteral("MatchRule");

// The one routing type for which * and ? in a keyword act as wildcards; the others search for the
// keyword as written.
constexpr int32_t kMatchBarcodeRouting = 0;
constexpr int32_t kMatchFolderRouting = 2;

// What matching reads of one rule, read in one go so that an error reading it is seen
// before any of its keywords count.
struct RuleValues
{
    QString name;
    bool disabled = false;
    QStringList exclude;
    // With 0 or less the exclusion list never vetoes; includeMinMatch likewise must be above 0 for
    // the keywords to choose the rule.
    int32_t excludeMinMatch = 0;
    QStringList include;
    int32_t includeMinMatch = 0;
};

QStringList keywordList(const QString& stored)
{
    // "A;;B;" gives A and B. An empty keyword would be found in any text and count as a hit, so
    // empty parts are dropped.
    return stored.split(u';', Qt::SkipEmptyParts);
}

RuleValues readRule(RouteRule_Class& rule)
{
    RuleValues v;
    v.name = rule.name();
    v.disabled = rule.DisableRule();
    v.exclude = keywordList(rule.ExcludeKeyWords());
    v.excludeMinMatch = rule.ExcludeMinMatch();
    v.include = keywordList(rule.IncludeKeyWords());
    v.includeMinMatch = rule.IncludeMinMatch();
    return v;
}

// Whether keyword counts in the upper-cased text under the routing type.
[[nodiscard]] bool keywordCounts(const QString& keyword, const QString& upper, int32_t routingType)
{
    if (routingType != kMatchBarcodeRouting) return upper.contains(keyword, Qt::CaseSensitive);
    if (keyword.endsWith(u'*') && !keyword.contains(u'?')) {
        // "INV*" counts when the text starts with INV. The text is upper-cased but the keyword is
        // not, so keywords are expected in upper case.
        QString prefix = keyword;
        prefix.remove(u'*');
        return upper.startsWith(prefix, Qt::CaseSensitive);
    }
    if (keyword.endsWith(u'*') && keyword.startsWith(u'?')) {
        qsizetype leading = 0;
        while (leading < keyword.size() && keyword[leading] == u'?')
            ++leading;
        QString core = keyword;
        core.remove(u'?');
        core.remove(u'*');
        return upper.mid(leading, core.size()) == core;
    }
    return upper.contains(keyword, Qt::CaseSensitive);
}
} // namespace

// The last rule is never tested: its index is the starting result and stands when nothing earlier
// is chosen. With five rules, 0 to 3 are tested and 4 is the fallback; with one rule the loop does
// not run and the answer is 0. Folder routing skips the keyword and name tests, so it ends at the
// last rule.
int32_t MatchRule(const QString& text)
{
    RoutingGlobals& state = RoutingState();
    int32_t result = 0;
    if (!Trap(kMatchModule, kMatchProcedure, [&] {
        Route_Class* route = RequireSettings().CurrentRoute();
        if (!route) Err::raise(Err::RefusedOperation, kMatchProcedure, QStringLiteral("No current route"));
        const RouteRules_Collection& rules = route->RoutingRules();
        const int32_t last = std::max<int32_t>(0, int32_t(rules.items().size()) - 1);
        result = last;
        const int32_t routingType = route->RoutingType();
        const bool folderRouting = routingType == kMatchFolderRouting;
        const QString upper = QLocale::system().toUpper(text);

        // result == last also means "nothing chosen yet", which works because n stays below last.
        for (int32_t n = 0; n < last && result == last; ++n) {
            RuleValues rule;
            try {
                // A missing item raises inside the inner try, so it costs only this rule and does
                // not end the whole match with -1.
                const auto item = rules.item_index(n);
                if (!item)
                    Err::raise(Err::SubscriptOutOfRange, kMatchProcedure,
                               QStringLiteral("No rule %1").arg(n));
                rule = readRule(*item);
            } catch (...) {
                // A rule whose settings cannot be read is never chosen: matching goes on with
                // the next rule.
                TrapDetail::recordCurrent();
                Debug_Code::LogError(
                    kMatchModule, kMatchProcedure,
                    QStringLiteral("The settings of rule %1 could not be read (%2); the rule "
                                   "is passed over")
                        .arg(n)
                        .arg(Err::current().description));
                continue;
            }
            if (!rule.disabled) {
                bool vetoed = false;
                if (!rule.exclude.isEmpty() && !folderRouting) {
                    int32_t count = 0;
                    for (const QString& keyword : rule.exclude) {
                        if (keywordCounts(keyword, upper, routingType)) ++count;
                        if (rule.excludeMinMatch > 0 && count >= rule.excludeMinMatch) {
                            vetoed = true;
                            break;
                        }
                    }
                }
                // Cleared for each enabled rule, so that hits of an earlier rule are not joined to
                // this one's.
                state.RuleHitKeywords.clear();
                if (!vetoed && !rule.include.isEmpty() && !folderRouting) {
                    int32_t count = 0;
                    for (const QString& keyword : rule.include) {
                        if (keywordCounts(keyword, upper, routingType)) {
                            ++count;
                            if (routingType != kMatchBarcodeRouting) {
                                if (!state.RuleHitKeywords.isEmpty()) state.RuleHitKeywords += u',';
                                state.RuleHitKeywords += keyword;
                            }
                        }
                        // A barcode route records the whole text in its original case, not the
                        // keywords.
                        if (routingType == kMatchBarcodeRouting) state.RuleHitKeywords = text;
                        if (rule.includeMinMatch > 0 && count >= rule.includeMinMatch) {
                            result = n;
                            break;
                        }
                    }
                }
            }
            // This test stands outside the disabled check, so a rule with this name ends the
            // search at its place even when it is disabled.
            if (rule.name == RouteRule_Class::Unmatched && !folderRouting) result = n;
        }
        }))
        return -1;
    return result;
}

bool RuleSendsNowhere(RouteRule_Class& rule)
{
    // A path or address of blanks only counts as none; options 2 and 3 below count by being
    // switched on alone.
    const bool directory = rule.OutputOption(0) && !rule.TargetPath().trimmed().isEmpty();
    const bool email = rule.OutputOption(1) && !rule.TargetEmail().trimmed().isEmpty();
    return !directory && !email && !rule.OutputOption(2) && !rule.OutputOption(3);
}

QString NowhereRuleWarning(RouteRule_Class& rule, bool haltOnError)
{
    if (!RuleSendsNowhere(rule)) return QString();
    const QString start =
        QStringLiteral("The rule ") + rule.name() +
        QStringLiteral(" routes nothing: it has no directory with a path, no e-mail address, "
                       "no FTP and no fax. ");
    if (haltOnError)
        return start +
               QStringLiteral("With Halt on Error on, routing halts at the first document it matches: "
                              "the document waits in the route's work folder, the error log and the "
                              "error notice name it, and routing goes on only when the rule is "
                              "corrected and Run Routing is pressed.");
    return start + QStringLiteral("The documents it matches will be set aside in the error folder.");
}

} // namespace Routing_Code
