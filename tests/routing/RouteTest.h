#pragma once
// A fixture for the routing engine: a real settings file whose current route "Test" holds
// the keys a test gives and the rules it lists (UNMATCHED last), its folders in fresh
// temporary folders, the run state reset, a routing monitor without a window that records
// what the engine shows, and message boxes recorded.

#include "forms/FTP_Form.h"
#include "foundation/DateTime_Code.h"
#include "routing/engine/RouteMonitorHost.h"
#include "routing/engine/RoutingFtp.h"
#include "routing/engine/RoutingGlobals.h"
#include "support/CaptureSettingsTest.h"
#include "support/MsgBoxRecorder.h"
#include "support/TempFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QMap>

// The routing monitor without a window: every operation is recorded.
class RecordingMonitor : public RouteMonitorHost
{
public:
    bool IsVisible() const override { return visible; }
    void SetStatusLabels(const QString& f, const QString& m, const QString& r) override
    {
        fileName = f;
        ruleMatch = m;
        matchingRule = r;
        history << f + QStringLiteral(" | ") + m + QStringLiteral(" | ") + r;
    }
    void SetRuleMatchLabel(const QString& text) override
    {
        ruleMatch = text;
        history << QStringLiteral("caption: ") + text;
    }
    void SetRouteCountLabel(const QString& text) override { routeCount = text; }
    QString JobStatus() const override { return status; }
    void UpdateJobStatus(const QString& text) override
    {
        status = text;
        statuses << text;
    }
    void SetOCRText(const QString& text) override { ocrText = text; }
    void SetTimerEnabled(bool on) override { timerOn = on; }
    bool TimerEnabled() const override { return timerOn; }
    void SetErrorButtonVisible() override { errorButtonShown = true; }
    void SetFocusStopRoutingButton() override {}
    void SetTabIndex(int32_t tab) override { tabIndex = tab; }
    void SetPicImageToPage(const QString& file, int32_t page) override
    {
        shownFile = file;
        shownPage = page;
    }
    void StopRoutingProcess() override
    {
        RoutingState().RoutingActive = false;
        timerOn = false;
        stopped = true;
        EnableButtons();
    }
    void EnableButtons() override { buttonsEnabled = true; }

    int32_t IndexRowCount() const override { return int32_t(rows.size()); }
    void LoadIndexControls() override { rows.append(Row{}); }
    void UnloadIndexControls() override
    {
        if (!rows.isEmpty()) rows.removeLast();
    }
    void SetIndexLabel(int32_t field) override { row(field).labelSet = true; }
    void SetIndexLabelsVisible(int32_t field, bool label, bool retain, bool browse) override
    {
        row(field).labelVisible = label;
        row(field).retainVisible = retain;
        row(field).browseVisible = browse;
    }
    void UncheckRetain(int32_t field) override { row(field).retainChecked = true; }
    void SetupZone(int32_t field, int32_t widthTwips) override { row(field).width = widthTwips; }
    void SetIndexVisible(int32_t field, bool visible, bool locked) override
    {
        row(field).visible = visible;
        row(field).locked = locked;
    }
    void SetIndexList(int32_t field, const QStringList& entries) override { row(field).list = entries; }
    QStringList IndexList(int32_t field) const override { return rows.value(field).list; }
    QString IndexText(int32_t field) const override { return rows.value(field).text; }
    void SetIndexText(int32_t field, const QString& text) override { row(field).text = text; }
    void DoEventsTimes(int32_t count) override
    {
        for (int32_t i = 0; i < count && i < 3; ++i)
            QCoreApplication::processEvents();
        if (onEvents) onEvents();
    }

    struct Row
    {
        bool labelSet = false, labelVisible = false, retainVisible = false, browseVisible = false;
        bool retainChecked = false, visible = false, locked = false;
        int32_t width = 0;
        QStringList list;
        QString text;
    };
    Row& row(int32_t field)
    {
        while (rows.size() <= field)
            rows.append(Row{});
        return rows[field];
    }

    bool visible = true;
    QString fileName, ruleMatch, matchingRule, routeCount, status, ocrText, shownFile;
    QStringList history, statuses;
    int32_t shownPage = 0, tabIndex = 0;
    bool timerOn = false, errorButtonShown = false, stopped = false, buttonsEnabled = false;
    QList<Row> rows;
    QStringList ftpPuts; // files handed to the FTP transfer (RouteTest installs it)
    // Run while the engine lets window events run (a test presses Stop Routing there).
    std::function<void()> onEvents;
};

class RouteTest : public CaptureSettingsTest
{
protected:
    void SetUp() override
    {
        CaptureSettingsTest::SetUp();
        RoutingState() = RoutingGlobals{};
        RoutingState().Monitor = &monitor;
        // The files a test writes are taken up at once; the test of files still being
        // written restores the window.
        DateTime_Code::setStillWindowForTests(std::chrono::milliseconds(0));
        // The FTP window's transfer, as start-up installs it; puts are recorded.
        Routing_Code::SetFtpTransfer([this](const Profile_Code::FtpPutRequest& r) {
            if (!r.file.isEmpty()) monitor.ftpPuts << r.file;
            return FTP_Form::TransferFiles(r.server, r.port, r.user, r.password, r.remoteFolder,
                                           r.localFolder, r.file, r.security, r.temporaryName);
        });
        useRoute("");
    }
    void TearDown() override
    {
        RoutingState() = RoutingGlobals{};
        Routing_Code::SetFtpTransfer({});
        DateTime_Code::setStillWindowForTests(std::chrono::milliseconds(-1));
        CaptureSettingsTest::TearDown();
    }

    // A rule of the route: its name and its keys ("Key=Value" lines joined by CR LF).
    struct Rule
    {
        QByteArray name;
        QByteArray keys;
    };
    // Loads the settings again with the current route "Test" holding these keys, after its
    // four folders (source, audit, error, outbound fax), and these rules before UNMATCHED
    // (whose keys a rule named "UNMATCHED" in the list gives). Extra [Settings] keys go in
    // settingsKeys, keys of the current job "Scan" (its OCR settings) in jobKeys.
    void useRoute(const QByteArray& routeKeys, const QList<Rule>& rules = {},
                  const QByteArray& settingsKeys = QByteArray(), const QByteArray& jobKeys = QByteArray())
    {
        QByteArray names;
        QByteArray sections;
        QByteArray unmatchedKeys = "TargetPath=\"" + unmatchedFolder().toUtf8() + "\"";
        for (const Rule& rule : rules) {
            if (rule.name == "UNMATCHED") {
                unmatchedKeys = rule.keys;
                continue;
            }
            names += rule.name + ';';
            sections += "\r\n[Routing_Test_" + rule.name + "]\r\n" + rule.keys + "\r\n";
        }
        sections += "\r\n[Routing_Test_UNMATCHED]\r\n" + unmatchedKeys + "\r\n";
        useSettings(settingsKeys,
                    jobKeys +
                        "\r\n[Routing]\r\nRoutingNames=\"Test;_Default\"\r\nLastRoutingName=\"Test\"\r\n\r\n"
                        "[Routing_Test]\r\nSourcePath=\"" +
                        source.path().toUtf8() + "\"\r\nAuditPath=\"" + audit.path().toUtf8() +
                        "\"\r\nErrorPath=\"" + errors.path().toUtf8() + "\"\r\nOutboundFaxesPath=\"" +
                        outbound.path().toUtf8() + "\"\r\nRoutingRules=\"" + names + "UNMATCHED\"\r\n" +
                        routeKeys + "\r\n" + sections);
    }
    QString unmatchedFolder() const { return targets.file(QStringLiteral("unmatched")); }
    // Today's log folder name.
    static QString today() { return QDate::currentDate().toString(QStringLiteral("yyyyMMdd")); }

    TempFolder source;   // SourcePath
    TempFolder audit;    // AuditPath
    TempFolder errors;   // ErrorPath
    TempFolder outbound; // OutboundFaxesPath
    TempFolder targets;  // rules' target folders
    RecordingMonitor monitor;
    MsgBoxRecorder boxes;
};
