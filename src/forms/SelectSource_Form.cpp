/*
 * Asks the operator for one entry of a list of scanner names and answers with its index. Install
 * hands TwainControl a function that builds a new form for each request, runs ShowDialog and lets
 * the form go. The list's current row is the only state: it enables the OK button and becomes the
 * result.
 */
#include "forms/SelectSource_Form.h"

#include "forms/DialogButtons.h"
#include "forms/FormControls_Code.h"
#include "foundation/MsgBox.h"
#include "platform/scan/TwainControl.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kSelectSourcePositionKey = QStringLiteral("SelectSource_Form");
}

void SelectSource_Form::Install()
{
    TwainControl::setDefaultSourceChooser([](const QStringList& sources, int current) {
        // The form lives for one request; its destructor stores the window position, so the next
        // request opens with what this one saved.
        SelectSource_Form form;
        return form.ShowDialog(sources, current);
    });
}

SelectSource_Form::SelectSource_Form(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SelectSource_Form"));
    setWindowTitle(QStringLiteral("Select Source - Velmora"));

    auto* label = new QLabel(QStringLiteral("Sources:"), this);
    Sources_List = new QListWidget(this);
    Sources_List->setObjectName(QStringLiteral("Sources_List"));
    Sources_List->setSelectionMode(QAbstractItemView::SingleSelection);
    label->setBuddy(Sources_List);

    const DialogButtons dialogButtons =
        MakeDialogButtons(this, QStringLiteral("&Select"), QStringLiteral("OK_Button"));
    OK_Button = dialogButtons.accept;
    Cancel_Button = dialogButtons.cancel;
    QHBoxLayout* buttons = dialogButtons.row;
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(Sources_List);
    layout->addLayout(buttons);

    connect(OK_Button, &QPushButton::clicked, this, &QDialog::accept);
    connect(Cancel_Button, &QPushButton::clicked, this, &QDialog::reject);
    // The press that begins a double click has already made the item current, so accepting at once
    // returns that row.
    connect(Sources_List, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    connect(Sources_List, &QListWidget::currentRowChanged, this,
            [this](int row) { OK_Button->setEnabled(row >= 0); });

    resize(320, 260);
    FormControls_Code::PositionFormFromSettings(*this, kSelectSourcePositionKey, true);
}

SelectSource_Form::~SelectSource_Form()
{
    FormControls_Code::SaveFormPosition(*this, kSelectSourcePositionKey);
}

int SelectSource_Form::ShowDialog(const QStringList& sources, int current)
{
    Sources_List->clear();
    Sources_List->addItems(sources);
    // An index outside the list selects nothing instead of the first entry; with three sources, 3
    // and -1 both give row -1.
    Sources_List->setCurrentRow(current >= 0 && current < sources.size() ? current : -1);
    // Needed besides the signal: when the row is already -1 after clear(), setting -1 changes
    // nothing, currentRowChanged stays silent and the button would keep its earlier state.
    OK_Button->setEnabled(Sources_List->currentRow() >= 0);
    if (ShowModal(*this) != QDialog::Accepted) return -1;
    // Items were added in the order of sources and are not sorted, so the row is also the index
    // into the caller's list.
    return Sources_List->currentRow();
}
