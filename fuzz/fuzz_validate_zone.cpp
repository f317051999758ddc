// libFuzzer target for the correction of recognised zone values (ValidateZone): recognised
// text comes from outside pages. Input: the first byte chooses the field's kind and case,
// the second its Format among the designer's and the number masks; then lines of text:
// the value, the validation mask, the characters to remove, the replacement's From and To,
// and the date mask for a date field. The corrected value is checked against the mask, and
// whether the field decides a look-alike is asked at every place of the value read.

#include "recognition/OCR_Code_ValidateZone.h"
#include "settings/ZDX_Field_Class.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) return 0;
    static const char* const formats[] = {"All",          "A-Z",     "A-Z,Punc", "A-Z,0-9",
                                          "A-Z,0-9,Punc", "999",     "999.99",   "999.9999",
                                          "99:99",        "9P9P9P9", ""};
    const QList<QByteArray> lines =
        QByteArray(reinterpret_cast<const char*>(data + 2), static_cast<qsizetype>(size - 2)).split('\n');
    auto line = [&](int i) { return QString::fromUtf8(lines.value(i)); };
    ZDX_Field_Class field;
    const int kind = data[0] % 3;
    field.setIsNumeric(kind == 1);
    field.setIsDate(kind == 2);
    field.setIndexCase((data[0] / 3) % 6);
    field.setMaxLength((data[0] / 18) * 4);
    field.setFillZeros(data[1] % 12);
    const int choice = data[1] % 18;
    const int formatCount = static_cast<int>(std::size(formats));
    if (kind == 2)
        field.setFormat(line(5).isEmpty() ? QStringLiteral("dd/mm/yyyy") : line(5));
    else if (choice < formatCount)
        field.setFormat(QString::fromLatin1(formats[choice]));
    else
        field.setFormat(OCR_Code::GetNumberFormatMasks().value(choice - formatCount));
    field.setInputValidationMask(line(1));
    field.setInputCharactersToRemove(line(2));
    field.setReplaceInputStringFrom(line(3));
    field.setReplaceInputStringTo(line(4));
    const QString value = OCR_Code::ValidateZone(field, line(0));
    // The panel's checks of what the rules made of it, at every place of the value read.
    (void)OCR_Code::FitsValidationMask(field, value);
    for (qsizetype at = -1; at <= line(0).size(); ++at)
        (void)OCR_Code::FieldDecidesLookAlike(field, line(0), at);
    return 0;
}
