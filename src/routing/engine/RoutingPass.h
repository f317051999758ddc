#pragma once
// The routing pass: the outbound fax stage (every fax request waiting in the route's
// outbound fax folder), then the inbound stage (one document after another from the
// pickup, processed, counted or set aside), reporting through the routing monitor.

namespace Routing_Code {

// One pass over the current route (VelmoraSettings_Class::CurrentRoute).
void RunRouting();
// Notes whether any rule of the current route outputs PDF or searchable PDF.
void NoteRuleOutputFormats();
// True while the routing monitor's window is loaded and visible.
[[nodiscard]] bool IsRouteFormLoaded();

} // namespace Routing_Code
