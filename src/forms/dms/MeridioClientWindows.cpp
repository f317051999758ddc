/*
 * Supplies the Meridio module with Qt dialogs for choosing a category or container and for ticking
 * keywords. InstallMeridioClientWindows registers one object, and the module calls it when it
 * needs a choice. Each call builds its dialog over the active window, runs it through ShowModal
 * and turns the outcome into list indexes, so callers must map those back to their own lists.
 * Cancelling gives -1 for the single choice and false for the keywords.
 */
#include "forms/dms/MeridioClientWindows.h"

#include "forms/dms/TrimClientWindows.h"
#include "foundation/MsgBox.h"
#include "foundation/AppError.h"
#include "foundation/Trap.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

// Rows are added in the order of keywords, which is what lets ticked() answer with indexes into
// that list. preselected is matched by id, not by index: with ids 40, 41, 42 and preselected {41},
// row 1 starts ticked and ticked() gives {1}.
MeridioKeywordPicker_Dialog::MeridioKeywordPicker_Dialog(const QList<Meridio::ListItem>& keywords,
                                                         const QList<int32_t>& preselected, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("MeridioKeywordPicker_Dialog"));
    setWindowTitle(QStringLiteral("Meridio Keywords"));
    auto* layout = new QVBoxLayout(this);
    lstKeywords = new QListWidget(this);
    lstKeywords->setObjectName(QStringLiteral("lstKeywords"));
    for (const Meridio::ListItem& keyword : keywords) {
        auto* item = new QListWidgetItem(keyword.name, lstKeywords);
        item->setData(Qt::UserRole, keyword.id);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(preselected.contains(keyword.id) ? Qt::Checked : Qt::Unchecked);
    }
    layout->addWidget(lstKeywords);
    auto* buttons = new QDialogButtonBox(this);
    OK_Button = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    OK_Button->setObjectName(QStringLiteral("OK_Button"));
    Cancel_Button = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    Cancel_Button->setObjectName(QStringLiteral("Cancel_Button"));
    connect(OK_Button, &QPushButton::clicked, this, &QDialog::accept);
    connect(Cancel_Button, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(buttons);
}

// The match is exact, letter case included. If two keywords share a name, only the first is
// changed.
bool MeridioKeywordPicker_Dialog::tick(const QString& name, bool ticked)
{
    for (int i = 0; i < lstKeywords->count(); ++i)
        if (lstKeywords->item(i)->text() == name) {
            lstKeywords->item(i)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
            return true;
        }
    return false;
}

// Gives row numbers, not the ids kept under Qt::UserRole.
QList<int32_t> MeridioKeywordPicker_Dialog::ticked() const
{
    QList<int32_t> indexes;
    for (int i = 0; i < lstKeywords->count(); ++i)
        if (lstKeywords->item(i)->checkState() == Qt::Checked) indexes.append(i);
    return indexes;
}

namespace {

class MeridioClientWindows final : public Meridio::ClientWindows
{
public:
    int32_t ChooseOne(bool isContainer, const QList<Meridio::ListItem>& items, int32_t currentId,
                      Meridio::WindowPosition& position) override
    {
        QList<QStringList> rows;
        // selectRow looks a row up by its text, so the current id is first turned into its name;
        // it stays empty when no item has that id.
        QString current;
        for (const Meridio::ListItem& item : items) {
            rows.append({item.name, QString::number(item.id)});
            if (item.id == currentId) current = item.name;
        }
        TrimPickOne_Dialog dialog(isContainer ? QStringLiteral("Meridio Record Containers")
                                              : QStringLiteral("Meridio Categories"),
                                  {QStringLiteral("Name"), QStringLiteral("ID")}, rows, QApplication::activeWindow());
        // A place is used only if it has a size and does not start at a negative coordinate. Left
        // 10 with right 10, for instance, is ignored and the dialog takes its default place.
        if (position.left >= 0 && position.top >= 0 && position.right > position.left &&
            position.bottom > position.top)
            dialog.setGeometry(position.left, position.top, position.right - position.left,
                               position.bottom - position.top);
        if (!current.isEmpty())
            DropResult(dialog.selectRow(current), "a current value not listed leaves no row chosen");
        // The place is handed back after a cancel too. Right and bottom are left plus width and
        // top plus height, because QRect::right() is one less: left 100 and width 300 give 400
        // here but 399 there, and the window would shrink by a pixel each time it was reopened.
        const bool accepted = ShowModal(dialog) == QDialog::Accepted;
        const QRect placed = dialog.geometry();
        position = {placed.left(), placed.top(), placed.left() + placed.width(), placed.top() + placed.height()};
        return accepted ? dialog.chosenIndex() : -1;
    }

    [[nodiscard]] bool PickKeywords(const QList<Meridio::ListItem>& keywords,
                                    const QList<int32_t>& preselected, QList<int32_t>* picked) override
    {
        MeridioKeywordPicker_Dialog dialog(keywords, preselected, QApplication::activeWindow());
        // On cancel *picked keeps whatever the caller had in it.
        if (ShowModal(dialog) != QDialog::Accepted) return false;
        *picked = dialog.ticked();
        return true;
    }
};

} // namespace

void InstallMeridioClientWindows()
{
    // Static, so the address given to the module stays valid after this function returns.
    static MeridioClientWindows windows;
    Meridio::SetClientWindows(&windows);
}
