/*
 * Lets the user pick two numbers, each held by a PageUpDown that clamps it and mirrored in a text
 * box. Values flow both ways: a change in an up-down rewrites its box and pushes the other up-down
 * where the mode demands it, while typed text is only checked as it changes and reaches the
 * up-down on focus loss or OK. The up-downs are therefore the one source for the status line and
 * for the answers the caller reads. SetupForm has to run before the window is shown, because it
 * sets the mode, the limits and the starting values.
 */
#include "forms/SelectPages_Form.h"

#include "forms/DialogButtons.h"
#include "forms/FormControls_Code.h"
#include "forms/Form_Code_KeyFilters.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// The constructor restores the position under this key and done() saves it under the same one, so
// both must keep using it.
const QString kSelectPagesPositionKey = QStringLiteral("SelectPages_Form");
// Upper limit of LastPage_UpDown in Insert mode, where it holds a number of pages instead of a
// page number and so is not bound by the document's page count.
constexpr int32_t kMaxInsertCount = 999;

void setTextColour(QLineEdit* box, bool valid)
{
    box->setStyleSheet(valid ? QStringLiteral("color: black;") : QStringLiteral("color: red;"));
}
} // namespace

PageUpDown::PageUpDown(QWidget* parent) : QWidget(parent)
{
    Up_Button = new QToolButton(this);
    Up_Button->setObjectName(QStringLiteral("Up_Button"));
    Up_Button->setArrowType(Qt::UpArrow);
    // Holding the arrow down repeats clicked, so each step passes through setValue and emits its
    // own Change.
    Up_Button->setAutoRepeat(true);
    Down_Button = new QToolButton(this);
    Down_Button->setObjectName(QStringLiteral("Down_Button"));
    Down_Button->setArrowType(Qt::DownArrow);
    Down_Button->setAutoRepeat(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Up_Button);
    layout->addWidget(Down_Button);
    connect(Up_Button, &QToolButton::clicked, this, [this] {
        // Testing the limit before adding keeps the sum from overflowing, even with the largest
        // int32_t as maximum.
        if (m_value < m_max) setValue(m_value + 1);
    });
    connect(Down_Button, &QToolButton::clicked, this, [this] {
        if (m_value > m_min) setValue(m_value - 1);
    });
}

void PageUpDown::setRange(int32_t minimum, int32_t maximum)
{
    // A maximum below the minimum is raised to it, because std::clamp in setValue requires min <=
    // max: a range of 1 to 0 becomes 1 to 1. The current value is then set again so that it falls
    // inside the new limits; Change is emitted only if that moves it.
    m_min = minimum;
    m_max = std::max(minimum, maximum);
    setValue(m_value);
}

void PageUpDown::setValue(int32_t value)
{
    const int32_t clamped = std::clamp(value, m_min, m_max);
    // Returning on an unchanged value is what ends the mutual updates of the two up-downs in
    // SelectPages_Form: each handler may set the other control, and the chain stops as soon as a
    // value stays the same.
    if (clamped == m_value) return;
    m_value = clamped;
    Q_EMIT Change();
}

SelectPages_Form::SelectPages_Form(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SelectPages_Form"));
    setWindowTitle(QStringLiteral("Select Pages"));

    Select_Frame = new QGroupBox(this);
    Select_Frame->setObjectName(QStringLiteral("Select_Frame"));
    FirstPage_Label = new QLabel(Select_Frame);
    FirstPage_Label->setObjectName(QStringLiteral("FirstPage_Label"));
    LastPage_Label = new QLabel(Select_Frame);
    LastPage_Label->setObjectName(QStringLiteral("LastPage_Label"));
    FirstPage_TextBox = new QLineEdit(Select_Frame);
    FirstPage_TextBox->setObjectName(QStringLiteral("FirstPage_TextBox"));
    LastPage_TextBox = new QLineEdit(Select_Frame);
    LastPage_TextBox->setObjectName(QStringLiteral("LastPage_TextBox"));
    FirstPage_UpDown = new PageUpDown(Select_Frame);
    FirstPage_UpDown->setObjectName(QStringLiteral("FirstPage_UpDown"));
    LastPage_UpDown = new PageUpDown(Select_Frame);
    LastPage_UpDown->setObjectName(QStringLiteral("LastPage_UpDown"));
    Status_Label = new QLabel(Select_Frame);
    Status_Label->setObjectName(QStringLiteral("Status_Label"));
    FirstPage_Label->setBuddy(FirstPage_TextBox);
    LastPage_Label->setBuddy(LastPage_TextBox);

    auto* grid = new QGridLayout(Select_Frame);
    grid->addWidget(FirstPage_Label, 0, 0);
    grid->addWidget(FirstPage_TextBox, 0, 1);
    grid->addWidget(FirstPage_UpDown, 0, 2);
    grid->addWidget(LastPage_Label, 1, 0);
    grid->addWidget(LastPage_TextBox, 1, 1);
    grid->addWidget(LastPage_UpDown, 1, 2);
    grid->addWidget(Status_Label, 2, 0, 1, 3);

    const DialogButtons dialogButtons = MakeDialogButtons(this);
    OK_Button = dialogButtons.accept;
    Cancel_Button = dialogButtons.cancel;
    QHBoxLayout* buttons = dialogButtons.row;
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Select_Frame);
    layout->addLayout(buttons);

    // Each box shows its up-down's value.
    connect(FirstPage_UpDown, &PageUpDown::Change, this, [this] { FirstPage_UpDown_Change(); });
    connect(LastPage_UpDown, &PageUpDown::Change, this, [this] { LastPage_UpDown_Change(); });
    // textChanged also fires for setText, not just for typing, so a valid number written by the
    // code turns the box black again and enables OK.
    connect(FirstPage_TextBox, &QLineEdit::textChanged, this,
            [this] { TextBox_Change(FirstPage_TextBox, FirstPage_UpDown); });
    connect(LastPage_TextBox, &QLineEdit::textChanged, this,
            [this] { TextBox_Change(LastPage_TextBox, LastPage_UpDown); });
    connect(OK_Button, &QPushButton::clicked, this, [this] { OK_Button_Click(); });
    connect(Cancel_Button, &QPushButton::clicked, this, [this] { Cancel_Button_Click(); });
    // The boxes' focus loss and key presses arrive in eventFilter before the boxes handle them,
    // which lets it commit a number or swallow a key.
    FirstPage_TextBox->installEventFilter(this);
    LastPage_TextBox->installEventFilter(this);

    FormControls_Code::PositionFormFromSettings(*this, kSelectPagesPositionKey, false);
}

SelectPages_Form::~SelectPages_Form() = default;

QString SelectPages_Form::StatusText(Mode mode, int32_t first, int32_t last)
{
    // Both ends count: pages 3 to 5 give 5 - 3 + 1 = 3 pages, and 4 to 4 gives "1 page".
    return QString::number(last - first + 1) +
           (first == last ? QStringLiteral(" page") : QStringLiteral(" pages")) +
           QStringLiteral(" will be ") +
           (mode == Mode::Delete ? QStringLiteral("deleted.") : QStringLiteral("replaced."));
}

void SelectPages_Form::SetupForm(const QString& selectType, int32_t firstPage, int32_t lastPage,
                                 int32_t pageCount, bool singlePageOnly)
{
    // The mode and this flag must be set before the up-downs are touched below, because their
    // Change handlers read both.
    m_singlePageOnly = singlePageOnly;
    setWindowTitle(selectType);
    const QString type = selectType.toUpper();
    if (type == QLatin1String("INSERT")) {
        m_mode = Mode::Insert;
        Select_Frame->setTitle(QStringLiteral("Select Insert details"));
    } else if (type == QLatin1String("REPLACE")) {
        m_mode = Mode::Replace;
        Select_Frame->setTitle(QStringLiteral("Select pages to Replace"));
    } else {
        // Any selectType other than Insert or Replace ends up here, so an unknown word means
        // Delete.
        m_mode = Mode::Delete;
        Select_Frame->setTitle(QStringLiteral("Select pages to Delete"));
    }
    const bool lastShown = m_mode == Mode::Delete || (m_mode == Mode::Replace && !singlePageOnly);
    for (QWidget* w :
         std::initializer_list<QWidget*>{LastPage_Label, LastPage_TextBox, LastPage_UpDown, Status_Label})
        w->setVisible(lastShown);
    // Escape or closing the window rejects the dialog without passing through Cancel_Button_Click,
    // so the answer has to be "cancelled" from the start; a window prepared again after OK would
    // otherwise still report acceptance.
    m_userCancelled = true;
    const bool insert = m_mode == Mode::Insert;
    FirstPage_Label->setText(insert ? QStringLiteral("Insert before page:") : QStringLiteral("First page:"));
    LastPage_Label->setText(insert ? QStringLiteral("Pages to insert:") : QStringLiteral("Last page:"));

    // Limits come before values: a new up-down spans 1 to 1, so setting page 5 first would clamp
    // it to 1.
    FirstPage_UpDown->setRange(1, pageCount);
    LastPage_UpDown->setRange(1, insert ? kMaxInsertCount : pageCount);
    // The first page goes before the last because its handler can drag the last one along. For
    // Delete with pages 5 to 7 of 10 on a new form, setting 5 lifts the last page from 1 to 5, and
    // the next line then moves it to 7.
    FirstPage_UpDown->setValue(firstPage);
    LastPage_UpDown->setValue(lastPage);
    // The boxes show the values also when neither value changed.
    FirstPage_TextBox->setText(QString::number(FirstPage_UpDown->Value()));
    LastPage_TextBox->setText(QString::number(LastPage_UpDown->Value()));
    showStatus();
}

int32_t SelectPages_Form::FirstPageSelected() const
{
    return FirstPage_UpDown->Value();
}

int32_t SelectPages_Form::LastPageSelected() const
{
    return LastPage_UpDown->Value();
}

// Keeps the range in order by moving the last page up: with 3 to 5, stepping the first page to 6
// also sets the last page to 6. With m_singlePageOnly the last page follows in both directions.
// Otherwise Insert is exempt, since a position and a page count have no order between them.
void SelectPages_Form::FirstPage_UpDown_Change()
{
    FirstPage_TextBox->setText(QString::number(FirstPage_UpDown->Value()));
    if (m_singlePageOnly || (m_mode != Mode::Insert && LastPage_UpDown->Value() < FirstPage_UpDown->Value()))
        LastPage_UpDown->setValue(FirstPage_UpDown->Value());
    showStatus();
}

// The mirror case: lowering the last page below the first pulls the first down with it, so 4 to 6
// becomes 2 to 2 when the last page is set to 2. The nested Change finds the two equal and goes no
// further.
void SelectPages_Form::LastPage_UpDown_Change()
{
    LastPage_TextBox->setText(QString::number(LastPage_UpDown->Value()));
    if (m_mode != Mode::Insert && LastPage_UpDown->Value() < FirstPage_UpDown->Value())
        FirstPage_UpDown->setValue(LastPage_UpDown->Value());
    showStatus();
}

void SelectPages_Form::showStatus()
{
    Status_Label->setText(StatusText(m_mode, FirstPage_UpDown->Value(), LastPage_UpDown->Value()));
}

bool SelectPages_Form::textIsValid(const QLineEdit* box, const PageUpDown* upDown) const
{
    bool ok = false;
    // Parsing into 64 bits lets a number such as 3000000000 be read and then rejected by the
    // limits. Empty or non-numeric text clears ok and is invalid as well.
    const qlonglong value = box->text().toLongLong(&ok);
    return ok && value >= upDown->Min() && value <= upDown->Max();
}

void SelectPages_Form::TextBox_Change(QLineEdit* box, PageUpDown* upDown)
{
    const bool valid = textIsValid(box, upDown);
    setTextColour(box, valid);
    OK_Button->setEnabled(valid);
}

void SelectPages_Form::TextBox_LostFocus(QLineEdit* box, PageUpDown* upDown, PageUpDown* other)
{
    // toInt cannot overflow here, because textIsValid has already held the number to int32_t
    // limits. Example for the fallback: with limits 1 to 10 and the last page at 7, typing 25 as
    // the first page makes it 7.
    const int32_t value = textIsValid(box, upDown) ? box->text().toInt() : other->Value();
    upDown->setValue(value);
    // An unchanged value still puts its number back into the box.
    box->setText(QString::number(upDown->Value()));
}

bool SelectPages_Form::eventFilter(QObject* watched, QEvent* event)
{
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (box && (box == FirstPage_TextBox || box == LastPage_TextBox)) {
        const bool first = box == FirstPage_TextBox;
        // The event is not consumed: it goes on to the base class below, so the box still does its
        // own focus handling.
        if (event->type() == QEvent::FocusOut) {
            TextBox_LostFocus(box, first ? FirstPage_UpDown : LastPage_UpDown,
                              first ? LastPage_UpDown : FirstPage_UpDown);
        } else if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            const QString text = key->text();
            // Keys that type nothing move the caret; Enter and Escape belong to the buttons,
            // Delete edits the text.
            if (text.isEmpty()) return false;
            const int32_t code = text.at(0).unicode();
            if (code == '\r' || code == 27 || code == 127) return false;
            // A filter result of 0 means the character is refused; returning true then stops the
            // event before the box sees it.
            return Form_Code::FilterKeyDigits(code, true) == 0;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void SelectPages_Form::OK_Button_Click()
{
    // A number typed into a box counts as it would once the box lost the focus.
    for (QLineEdit* box : {FirstPage_TextBox, LastPage_TextBox}) {
        const bool first = box == FirstPage_TextBox;
        TextBox_LostFocus(box, first ? FirstPage_UpDown : LastPage_UpDown,
                          first ? LastPage_UpDown : FirstPage_UpDown);
    }
    // Set after both boxes are committed and before accept(), so a caller that sees acceptance
    // reads the final numbers.
    m_userCancelled = false;
    accept();
}

void SelectPages_Form::Cancel_Button_Click()
{
    m_userCancelled = true;
    reject();
}

// accept() and reject() both end here, so one place saves the position for OK, Cancel, Escape and
// closing, while the window is still on screen.
void SelectPages_Form::done(int result)
{
    FormControls_Code::SaveFormPosition(*this, kSelectPagesPositionKey);
    QDialog::done(result);
}
