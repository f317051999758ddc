// A start on a workstation whose settings file or work-audit database is damaged (random
// bytes in its place, cut in half, a line of junk megabytes long): the operator is told
// which file it is, nothing of it is lost, and the program starts with what it can read.
#include "audit/Audit_Code_Database.h"
#include "foundation/Debug_Code.h"
#include "mainwindow/Main_Form.h"
#include "mainwindow/Main_FormMenus.h"
#include "platform/db/DbConnection.h"
#include "platform/ini/ProfileFile.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"
#include "settings/VelmoraSettings_Class.h"
#include "startup/FreshStartTest.h"
#include "support/TiffTestFiles.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <random>

namespace {
QByteArray randomBytes(qsizetype size)
{
    std::mt19937 generator(20261214);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& b : bytes)
        b = static_cast<char>(generator() & 0xFF);
    return bytes;
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

enum class Damage { RandomBytes, CutInHalf, JunkLine };

QByteArray damaged(Damage damage, const QByteArray& sound)
{
    switch (damage) {
    case Damage::RandomBytes:
        return randomBytes(sound.size());
    case Damage::CutInHalf: {
        // Cut inside a line, as a crash while writing leaves it (a cut right after a line
        // end would leave a shorter file that is whole).
        qsizetype cut = sound.size() / 2;
        while (cut > 1 && (sound[cut - 1] == '\n' || sound[cut - 1] == '\r' || sound[cut] == '\r'))
            --cut;
        return sound.left(cut);
    }
    case Damage::JunkLine: {
        // Printable junk without a line end, after the first section's first line.
        QByteArray junk(3 << 20, 'j');
        for (qsizetype i = 0; i < junk.size(); i += 7)
            junk[i] = char('!' + i % 90);
        QByteArray bytes = sound;
        bytes.insert(bytes.indexOf('\n') + 1, "Junk=" + junk + "\r\n");
        return bytes;
    }
    }
    return {};
}

struct DamageCase
{
    const char* name;
    Damage damage;
    const char* told; // a part of what the operator is told
};

class DamagedFilesTest : public FreshStartTest, public ::testing::WithParamInterface<DamageCase>
{
protected:
    static QString data(const QString& name) { return dataFolder() + u'/' + name; }
    // A first start makes the workstation's files; the operator then closes the program.
    void firstStartAndExit()
    {
        ASSERT_TRUE(start());
        ASSERT_NO_FATAL_FAILURE(exitProgram());
    }
    QStringList prompts() const { return boxes.prompts(); }
};

using DamagedSettingsFileTest = DamagedFilesTest;

TEST_P(DamagedSettingsFileTest, IsKeptBesideTheOperatorIsToldAndTheProgramStarts)
{
    const DamageCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(firstStartAndExit());
    const QString cfg = data(QStringLiteral("Velmora.cfg"));
    const QByteArray sound = TempFolder::read(cfg);
    const QByteArray bad = damaged(c.damage, sound);
    ASSERT_NO_FATAL_FAILURE(writeBytes(cfg, bad));
    const qsizetype shownBefore = boxes.requests().size();
    // The log keeps what the program reports.
    program.write(QStringLiteral("override.ini"), "[Debug]\r\nLog Level=8\r\n");
    Debug_Code::setIsDebugMode(true);

    ASSERT_TRUE(start());
    ASSERT_NE(Main_Form::instance(), nullptr) << "the program starts with what it could read";
    const QStringList shown = prompts().mid(shownBefore);
    ASSERT_EQ(shown.size(), 1) << shown.join(u'\n').toStdString();
    EXPECT_TRUE(
        shown[0].startsWith(QStringLiteral("The settings file ") + cfg + QStringLiteral(" is damaged.")))
        << shown[0].toStdString();
    EXPECT_TRUE(shown[0].contains(QString::fromLatin1(c.told))) << shown[0].toStdString();
    const QString copy = cfg + QStringLiteral(".damaged");
    EXPECT_TRUE(shown[0].contains(QStringLiteral("kept as ") + copy)) << shown[0].toStdString();
    EXPECT_EQ(TempFolder::read(copy), bad) << "the damaged file, kept as it was";

    bool logged = false;
    for (const Debug_Code::LogLine& line : Debug_Code::lines())
        logged = logged || (line.text.startsWith(QStringLiteral("Left out of ") + cfg) &&
                            line.text.contains(QString::fromLatin1(c.told)));
    EXPECT_TRUE(logged) << "a log line names what was left out";

    // What the program wrote back holds only what it read: no junk, no growth.
    const QByteArray now = TempFolder::read(cfg);
    for (const char c : now)
        if (static_cast<unsigned char>(c) < 0x20 && c != '\r' && c != '\n' && c != '\t') {
            ADD_FAILURE() << "the rewritten file holds control characters";
            break;
        }
    EXPECT_LT(now.size(), sound.size() * 2) << "the rewritten file grew";
    if (c.damage != Damage::RandomBytes) {
        // The part before the damage was read: the shipped job is still the current one.
        EXPECT_EQ(RequireUserSettings().LastSettingName(), QStringLiteral("Scan Documents"));
    }

    // The next start finds a sound file and says nothing.
    ASSERT_NO_FATAL_FAILURE(exitProgram());
    const qsizetype shownAfter = boxes.requests().size();
    ASSERT_TRUE(start());
    EXPECT_EQ(prompts().mid(shownAfter), QStringList());
    EXPECT_EQ(TempFolder::read(copy), bad);
}

INSTANTIATE_TEST_SUITE_P(
    Damage, DamagedSettingsFileTest,
    ::testing::Values(DamageCase{"RandomBytes", Damage::RandomBytes, "not text (control characters)"},
                      DamageCase{"CutInHalf", Damage::CutInHalf, "cut short: the file ends inside line"},
                      DamageCase{"JunkLine", Damage::JunkLine, "longer than 65536 characters: line 2"}),
    [](const ::testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

// A VIEW start keeps the user settings in the user's own file: that file is looked at as
// the workstation's is.
class DamagedUserFileTest : public FreshStartTest
{
protected:
    TempFolder files;
};

TEST_F(DamagedUserFileTest, AViewStartNamesTheUsersOwnFileAndKeepsIt)
{
    const QString page = files.file(QStringLiteral("page.tif"));
    ASSERT_TRUE(TiffTestFiles::writeBilevel(page, {1}));
    const QString commandLine = QStringLiteral("-VIEW \"") + page + u'"';
    ASSERT_TRUE(start(commandLine));
    const QString userFile = RequireSettings().UserFilepath();
    ASSERT_NE(userFile, dataFolder() + QStringLiteral("/Velmora.cfg"));
    ASSERT_NO_FATAL_FAILURE(exitProgram());
    const QByteArray sound = TempFolder::read(userFile);
    ASSERT_FALSE(sound.isEmpty());
    const QByteArray bad = sound.left(sound.size() / 3) + QByteArray(512, '\0') + sound.mid(sound.size() / 3);
    ASSERT_NO_FATAL_FAILURE(writeBytes(userFile, bad));
    const qsizetype shownBefore = boxes.requests().size();

    ASSERT_TRUE(start(commandLine));
    const QStringList shown = boxes.prompts().mid(shownBefore);
    ASSERT_EQ(shown.size(), 1) << shown.join(u'\n').toStdString();
    EXPECT_TRUE(
        shown[0].startsWith(QStringLiteral("The settings file ") + userFile + QStringLiteral(" is damaged.")))
        << shown[0].toStdString();
    EXPECT_TRUE(shown[0].contains(QStringLiteral("not text (control characters)"))) << shown[0].toStdString();
    EXPECT_EQ(TempFolder::read(userFile + QStringLiteral(".damaged")), bad);
}

// The work-audit database: one message that names the file and says it is damaged, before
// the program goes on without audit rows; the file itself is left as it is.
using DamagedAuditDatabaseTest = DamagedFilesTest;

TEST_P(DamagedAuditDatabaseTest, IsNamedAsDamagedOnceAndLeftAsItIs)
{
    const DamageCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(firstStartAndExit());
    const QString database = data(QStringLiteral("Velmora_Audit.db"));
    {
        // A year of work: rows enough for many pages.
        Db::Connection connection;
        Db::ConnectionSettings where;
        where.database = database;
        ASSERT_TRUE(connection.open(where)) << connection.lastError().toStdString();
        ASSERT_TRUE(connection.execute(QStringLiteral("begin")));
        for (int i = 0; i < 3000; ++i)
            ASSERT_TRUE(connection.execute(
                QStringLiteral("insert into Completed_Work (Job_Type, Operator_Name, Output_Filename) "
                               "values (?, ?, ?)"),
                {QStringLiteral("Scan Documents"), QStringLiteral("operator"),
                 QStringLiteral("Image_%1.tif").arg(i)}))
                << connection.lastError().toStdString();
        ASSERT_TRUE(connection.execute(QStringLiteral("commit")));
    }
    const QByteArray bad = damaged(c.damage, TempFolder::read(database));
    ASSERT_NO_FATAL_FAILURE(writeBytes(database, bad));
    const qsizetype shownBefore = boxes.requests().size();

    ASSERT_TRUE(start());
    EXPECT_NE(Main_Form::instance(), nullptr);
    const QStringList shown = prompts().mid(shownBefore);
    ASSERT_EQ(shown.size(), 1) << shown.join(u'\n').toStdString();
    EXPECT_TRUE(shown[0].startsWith(QStringLiteral("The work-audit database ") + database +
                                    QStringLiteral(" is damaged")))
        << shown[0].toStdString();
    EXPECT_TRUE(shown[0].contains(QStringLiteral("without writing audit rows"))) << shown[0].toStdString();
    EXPECT_EQ(boxes.requests()[shownBefore].style & 0xF0, MsgBoxStyle::Critical);
    EXPECT_EQ(TempFolder::read(database), bad) << "the damaged database is left as it is";
}

INSTANTIATE_TEST_SUITE_P(Damage, DamagedAuditDatabaseTest,
                         ::testing::Values(DamageCase{"RandomBytes", Damage::RandomBytes, ""},
                                           DamageCase{"CutInHalf", Damage::CutInHalf, ""}),
                         [](const ::testing::TestParamInfo<DamageCase>& info) {
                             return std::string(info.param.name);
                         });
} // namespace
