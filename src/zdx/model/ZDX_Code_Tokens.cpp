/*
 * Supplies the values for placeholder tokens, from the circumstances of a job run or from a ZDX's
 * fields and groups, and converts custom formats between stored and shown form. Finding the tokens
 * is left to ZDX_Tokens; the code here hands ZDX_Tokens::Expand two callbacks, one that says
 * whether a token is known and one that gives its value. A value of std::nullopt leaves the token
 * as written, while an empty string replaces it with nothing. The system and the field expansion
 * leave each other's tokens alone, and a text passed through both is read anew by the second.
 */
#include "zdx/model/ZDX_Code_Tokens.h"

#include "foundation/Crypt_Code.h"
#include "platform/text/FormatText.h"
#include "settings/JobSettings_Class.h"
#include "settings/RootSettings.h"
#include "settings/VelmoraSettings_Class.h"

namespace ZDX_Code {
namespace {
using ZDX_Tokens::Kind;
using ZDX_Tokens::Token;

// Names are gathered in index order, so position n - 1 belongs to number n in a token:
// names.fields[2] is what "<<F3>>" is shown as.
ZDX_Tokens::Names namesOf(const ZDX_FieldSource& zdx)
{
    ZDX_Tokens::Names names;
    for (int32_t i = 0; i < zdx.FieldCount(); ++i)
        names.fields << zdx.FieldName(i);
    for (int32_t i = 0; i < zdx.GroupCount(); ++i)
        names.groups << zdx.GroupName(i);
    return names;
}

// The values of one ReplaceSystemVariables call; the digest is read at its first use.
class SystemValues
{
public:
    // The root settings pointer is fetched once here and may be null, so the user, computer and
    // job branches test it before use.
    SystemValues(const QDateTime& dateTime, const QString& importFileName, int32_t pageCount,
                 const QString& md5File, int32_t pageNumber, const QString& importPath)
        : m_dateTime(dateTime), m_importFileName(importFileName), m_pageCount(pageCount), m_md5File(md5File),
          m_pageNumber(pageNumber), m_importPath(importPath), m_root(SettingsIfLoaded())
    {
    }

    // Expand calls this after knows() has said yes, and by then token.format has had its own
    // tokens filled in.
    std::optional<QString> operator()(const Token& token)
    {
        switch (token.kind()) {
        case Kind::System:
            return system(token.number);
        case Kind::DateFormat:
        case Kind::TimeFormat:
            return FormatText::formatDate(m_dateTime, token.format);
        case Kind::Job:
            if (JobSettings_Class* job = m_root ? m_root->CurrentJob() : nullptr) return job->name();
            return std::nullopt;
        case Kind::Md5:
            if (m_md5File.isEmpty()) return std::nullopt;
            // The optional records that the digest was asked for, not that it has text: an empty
            // result is kept too, so three "<<MD5>>" tokens in one text cause one call.
            if (!m_md5) m_md5 = Crypt_Code::GetFileMD5String(m_md5File);
            return m_md5;
        case Kind::PageNumber:
            if (m_pageNumber < 0) return std::nullopt;
            return QString::number(m_pageNumber);
        case Kind::PageNumberFormat:
            if (m_pageNumber < 0) return std::nullopt;
            return FormatText::formatNumber(m_pageNumber, token.format);
        default:
            return std::nullopt;
        }
    }

    // Yes means that a value may exist; "<<JOB>>" is known here and still gets none without a
    // current job. Expand works out a format's tokens only after a yes, so with page number -1 a
    // "<<PAGENBR,fmt>>" is turned down before its format is touched. A new kind needs a case here
    // as well as in operator(), or its value is never asked for.
    [[nodiscard]] bool knows(const Token& token) const
    {
        switch (token.kind()) {
        case Kind::System:
            return token.number != 1;
        case Kind::DateFormat:
        case Kind::TimeFormat:
        case Kind::Job:
        case Kind::Md5:
            return true;
        case Kind::PageNumber:
        case Kind::PageNumberFormat:
            return m_pageNumber >= 0;
        default:
            return false;
        }
    }

private:
    std::optional<QString> system(int32_t k) const
    {
        switch (k) {
        case 2:
            if (m_root) return m_root->Username();
            break;
        case 3:
            return m_dateTime.toString(QStringLiteral("yyyyMMdd"));
        case 4:
            return m_dateTime.toString(QStringLiteral("HHmmss"));
        case 5:
            if (m_pageCount >= 0) return QString::number(m_pageCount);
            break;
        case 6:
            if (!m_importFileName.isEmpty()) return m_importFileName;
            break;
        case 7:
            if (!m_importPath.isEmpty()) return m_importPath;
            break;
        case 8:
            if (m_root) return m_root->ComputerName();
            break;
        default:
            break; // 1, the output file name, is the index-record writer's
        }
        return std::nullopt;
    }

    QDateTime m_dateTime;
    QString m_importFileName;
    int32_t m_pageCount;
    QString m_md5File;
    int32_t m_pageNumber;
    QString m_importPath;
    VelmoraSettings_Class* m_root;
    std::optional<QString> m_md5;
};
} // namespace

QString ReplaceSystemVariables(const QString& text, const QDateTime& dateTime, const QString& importFileName,
                               int32_t pageCount, const QString& md5File, int32_t pageNumber,
                               const QString& importPath)
{
    SystemValues values(dateTime, importFileName, pageCount, md5File, pageNumber, importPath);
    // Both callbacks refer to the same local object, which lets the digest survive from one token
    // to the next; Expand has finished with them when it returns.
    return ZDX_Tokens::Expand(
        text, [&](const Token& token) { return values.knows(token); },
        [&](const Token& token) { return values(token); });
}

std::optional<QString> FieldTokenValue(const ZDX_FieldSource& zdx, const Token& token)
{
    // Tokens made by the reader have a number of at least 1, so the index is not negative and only
    // the upper end is checked below.
    const int32_t index = token.number - 1;
    switch (token.kind()) {
    case Kind::Field:
        if (index < zdx.FieldCount()) return zdx.FieldValue(index);
        break;
    case Kind::Group:
        if (index < zdx.GroupCount()) return zdx.GroupMemberOutputValues(index);
        break;
    case Kind::GroupHits:
        if (index < zdx.GroupCount()) return zdx.GroupMemberHitValues(index);
        break;
    default:
        break;
    }
    return std::nullopt;
}

QString ReplaceFieldVariables(const ZDX_FieldSource& zdx, const QString& text)
{
    const auto value = [&](const Token& token) { return FieldTokenValue(zdx, token); };
    // Known here means that a value was found, so a token that gets filled asks the field source
    // twice, once for the test and once for the value.
    return ZDX_Tokens::Expand(
        text, [&](const Token& token) { return value(token).has_value(); }, value);
}

QString EncodeCustomFormat(const ZDX_FieldSource& zdx, const QString& displayText)
{
    return ZDX_Tokens::ToStoredForm(displayText, namesOf(zdx));
}

QString DecodeCustomFormat(const ZDX_FieldSource& zdx, const QString& tokenText)
{
    return ZDX_Tokens::ToDisplayForm(tokenText, namesOf(zdx));
}

} // namespace ZDX_Code
