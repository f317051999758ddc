#pragma once
// The operator's road with the SANE test scanner as the workstation's scanner: the real start
// on a fresh data folder from the shipped settings (see RoadTest), scanning through the
// scanner library rather than a test backend.

#include "mainwindow/Main_Form.h"
#include "support/RoadTest.h"
#include "support/SaneTestConfig.h"

class SaneRoadTest : public RoadTest
{
protected:
    void SetUp() override
    {
        m_sane.use();
        Main_Form::setScanBackendFactory({});
        RoadTest::SetUp();
    }
    void TearDown() override
    {
        RoadTest::TearDown();
        m_sane.restore();
    }

private:
    SaneTestConfig m_sane;
};
