#pragma once
// Scanners through libsane. SANE is set up once per process (sane_init on first use,
// sane_exit when the last backend goes); every call must come from the thread that made
// the backend.
//
// The program ships a SANE configuration (resources/sane: the "test" backend) beside
// itself. When SANE_CONFIG_DIR is not set and that folder is there, the variable is set
// to it with a trailing ':' so that the system's own configuration still counts; the SANE
// test scanner is then always offered, also on a machine with no scanner set up.

#include "platform/scan/ScanDevice.h"

class SaneScanner : public ScanBackend
{
public:
    SaneScanner();
    ~SaneScanner() override;
    SaneScanner(const SaneScanner&) = delete;
    SaneScanner& operator=(const SaneScanner&) = delete;

    QStringList sources(ScanStatus* status) override;
    std::unique_ptr<ScanDevice> open(const QString& name, ScanStatus* status) override;

    // Sets SANE_CONFIG_DIR to folder + ":" unless it is set already or folder holds no
    // dll.conf. An empty folder means "sane" beside the program. True when it was set.
    [[nodiscard]] static bool useBuiltInConfiguration(const QString& folder = QString());
};
