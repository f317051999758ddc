#pragma once
// The main window tests that profile documents: the profiling and output globals fresh, an
// output folder of the test's own (out), the audit database's writer dropped at the end,
// and what such tests ask afterwards (the prompts shown, the completed-work rows).

#include "audit/Audit_Code_Database.h"
#include "mainwindow/Main_FormMenus.h"
#include "output/OutputGlobals.h"
#include "output/ProfileGlobals.h"
#include "platform/db/DbConnection.h"
#include "support/MainFormTestBase.h"

#include <QAction>
#include <QDir>
#include <QStringList>

#include <gtest/gtest.h>

class ProfileWindowTestBase : public MainFormTestBase
{
protected:
    using MainFormTestBase::MainFormTestBase;

    void SetUp() override
    {
        MainFormTestBase::SetUp();
        if (HasFatalFailure()) return;
        Profiling() = ProfilingGlobals{};
        Output() = OutputGlobals{};
        out = tmp.file(QStringLiteral("out"));
        QDir().mkpath(out);
    }
    void TearDown() override
    {
        Audit_Code::DropWriterConnection();
        MainFormTestBase::TearDown();
    }
    // F4: the Profile menu item.
    void pressProfile()
    {
        ASSERT_TRUE(form->menus->mnuProfile->isEnabled());
        form->menus->mnuProfile->trigger();
    }
    // The prompts of the message boxes shown so far.
    QStringList prompts() const { return boxes.prompts(); }
    // The rows of Completed_Work in the current audit database.
    int completedRows()
    {
        Db::Connection c;
        const Audit_Code::AuditDatabase db = Audit_Code::CurrentAuditDatabase();
        EXPECT_TRUE(Audit_Code::OpenAuditConnection(c, db.path, db.useOdbc, db.dsn, db.user, db.password));
        const Db::Recordset r = c.query(QStringLiteral("select count(*) from Completed_Work"));
        return r.isNull() ? -1 : r.row(0)[0].toInt();
    }

    QString out;
};
