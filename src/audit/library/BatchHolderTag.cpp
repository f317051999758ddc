#include "audit/library/BatchHolderTag.h"

#include "audit/library/DocsGlobals.h"
#include "foundation/Network_Code.h"
#include "platform/system/SystemInfo.h"

#include <QRegularExpression>

namespace BatchHolderTag {
namespace {
// "#<process id>.<start>" at the end of a tag.
const QRegularExpression& copyPart()
{
    static const QRegularExpression re(QStringLiteral("#([0-9]+)\\.([0-9]+)$"));
    return re;
}

QString computerHere()
{
    QString name = Docs().Workstation.trimmed();
    if (name.isEmpty()) name = Network_Code::GetThisComputerName().trimmed();
    return name.isEmpty() ? QStringLiteral("unknown") : name;
}

QString copyHere()
{
    const qint64 pid = SystemInfo::processId();
    QString start = SystemInfo::processStartMark(pid);
    if (start.isEmpty()) start = QStringLiteral("0");
    return QStringLiteral("#%1.%2").arg(pid).arg(start);
}
} // namespace

QString FitComputer(const QString& computer)
{
    return computer.left(kComputerSize);
}

QString Make(const QString& computer, const QString& copyMark)
{
    const QString tag = FitComputer(computer) + copyMark;
    // Only a mark longer than the longest a copy here can have is cut into the computer's
    // name, so that the tag still fits.
    return tag.size() <= kColumnSize ? tag : computer.left(kColumnSize - copyMark.size()) + copyMark;
}

QString ThisComputer()
{
    return FitComputer(computerHere());
}

QString Here()
{
    return Make(computerHere(), copyHere());
}

QString FitNotice()
{
    const QString computer = computerHere();
    if (computer.size() <= kComputerSize) return QString();
    return QStringLiteral("This workstation's name \"%1\" is longer than the library's batch locks can hold "
                          "(%2 characters beside the program's own mark): its batch locks name it \"%3\".")
        .arg(computer)
        .arg(kComputerSize)
        .arg(ThisComputer());
}

QString Computer(const QString& tag)
{
    const QRegularExpressionMatch m = copyPart().match(tag);
    return m.hasMatch() ? tag.left(m.capturedStart()) : tag;
}

bool AtThisComputer(const QString& tag)
{
    // A lock of an older copy may hold more of the name than the locks hold now.
    return !tag.isEmpty() && FitComputer(Computer(tag)) == ThisComputer();
}

bool NamesACopy(const QString& tag)
{
    return copyPart().match(tag).hasMatch();
}

bool LeftAtThisComputer(const QString& tag)
{
    if (!AtThisComputer(tag)) return false;
    const QRegularExpressionMatch m = copyPart().match(tag);
    if (!m.hasMatch()) return true; // the older form: no copy to ask
    const qint64 pid = m.captured(1).toLongLong();
    if (!SystemInfo::processRuns(pid)) return true;
    // The process id may have been given to another process since.
    const QString start = SystemInfo::processStartMark(pid);
    return !start.isEmpty() && start != m.captured(2);
}
} // namespace BatchHolderTag
