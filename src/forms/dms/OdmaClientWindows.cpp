/*
 * Shows the documents of an ODMA system in a pick-one list and answers the position of the chosen
 * one in the list it was given, or -1 when the operator cancels.
 */
#include "forms/dms/OdmaClientWindows.h"

#include "foundation/MsgBox.h"
#include "forms/dms/TrimClientWindows.h"
#include "platform/dms/odma/Odma.h"

#include <QApplication>

namespace {
class OdmaWindows final : public Odma::ClientWindows
{
public:
    int32_t selectDocument(QWidget* owner, const QString& systemName,
                           const QList<Odma::PickableDocument>& documents) override
    {
        // Rows keep the order of documents, so the chosen row's index is also the index into
        // documents.
        QList<QStringList> rows;
        for (const Odma::PickableDocument& d : documents) rows << QStringList{d.name, d.id};
        TrimPickOne_Dialog dialog(QStringLiteral("Select a document from ") + systemName,
                                  {QStringLiteral("Name"), QStringLiteral("Document ID")}, rows,
                                  owner ? owner : QApplication::activeWindow());
        if (ShowModal(dialog) != QDialog::Accepted) return -1;
        return dialog.chosenIndex();
    }
};
} // namespace

void InstallOdmaClientWindows()
{
    static OdmaWindows windows;
    Odma::SetClientWindows(&windows);
}
