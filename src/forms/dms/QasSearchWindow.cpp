/*
 * Lets the operator choose one of the addresses of a QAS search, each folded into one line, and
 * answers its index, or -1 when the choice is cancelled.
 */
#include "forms/dms/QasSearchWindow.h"

#include "forms/dms/TrimClientWindows.h"
#include "foundation/MsgBox.h"
#include "platform/dms/qas/QasLibrary.h"

#include <QApplication>

namespace {
class QasWindow final : public Qas::SearchWindow
{
public:
    int32_t pickAddress(QWidget* owner, const QString& title, const QList<QStringList>& addresses) override
    {
        QList<QStringList> rows;
        for (const QStringList& lines : addresses) rows << QStringList{lines.join(QStringLiteral(", "))};
        TrimPickOne_Dialog dialog(title, {QStringLiteral("Address")}, rows,
                                  owner ? owner : QApplication::activeWindow());
        if (ShowModal(dialog) != QDialog::Accepted) return -1;
        return dialog.chosenIndex();
    }
};
} // namespace

void InstallQasSearchWindow()
{
    // Static, because SetSearchWindow gets only the address and the object must outlive this call.
    static QasWindow window;
    Qas::SetSearchWindow(&window);
}
