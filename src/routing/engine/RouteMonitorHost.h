#pragma once
// What the routing engine shows in and reads from the routing monitor, the run side of the
// Routing Admin window (Route_Form). The window implements it and registers itself in
// RoutingState().Monitor while it exists; tests implement it without a window. Every
// operation only sets or reads the control it names.

#include "output/Profile_Code_Destinations.h"

#include <QString>
#include <QStringList>

#include <cstdint>

class RouteMonitorHost
{
public:
    virtual ~RouteMonitorHost() = default;

    // The window is loaded and on screen.
    [[nodiscard]] virtual bool IsVisible() const = 0;

    // History labels (lblFileName, lblRuleMatch, lblMatchingRule), then pending events run.
    virtual void SetStatusLabels(const QString& fileName, const QString& ruleMatch,
                                 const QString& matchingRule) = 0;
    virtual void SetRuleMatchLabel(const QString& text) = 0;
    virtual void SetRouteCountLabel(const QString& text) = 0; // lblRouteCount
    // The status line (txtJobStatusValue).
    virtual QString JobStatus() const = 0;
    virtual void UpdateJobStatus(const QString& text) = 0;
    // txtOCROutput shown with the text; pending events run.
    virtual void SetOCRText(const QString& text) = 0;
    virtual void SetTimerEnabled(bool on) = 0;      // Polling_Timer
    [[nodiscard]] virtual bool TimerEnabled() const = 0;
    virtual void SetErrorButtonVisible() = 0;       // cmdErrorWarning shown
    virtual void SetFocusStopRoutingButton() = 0;   // cmdStopRouting focused
    virtual void SetTabIndex(int32_t tab) = 0;      // Route_SSTab
    virtual void SetPicImageToPage(const QString& file, int32_t page) = 0; // picImage
    virtual void StopRoutingProcess() = 0;          // Stop Routing, then EnableButtons
    virtual void EnableButtons() = 0;

    // The index rows of a ZDX route: cmbIndex(i) with lblIndex(i), ChkIndexRetain(i),
    // cmdBrowseFolder(i) and fraCover(i).
    virtual int32_t IndexRowCount() const = 0;
    virtual void LoadIndexControls() = 0;   // one row more
    virtual void UnloadIndexControls() = 0; // the last row less
    virtual void SetIndexLabel(int32_t field) = 0;
    virtual void SetIndexLabelsVisible(int32_t field, bool label, bool retain, bool browse) = 0;
    virtual void UncheckRetain(int32_t field) = 0;
    virtual void SetupZone(int32_t field, int32_t widthTwips) = 0;
    virtual void SetIndexVisible(int32_t field, bool visible, bool locked) = 0;
    virtual void SetIndexList(int32_t field, const QStringList& entries) = 0;
    virtual QStringList IndexList(int32_t field) const = 0;
    virtual QString IndexText(int32_t field) const = 0;
    virtual void SetIndexText(int32_t field, const QString& text) = 0;

    // Lets pending window events run count times (Stop Routing is read between steps).
    virtual void DoEventsTimes(int32_t count) = 0;
};
