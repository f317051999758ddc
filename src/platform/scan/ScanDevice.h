#pragma once
// The scanner seen through SANE's model: a device with named options (each with a type,
// a unit and a constraint) and a page-by-page transfer. TwainControl speaks TWAIN
// capabilities on top of it; SaneScanner is the real thing, ScriptedScanner a stand-in
// with pages from files and failures on cue. Every call of a device or a backend is made
// on one thread (the control's scan thread), as SANE wants of a handle.

#include "platform/imaging/PixImage.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <atomic>
#include <memory>

// SANE's status codes (same values as SANE_Status).
enum class ScanStatus {
    Good = 0,
    Unsupported = 1,
    Cancelled = 2,
    DeviceBusy = 3,
    Inval = 4,
    Eof = 5,
    Jammed = 6,
    NoDocs = 7,
    CoverOpen = 8,
    IoError = 9,
    NoMem = 10,
    AccessDenied = 11,
};
QString scanStatusText(ScanStatus status);

struct ScanOption
{
    enum class Type { Bool, Int, Fixed, String, Button, Group };
    enum class Unit { None, Pixel, Bit, Mm, Dpi, Percent, Microsecond };
    enum class Constraint { None, Range, WordList, StringList };

    QString name;
    QString title;
    Type type = Type::Int;
    Unit unit = Unit::None;
    Constraint constraint = Constraint::None;
    double min = 0, max = 0, quant = 0; // Range
    QList<double> words;                // WordList
    QStringList strings;                // StringList
    bool active = true;
    bool settable = true;
    int count = 1; // values of a numeric or bool option (more than one: an array, e.g. a gamma table)
    // The current value (as getOption gives it) where TwainControl::DeviceOptions could
    // read one: not for groups, buttons and inactive options.
    QVariant value;
};

class ScanDevice
{
public:
    virtual ~ScanDevice() = default;
    virtual QString name() const = 0;
    // The options as the device describes them now (they may change after a set).
    virtual QList<ScanOption> options() = 0;
    // Values: bool for Bool, double for Int and Fixed, QString for String.
    virtual ScanStatus getOption(const QString& name, QVariant* value) = 0;
    // *applied (may be null) receives the value the device kept.
    virtual ScanStatus setOption(const QString& name, const QVariant& value, QVariant* applied) = 0;
    // Starts the next page (NoDocs when the feeder is empty).
    virtual ScanStatus startPage() = 0;
    // Reads the started page; Cancelled when *cancelled turns true meanwhile.
    virtual ScanStatus readPage(PixImage* page, const std::atomic_bool& cancelled) = 0;
    // Ends the batch (and a page in progress); refills a simulated feeder.
    virtual void endBatch() = 0;
};

class ScanBackend
{
public:
    virtual ~ScanBackend() = default;
    virtual QStringList sources(ScanStatus* status) = 0;
    virtual std::unique_ptr<ScanDevice> open(const QString& name, ScanStatus* status) = 0;
};
