// The decisions of input-queue polling that need no window: what an empty queue leads to,
// which work files load, the job an empty queue cascades to, and when a queue run cannot start.

#include "capture/PollingRules.h"

#include <gtest/gtest.h>

namespace PR = PollingRules;

TEST(PollingRules, WhatAnEmptyQueueLeadsTo)
{
    const struct
    {
        bool keep, autoProfiling, stop, cancelled;
        PR::EmptyQueueStep step;
    } cases[] = {
        {false, false, false, false, PR::EmptyQueueStep::Report},
        {false, true, true, false, PR::EmptyQueueStep::Report},
        {true, false, false, false, PR::EmptyQueueStep::Wait},
        {true, false, true, false, PR::EmptyQueueStep::Wait}, // the waiting window decides
        {true, true, false, false, PR::EmptyQueueStep::Wait},
        {true, true, true, false, PR::EmptyQueueStep::Stop},
        {true, false, false, true, PR::EmptyQueueStep::Stop}, // the folder choice was cancelled
        {false, false, false, true, PR::EmptyQueueStep::Stop},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PR::AfterEmptyQueue(c.keep, c.autoProfiling, c.stop, c.cancelled), c.step)
            << c.keep << c.autoProfiling << c.stop << c.cancelled;
}

TEST(PollingRules, WorkFileKindsAndCascades)
{
    for (const char* name : {"a.tif", "A.TIF", "b.pdf", "c.Jpg", "d.bmp", "e.gif", "f.png"})
        EXPECT_TRUE(PR::IsLoadableWorkFile(QString::fromUtf8(name))) << name;
    for (const char* name : {"a.tiff", "a.jpeg", "a", "a.txt", "tif", "dir.tif/x"})
        EXPECT_FALSE(PR::IsLoadableWorkFile(QString::fromUtf8(name))) << name;

    EXPECT_EQ(PR::CascadeTarget(QStringLiteral("(None)")), QString());
    EXPECT_EQ(PR::CascadeTarget(QStringLiteral("(none)")), QString());
    EXPECT_EQ(PR::CascadeTarget(QStringLiteral("  ")), QString());
    EXPECT_EQ(PR::CascadeTarget(QStringLiteral("Second Job")), QStringLiteral("Second Job"));
}

TEST(PollingRules, AQueueRunIsRefusedForAJobThatDoesNotPollOrOverALoadedDocument)
{
    const QString notPolling = QStringLiteral("This option is not currently enabled on the Profiling tab");
    const QString loaded = QStringLiteral(
        "This option is inactive when images are displayed!\r\nPlease process the current documents and "
        "then try again");
    EXPECT_EQ(PR::QueueRunRefusal(true, false), QString());
    EXPECT_EQ(PR::QueueRunRefusal(false, false), notPolling);
    EXPECT_EQ(PR::QueueRunRefusal(false, true), notPolling);
    EXPECT_EQ(PR::QueueRunRefusal(true, true), loaded);
}
