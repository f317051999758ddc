#pragma once
// A stand-in scanner that follows a script: SANE-like options with values, pages taken
// from image files, and failures on cue. It lets the scanning code run without a
// scanner (tests, demonstrations) through the same TwainControl as a real one, and it
// records every option that was set, in order.

#include "platform/scan/ScanDevice.h"

#include <QMap>
#include <QMutex>

class ScriptedScanner : public ScanBackend
{
public:
    struct Script
    {
        QStringList sourceNames{QStringLiteral("scripted:0")};
        QList<ScanOption> options;
        QMap<QString, QVariant> values;
        // Pages in feeding order: each entry a file and its page ("path" gives every page
        // of the file, "path#3" page 3 only). An empty entry is an empty feeder: that
        // sane_start answers NoDocs and the next batch goes on after it. Flatbed scans
        // (a "source" without "ADF" or "Feeder" in it) give the first page each time.
        QStringList pages;
        // Setting one of these options fails with the status given.
        QMap<QString, ScanStatus> setFailures;
        // Setting one of these options is accepted, but the option settles on the value
        // given here (a driver that takes the nearest value it can do).
        QMap<QString, QVariant> settles;
        // Start or read of page n (1-based, counted over the whole script) fails.
        int failStartAt = 0;
        ScanStatus startFailure = ScanStatus::Jammed;
        int failReadAt = 0;
        ScanStatus readFailure = ScanStatus::IoError;
        ScanStatus openFailure = ScanStatus::Good;
    };

    // A typical document scanner: Lineart/Gray/Color, 100-600 dpi, Flatbed, ADF Front and
    // ADF Duplex, a Letter-wide and Legal-long bed, brightness, contrast and threshold.
    static Script documentScanner();

    explicit ScriptedScanner(Script script);
    ~ScriptedScanner() override;

    QStringList sources(ScanStatus* status) override;
    std::unique_ptr<ScanDevice> open(const QString& name, ScanStatus* status) override;

    // "name=value" for every option set (accepted or not), in order; thread-safe.
    QStringList setLog() const;
    // Changes an option's value from outside, as the scanner's own sensors do (paper put
    // into the feeder); not logged. Thread-safe.
    void setValue(const QString& name, const QVariant& value);

private:
    friend class ScriptedDevice;
    struct Shared
    {
        mutable QMutex mutex;
        Script script;
        QStringList setLog;
        int nextPage = 0; // index into the expanded page list
        int pagesStarted = 0;
    };
    std::shared_ptr<Shared> m_shared;
};
