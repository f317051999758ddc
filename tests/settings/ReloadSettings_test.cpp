// The settings loaded again and again from a file rewritten between the loads, as the
// capture fixtures do: the stored job keeps its keys on every load, and the current job
// is that job only while the batch scanning interface is on (else the personal job,
// which gives built-in defaults).

#include "settings/JobsSettings_Collection.h"
#include "support/CaptureSettingsTest.h"

#include <gtest/gtest.h>

namespace {
class ReloadSettingsTest : public CaptureSettingsTest
{
};

struct ReloadSettingsCase
{
    const char* settingsKeys;
    const char* currentJob;
    int currentDensity;
};

const ReloadSettingsCase kReloadSettingsCases[] = {
    {"", "Scan", 300},
    {"Use Batch Scanning Interface=True", "Scan", 300},
    {"Use Batch Scanning Interface=False", "Personal_Job", 0},
};
} // namespace

TEST_F(ReloadSettingsTest, JobKeysSurviveEveryLoad)
{
    for (const ReloadSettingsCase& c : kReloadSettingsCases) {
        SCOPED_TRACE(c.settingsKeys);
        // The same file three times, with a job-only file between.
        for (int load = 0; load < 3; ++load) {
            SCOPED_TRACE(load);
            if (load == 1)
                useJob(QByteArray("OutputDensityV=300"));
            else
                useSettings(QByteArray(c.settingsKeys), QByteArray("OutputDensityV=300"));
            const auto stored = RequireSettings().UserSettings().Jobs().Item(QStringLiteral("Scan"));
            ASSERT_TRUE(stored);
            EXPECT_EQ(stored->OutputDensityV(), 300);
            if (load == 1) continue;
            EXPECT_EQ(RequireSettings().CurrentJob()->name(), QString::fromLatin1(c.currentJob));
            EXPECT_EQ(RequireSettings().CurrentJob()->OutputDensityV(), c.currentDensity);
        }
    }
}
