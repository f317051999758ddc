#pragma once
// Choosing the rule of the current route for a document from its routing text: rules in
// order, disabled ones passed over, exclusion keywords veto, the first rule whose inclusion
// keywords reach their count wins, the last rule ("UNMATCHED") takes the rest.

#include <QString>

#include <cstdint>

class RouteRule_Class;

namespace Routing_Code {

// True when the rule sends a document nowhere: no "Route to Directory" with a path, no
// e-mail with an address, no FTP and no fax. A document such a rule matches is not routed;
// it is set aside in the error folder with its error line, or, with the route's Halt on
// Error, routing halts at it.
[[nodiscard]] bool RuleSendsNowhere(RouteRule_Class& rule);
// What the rule editor says when such a rule is saved, for a route with or without Halt on
// Error; empty for any other rule.
QString NowhereRuleWarning(RouteRule_Class& rule, bool haltOnError);

// Index of the chosen rule in rule order; sets RoutingState().RuleHitKeywords. -1 when the
// rules could not be read (logged): the document is then routed by no rule.
int32_t MatchRule(const QString& text);

} // namespace Routing_Code
