#pragma once
// Choosing the rule of the current route for a document from its routing text: rules in
// order, disabled ones passed over, exclusion keywords veto, the first rule whose inclusion
// keywords reach their count wins, the last rule ("UNMATCHED") takes the rest.

#include <QString>

#include <cstdint>

namespace Routing_Code {

// Index of the chosen rule in rule order; sets RoutingState().RuleHitKeywords.
int32_t MatchRule(const QString& text);

} // namespace Routing_Code
