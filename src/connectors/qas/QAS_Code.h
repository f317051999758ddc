#pragma once
// The QAS address look-up of a ZDX field's browse button: the address-capture interface is
// started on the first look-up and kept started until the main window closes; the operator
// searches and picks an address in the interface's window, and its lines, joined by ", ",
// become the field's value.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace QAS_Code {

// The title the interface is started with.
inline constexpr char kQasWindowTitle[] = "Velmora QAS Pro ZDX Lookup";

// The value for the current ZDX's field fieldIndex, or nullopt when it keeps its value (the
// interface could not start, the field's QAS_BrowseType is not 1, nothing was picked, or a
// line of the picked address could not be read: the operator is told).
std::optional<QString> LookupQASAddress(int32_t fieldIndex);

// True when the interface is usable (started now, or before unless restart).
[[nodiscard]] bool QAS_Initialise(bool restart);
// The lines of the address the operator picked; none when nothing was picked or on an error
// (logged). A line that cannot be read gives none either, and missing (when given) names it
// ("line 2 of 3"): an address with a line missing is no address. A search or count the
// interface refused gives none too, and failed (when given) says which and why: a refused
// search is no "nothing picked".
QStringList QAS_AddressSearch(QString* missing = nullptr, QString* failed = nullptr);
// Shuts the interface down when it was started (the main window's close).
void QAS_Terminate();
// Logs "QAS: " + code + " : " + the interface's message (negative codes) under procedure.
void LogQASError(int32_t code, const QString& procedure);
// The interface's system information, lines joined by CR LF ("" when it gives none).
QString GetQASSystemInfo();
[[nodiscard]] bool QASStarted();

} // namespace QAS_Code
