#pragma once
// The state the routing engine shares between its steps and with the routing monitor (the
// run side of the Routing Admin window): the run state the countdown and the pass keep, and
// the values of the document in hand that recognition, rule matching, the outputs and the
// logs pass on to each other. One struct for the whole process.

#include <QDateTime>
#include <QSet>
#include <QString>

#include <cstdint>

class RouteMonitorHost;

struct RoutingGlobals
{
    // Run state of the monitor.
    bool RoutingActive = false;   // from a successful Run Routing until routing is stopped
    int32_t RoutedCount = 0;      // documents routed and faxes sent since Run Routing
    int32_t PollingCountdown = 0; // seconds left before the next pass
    bool RoutingRunning = false;  // the inbound stage of a pass is running

    // Output formats the current route's rules ask for (NoteRuleOutputFormats).
    bool AnyRuleOutputsPdf = false;
    bool AnyRuleOutputsSearchablePdf = false;

    // The document in hand.
    QString RuleHitKeywords;     // inclusion keywords found (barcode routing: the barcode text)
    int32_t RoutingPageCount = 0;
    QDateTime DocumentStartTime;
    QDateTime DocumentEndTime;
    int32_t ElapsedSeconds = 0;
    qint64 RoutedFileSize = 0;
    // Why the document in hand failed, as its one error line says it: the first failed
    // output's text and target (set by RouteDocument), cleared for each document.
    QString FailureFile; // the file the line names (the output that failed)
    QString FailureText;
    QString FailureTarget;

    // What stops routing now and then, said in the window's waiting status until it is
    // over: the source folder that is missing (noted once, looked for at every pass).
    QString MissingSourceFolder;
    // Waiting fax requests that could be set aside nowhere (not in Bad_Faxes nor in the error
    // folder): each was named once, and the passes pass it over, unnamed, until Run Routing.
    QSet<QString> UnmovableFaxRequests;

    // The routing monitor while its window exists; null otherwise. The engine reports
    // through it only (RouteMonitorHost.h).
    RouteMonitorHost* Monitor = nullptr;
};

RoutingGlobals& RoutingState();
