/*
 * Builds a fax job as a folder on disk and hands it over with a single rename. The setters collect
 * dialling values, AddRecipient freezes some of them, and Send turns them and the attached page
 * files into the job. AddRecipient therefore has to come after SetNumber, SetDialPrefix and SetTo,
 * and before Send. ConvertPageToFX makes the one-page files to attach, and ReadJobRecipient reads
 * back the text file that Send writes.
 */
#include "platform/fax/FaxOutbox.h"

#include "platform/imaging/TiffFile.h"
#include "platform/system/FileOps.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace Fax {

FaxSend::FaxSend(const QString& outbox) : m_outbox(outbox) {}

// Copies the three values, so setting them later does not alter the recipient; a second call
// replaces the first. Area code, country code, extension and resolution are not copied here: Send
// reads them as they stand then.
void FaxSend::AddRecipient()
{
    m_hasRecipient = true;
    m_recipientNumber = m_number;
    m_recipientPrefix = m_dialPrefix;
    m_recipientTo = m_to;
}

int32_t FaxSend::Send(int32_t)
{
    m_lastError.clear();
    m_lastJob.clear();
    if (!m_hasRecipient || m_recipientNumber.isEmpty()) {
        m_lastError = QStringLiteral("the fax has no recipient");
        return 1;
    }
    if (m_attachments.isEmpty()) {
        m_lastError = QStringLiteral("the fax has no page");
        return 1;
    }
    QDir outbox(m_outbox);
    if (!QDir().mkpath(m_outbox)) {
        m_lastError = QStringLiteral("the fax outbox %1 cannot be created").arg(m_outbox);
        return 2;
    }
    // Local time to the second plus the number, so jobs sort by time and two to one number can
    // collide within a second; the loop further down resolves that.
    const QString stem = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss")) +
                         QLatin1Char('_') + m_recipientNumber;
    // The job is assembled under a name the outbox's reader passes over, then renamed.
    const QString partial =
        QStringLiteral(".partial_%1_%2").arg(stem).arg(QCoreApplication::applicationPid());
    const QString partialPath = outbox.filePath(partial);
    QDir(partialPath).removeRecursively(); // a left-over of this process's own earlier try
    if (!outbox.mkdir(partial)) {
        m_lastError = QStringLiteral("the fax job folder %1 cannot be created").arg(partialPath);
        return 2;
    }
    // Removes the half-built folder and gives the return value 2, so each step after the mkdir can
    // fail in one statement.
    auto fail = [&](const QString& why) {
        m_lastError = why;
        QDir(partialPath).removeRecursively();
        return 2;
    };
    QStringList pages;
    // The running number keeps the page order and keeps equal file names apart: a/p.tif and
    // b/p.tif become page_1_p.tif and page_2_p.tif.
    for (int i = 0; i < m_attachments.size(); ++i) {
        const QString name =
            QStringLiteral("page_%1_%2").arg(i + 1).arg(QFileInfo(m_attachments[i]).fileName());
        if (!QFile::copy(m_attachments[i], QDir(partialPath).filePath(name)))
            return fail(
                QStringLiteral("the page file %1 cannot be copied into the fax job").arg(m_attachments[i]));
        pages << name;
    }
    const QStringList lines{QStringLiteral("Number=") + m_recipientNumber,
                            QStringLiteral("DialPrefix=") + m_recipientPrefix,
                            QStringLiteral("AreaCode=") + m_areaCode,
                            QStringLiteral("CountryCode=") + m_countryCode,
                            QStringLiteral("Extension=") + m_extension,
                            QStringLiteral("To=") + m_recipientTo,
                            QStringLiteral("Resolution=") + QString::number(m_resolution),
                            QStringLiteral("Pages=") + pages.join(QLatin1Char(';'))};
    // A full disk fails the write: a job is never left with an empty recipient.
    QString error;
    if (!FileOps::writeWhole(QDir(partialPath).filePath(QStringLiteral("recipient.txt")),
                             (lines.join(QStringLiteral("\n")) + QLatin1Char('\n')).toUtf8(), &error))
        return fail(QStringLiteral("the fax job's recipient cannot be written: %1").arg(error));
    // A free final name: a second job to one number in the same second gets "_2", "_3", ...
    QString final = stem;
    for (int n = 2; outbox.exists(final); ++n)
        final = stem + QLatin1Char('_') + QString::number(n);
    if (!outbox.rename(partial, final))
        return fail(QStringLiteral("the fax job cannot be renamed into the outbox %1").arg(m_outbox));
    m_lastJob = outbox.filePath(final);
    // Comes after the rename, so a failed Send leaves the attached files in place for another try.
    // A file that cannot be removed does not turn the sent job into a failure.
    if (m_deleteAfterSend == 1) {
        for (const QString& page : std::as_const(m_attachments))
            QFile::remove(page);
    }
    return 0;
}

bool FaxConverter::ConvertPageToFX(const QString& source, int32_t page, const QString& pageFile,
                                   const QString&, QString* error)
{
    // An older page file must not survive a failed conversion and be taken for the new page.
    QFile::remove(pageFile);
    return TiffFile::writePages(source, {page}, pageFile, error);
}

QStringList ReadJobRecipient(const QString& jobFolder)
{
    QFile file(QDir(jobFolder).filePath(QStringLiteral("recipient.txt")));
    if (!file.open(QIODevice::ReadOnly)) return {};
    // Skipping empty parts drops the piece after the final newline; a line without a value, such
    // as "To=", stays.
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace Fax
