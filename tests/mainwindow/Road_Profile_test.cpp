// The profile road as a new user walks it: the real start with -IMPORT "Import Files" on a
// fresh data folder from the shipped settings (the operator's file chosen in the file
// dialog), then Profile (F4) in the main window. The document goes as a TIFF or a PDF into
// the job's output folder, or to an FTP server (pyftpdlib on 127.0.0.1), leaves the working
// document, and gets its row in the audit database. The job's output type and destination
// are set as the administrator sets them; everything else is as shipped.

#include "support/FtpTestServer.h"
#include "support/PdfReadBack.h"
#include "support/RoadTest.h"
#include "support/TiffTestFiles.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {
enum class Destination { Tiff, Pdf, Ftp };

struct ProfileCase
{
    const char* name;
    Destination destination;
    const char* suffix;
};

class RoadProfile : public RoadTest, public testing::WithParamInterface<ProfileCase>
{
protected:
    // The files of a folder, by name.
    static QStringList filesIn(const QString& folder)
    {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    // The critical and warning messages shown so far.
};

TEST_P(RoadProfile, ImportedDocumentIsProfiledToItsDestination)
{
    const ProfileCase& c = GetParam();
    FtpTestServer ftp;
    if (c.destination == Destination::Ftp) {
        ASSERT_TRUE(ftp.start()) << ftp.failure().toStdString();
    }

    const QString letter = tiffOfWidths(QStringLiteral("letter.tif"), {300, 320, 340});
    files = {letter};
    Main_Form* main = start(QStringLiteral("-IMPORT \"Import Files\""));
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(main->isDocumentLoaded()) << boxes.prompts().join(u'|').toStdString();
    ASSERT_EQ(TiffTestFiles::pageWidths(workingFile()), (QList<int>{300, 320, 340}));

    JobSettings_Class* job = RequireSettings().CurrentJob();
    ASSERT_NE(job, nullptr);
    ASSERT_EQ(job->name(), QStringLiteral("Import Files"));
    const QString output = job->DefOutputDirectory();
    if (c.destination == Destination::Pdf) job->setProfileFileType(QStringLiteral("PDF"));
    if (c.destination == Destination::Ftp) {
        job->setIntegrationType(QStringLiteral("FTP"));
        job->setFTPServer(QStringLiteral("127.0.0.1"));
        job->setFTPPort(QString::number(ftp.port()));
        job->setFTPUser(ftp.user());
        job->setFTPPassword(ftp.password());
        job->setFTPAllowPlain(true);
    }
    const int rowsBefore = auditRows(QStringLiteral("Completed_Work"));

    ASSERT_TRUE(use(main->menus->mnuProfile));

    EXPECT_TRUE(complaints().isEmpty()) << complaints().join(u'|').toStdString();
    const QString folder = c.destination == Destination::Ftp ? ftp.root() : output;
    const QStringList written = filesIn(folder);
    ASSERT_EQ(written.size(), 1) << folder.toStdString() << ": " << written.join(u'|').toStdString();
    EXPECT_TRUE(written[0].endsWith(QString::fromLatin1(c.suffix))) << written[0].toStdString();
    const QString document = QDir(folder).filePath(written[0]);
    if (c.destination == Destination::Pdf)
        EXPECT_EQ(PdfReadBack::read(document).pageSizes.size(), 3);
    else
        EXPECT_EQ(TiffTestFiles::pageWidths(document), (QList<int>{300, 320, 340}));
    EXPECT_FALSE(main->isDocumentLoaded()) << "the whole document went";
    EXPECT_FALSE(QFileInfo::exists(workingFile()));
    EXPECT_EQ(auditRows(QStringLiteral("Completed_Work")), rowsBefore + 1);
    // The row names the operator's file where it was, and the server it went to.
    const QVariantMap row = completedWorkRows().value(0);
    EXPECT_EQ(row.value(QStringLiteral("Input_Filename")).toString(), QStringLiteral("letter.tif"));
    EXPECT_EQ(row.value(QStringLiteral("Input_Directory")).toString(), QFileInfo(letter).absolutePath());
    EXPECT_EQ(row.value(QStringLiteral("Output_FtpServer_Address")).toString(),
              c.destination == Destination::Ftp ? QStringLiteral("127.0.0.1") : QString());
    EXPECT_EQ(row.value(QStringLiteral("Output_Email_Address")).toString(), QString());
    EXPECT_TRUE(QFileInfo::exists(letter)) << "the shipped import job keeps the operator's file";
}

INSTANTIATE_TEST_SUITE_P(Destinations, RoadProfile,
                         testing::Values(ProfileCase{"Tiff", Destination::Tiff, ".tif"},
                                         ProfileCase{"Pdf", Destination::Pdf, ".pdf"},
                                         ProfileCase{"Ftp", Destination::Ftp, ".tif"}),
                         [](const testing::TestParamInfo<ProfileCase>& info) { return info.param.name; });
} // namespace
