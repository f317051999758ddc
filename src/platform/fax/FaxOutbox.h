#pragma once
// The fax layer: the calls the routing outputs make to submit a fax, in their order (a send
// object given its dialling settings, one recipient and one attachment per page, then sent;
// a converter that turns one page of a TIFF into a page file). This workstation hands the
// job to a fax outbox folder instead of a modem: Send writes a job folder holding the
// recipient and the page files, under a temporary name first and renamed into the outbox
// when complete, so whatever picks jobs up from the outbox never sees half a job.
//
// A job folder "<time>_<number>[_n]" holds "recipient.txt" (lines "Number=", "DialPrefix=",
// "AreaCode=", "CountryCode=", "Extension=", "To=", "Resolution=", "Pages=") and the page
// files as attached, in order ("page_<i>_" + the attached file name).

#include <QString>
#include <QStringList>

#include <cstdint>

namespace Fax {

class FaxSend
{
public:
    // outbox: the folder jobs are written into.
    explicit FaxSend(const QString& outbox);

    void SetAreaCode(const QString& text) { m_areaCode = text; }
    void SetCountryCode(const QString& text) { m_countryCode = text; }
    void SetDialPrefix(const QString& text) { m_dialPrefix = text; }
    // The number as dialled: a string of digits, leading zeros kept.
    void SetNumber(const QString& digits) { m_number = digits; }
    void SetExtension(const QString& text) { m_extension = text; }
    void SetTo(const QString& name) { m_to = name; }
    void SetHold(int32_t on) { m_hold = on; }
    // Takes the number, prefix and name set so far as the job's recipient.
    void AddRecipient();
    void SetPreviewFax(int32_t) {}
    void EnableBillingCodeKeyWords(int32_t) {}
    void SetUseCover(int32_t) {}
    void SetUseCreditCard(int32_t) {}
    void SetResolution(int32_t resolution) { m_resolution = resolution; }
    void SetUsePrefix(int32_t) {}
    // 1: the attached page files are removed once the job is in the outbox.
    void SetDeleteAfterSend(int32_t on) { m_deleteAfterSend = on; }
    void ShowCallProgress(int32_t) {}
    void AddAttachmentFile(const QString& pageFile) { m_attachments << pageFile; }

    // Writes the job into the outbox. 0 when it is there; any other value is a failure,
    // with the reason in lastError(): 1 no recipient or no page, 2 the job could not be
    // written.
    int32_t Send(int32_t flags);

    const QString& lastError() const { return m_lastError; }
    // The job folder the last successful Send wrote.
    const QString& lastJobFolder() const { return m_lastJob; }

private:
    QString m_outbox;
    QString m_areaCode, m_countryCode, m_dialPrefix, m_number, m_extension, m_to;
    int32_t m_hold = 0;
    int32_t m_resolution = 0;
    int32_t m_deleteAfterSend = 0;
    bool m_hasRecipient = false;
    QString m_recipientNumber, m_recipientPrefix, m_recipientTo;
    QStringList m_attachments;
    QString m_lastError;
    QString m_lastJob;
};

class FaxConverter
{
public:
    int32_t FXFormat = 0;
    // Writes page (from 1) of the TIFF source as the one-page file pageFile. False with the
    // reason in *error when the page cannot be copied.
    [[nodiscard]] bool ConvertPageToFX(const QString& source, int32_t page, const QString& pageFile,
                                       const QString& unused, QString* error = nullptr);
};

// The recipient lines of a job folder, as "Name=value" (empty when it has none).
QStringList ReadJobRecipient(const QString& jobFolder);

} // namespace Fax
