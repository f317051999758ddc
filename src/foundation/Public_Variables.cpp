/*
 * Splits one text of masks into a list on the first call; later calls return a reference to that
 * same list, which lasts until the program ends.
 */
#include "foundation/Public_Variables.h"

namespace Public_Variables {

const QStringList& GetDateFormatList()
{
    static const QStringList masks =
        QStringLiteral("DDMMYY|MMDDYY|YYMMDD|YYDDMM|DD-MM-YY|MM-DD-YY|YY-MM-DD|YY-DD-MM|DD/MM/YY|MM/DD/YY|"
                       "YY/MM/DD|YY/DD/MM|DDMMYYYY|MMDDYYYY|YYYYMMDD|YYYYDDMM|DD-MM-YYYY|MM-DD-YYYY|"
                       "YYYY-MM-DD|YYYY-DD-MM|DD/MM/YYYY|MM/DD/YYYY|YYYY/MM/DD|YYYY/DD/MM|DDMMMYY|DDMMMYYYY")
            .split(u'|');
    return masks;
}

} // namespace Public_Variables
