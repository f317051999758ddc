/*
 * Scrambles a text into a sum and one hexadecimal pair per character, and reads it back. "AB" has
 * the codes 65 and 66: their sum 131 is 83 in hexadecimal, and the pairs are 66 and 68, that is 42
 * and 44, giving "83-4244". Reading takes the positions off again and accepts the text only if the
 * sum agrees. ScramblerCanHold does the same arithmetic beforehand and refuses what would not come
 * back.
 */
#include "foundation/Scrambler.h"

#include "foundation/AppError.h"
#include "foundation/Debug_Code.h"
#include "platform/text/TextCodec.h"

namespace {
const QString kScramblerModule = QStringLiteral("Scrambler");

// Blanks only: the scrambled text may come with blanks around it (they are never part
// of it; blanks of the password itself are scrambled like any character).
QString trimBlanks(const QString& s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && s[b] == u' ')
        ++b;
    while (e > b && s[e - 1] == u' ')
        --e;
    return s.mid(b, e - b);
}

// The code of a character in the Windows code page; characters it lacks count as "?".
int codeOf(QChar c)
{
    const int code = TextCodec::windows1252Byte(c);
    return code < 0 ? '?' : code;
}

[[nodiscard]] bool readHex(QStringView text, qint64* value)
{
    // Fifteen hexadecimal digits are 60 bits, so the value cannot overflow. Signs are turned down
    // below because toLongLong accepts them.
    if (text.isEmpty() || text.size() > 15) return false;
    bool ok = false;
    *value = text.toLongLong(&ok, 16);
    return ok && !text.startsWith(u'-') && !text.startsWith(u'+');
}
} // namespace

QString EncryptString(const QString& text)
{
    // Leading and trailing blanks belong to the password and are kept.
    qint64 sum = 0;
    QString pairs;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int c = codeOf(text[i]);
        sum += c;
        // The mask keeps the pair at two digits. Code 255 in first place gives 256 and is written
        // as 00, which reads back as -1, so the sum no longer agrees.
        pairs += QStringLiteral("%1").arg((c + i + 1) & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
    }
    // An empty text ends here, and so does one made only of characters with code 0.
    if (sum <= 0) return QString();
    return QString::number(sum, 16).toUpper() + u'-' + pairs;
}

QString DecryptString(const QString& scrambled)
{
    const QString t = trimBlanks(scrambled);
    const qsizetype dash = t.indexOf(u'-');
    if (dash < 0) return QString();
    const QStringView sumPart = QStringView(t).left(dash);
    const QStringView pairPart = QStringView(t).mid(dash + 1);
    if (pairPart.isEmpty() || pairPart.size() % 2 != 0) return QString();

    QString plain;
    qint64 sum = 0;
    for (qsizetype k = 0; k * 2 < pairPart.size(); ++k) {
        qint64 pair = 0;
        if (!readHex(pairPart.mid(k * 2, 2), &pair)) {
            // Never log the text itself: it is a password.
            Err::setCurrent(ErrorInfo{Err::TypeMismatch, kScramblerModule, QStringLiteral("Type mismatch")});
            Debug_Code::LogError(kScramblerModule, QStringLiteral("DecryptString"));
            continue;
        }
        const qint64 code = pair - k - 1;
        sum += code;
        if (code < 0 || code > 255) {
            Err::setCurrent(ErrorInfo{Err::InvalidProcedureCall, kScramblerModule,
                                      QStringLiteral("Invalid procedure call or argument")});
            Debug_Code::LogError(kScramblerModule, QStringLiteral("DecryptString"));
            continue;
        }
        plain += TextCodec::windows1252Char(static_cast<unsigned char>(code));
    }
    qint64 expected = 0;
    if (!readHex(sumPart, &expected) || expected != sum) return QString();
    return plain;
}

bool ScramblerCanHold(const QString& text, QString* why)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int code = TextCodec::windows1252Byte(text[i]);
        // Stricter than codeOf, which would put "?" in its place: the sum would still agree, and a
        // different password would come back.
        if (code < 0) {
            if (why)
                *why =
                    QStringLiteral("The password cannot be stored: character %1 is not one the settings file "
                                   "can hold. Use letters, digits and common punctuation.")
                        .arg(i + 1);
            return false;
        }
        // At index 200 the largest code that fits is 54, since 54 + 200 + 1 = 255.
        if (code + i + 1 >= 256) {
            if (why)
                *why = QStringLiteral("The password cannot be stored: character %1 is too far along for its "
                                      "character code. Use a shorter password or plainer characters.")
                           .arg(i + 1);
            return false;
        }
    }
    return true;
}
