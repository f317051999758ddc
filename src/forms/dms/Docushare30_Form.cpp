/*
 * Builds the profiling window and moves values between its boxes and the current job's settings.
 * ShowForm fills the window through Form_Load, starts Timer1 and runs the window modally until
 * finish records an outcome and closes it; Unload then writes the boxes back to the job. The
 * per-slot widget lists share one index, the slot number, so a slot's label, value, type, length
 * and Boolean options are found by the same number. Whether cmdProfile is enabled doubles as the
 * record of a successful logon: Form_Load sets it and Unload reads it.
 */
#include "forms/dms/Docushare30_Form.h"
#include "forms/dms/Docushare30_Form_Detail.h"

#include "connectors/docushare/Docushare_Code.h"
#include "forms/FormControls_Code.h"
#include "forms/Form_Code_KeyFilters.h"
#include "forms/KeyFilter.h"
#include "foundation/MsgBox.h"
#include "foundation/ScreenPointer.h"
#include "foundation/Trap.h"
#include "foundation/AppError.h"
#include "forms/SettingsControlBinding.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Form_Load restores the position under this key and Unload saves it under the same one; with a
// changed text, positions already stored would no longer be found.
const QString kDocushare30PositionKey = QStringLiteral("Docushare30");

// Twips to pixels at the 96 dots per inch the layout was made for.
int docushare30Pixels(int32_t twips)
{
    // An inch has 1440 twips, and 1440 / 96 = 15. The division drops the remainder: 4210 twips
    // give 280 pixels.
    return twips / 15;
}

// One row of heights in twips. layoutCustomSlots picks the row and converts the frame and window
// heights to pixels only when it applies them.
struct Docushare30SlotLayout
{
    int32_t frameHeight;
    int32_t windowHeight;
    int32_t buttonTop;
};
// By the highest slot that has a name: none, 0, 1, 2.
constexpr Docushare30SlotLayout kDocushare30SlotLayouts[] = {
    {2840, 4210, 2950}, {3340, 4755, 3470}, {3700, 5115, 3830}, {4060, 5415, 4170}};

// The length the type box gives a slot, by type and slot; 0 where the type leaves it.
int32_t docushare30TypeLength(const QString& type, int slot)
{
    if (type == QLatin1String("Date")) return 10;
    if (type == QLatin1String("Email") || type == QLatin1String("URL")) return 80;
    // The slot matters for Float and String only: a Float gets 20 in slots 0 and 1 but 10 in slot
    // 2, a String 50 in slot 0 but 30 in the others.
    if (type == QLatin1String("Float")) return slot == 2 ? 10 : 20;
    if (type == QLatin1String("Integer")) return 10;
    if (type == QLatin1String("String")) return slot == 0 ? 50 : 30;
    // cmbCustomType_Click takes 0 as the sign to stop before it touches the slot, so a type that
    // is to change the slot needs a length other than 0 here.
    return 0;
}

// The key codes the paging keys arrive with.
int docushare30KeyCode(int qtKey)
{
    // The four codes form the range 33 to 36 that MoveViewer tests, with End (35) before Home
    // (36). 0 stands for a key that does not page.
    switch (qtKey) {
    case Qt::Key_PageUp:
        return 33;
    case Qt::Key_PageDown:
        return 34;
    case Qt::Key_End:
        return 35;
    case Qt::Key_Home:
        return 36;
    default:
        return 0;
    }
}

// The owner becomes the Qt parent and deletes the box, so the plain pointers kept in the form need
// no delete. The same holds for the two helpers below.
QLineEdit* docushare30TextBox(QWidget* owner, const QString& name)
{
    auto* box = new QLineEdit(owner);
    box->setObjectName(name);
    return box;
}

QCheckBox* docushare30CheckBox(QWidget* owner, const QString& name, const QString& caption)
{
    auto* box = new QCheckBox(caption, owner);
    box->setObjectName(name);
    return box;
}

QPushButton* docushare30Button(QWidget* owner, const QString& name, const QString& caption)
{
    auto* b = new QPushButton(caption, owner);
    b->setObjectName(name);
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in a text box
    // would then click one of them. Switched off, Enter while typing does not start an upload.
    b->setAutoDefault(false);
    return b;
}

} // namespace

// Creates the widgets once and leaves their values to Form_Load, which runs at each ShowForm. The
// viewer link may be empty; MoveViewer then leaves the paging keys alone.
Docushare30_Form::Docushare30_Form(QWidget* parent, DocuShareViewerLink viewer)
    : QDialog(parent), m_viewer(std::move(viewer))
{
    setObjectName(QStringLiteral("Docushare30_Form"));
    setWindowTitle(QApplication::applicationName() + QStringLiteral(" - Profile Into DocuShare"));

    txtFilePath = docushare30TextBox(this, QStringLiteral("txtFilePath"));
    txtFilePath->setReadOnly(true);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(new QLabel(QStringLiteral("Filename"), this));
    fileRow->addWidget(txtFilePath, 1);

    fraNewRecord = new QGroupBox(QStringLiteral("Profile New Record"), this);
    fraNewRecord->setObjectName(QStringLiteral("fraNewRecord"));
    auto* grid = new QGridLayout(fraNewRecord);
    txtCollection = docushare30TextBox(fraNewRecord, QStringLiteral("txtCollection"));
    CmdBrowseCollection =
        docushare30Button(fraNewRecord, QStringLiteral("CmdBrowseCollection"), QStringLiteral("Browse"));
    chkReuseCollection =
        docushare30CheckBox(fraNewRecord, QStringLiteral("chkReuseCollection"), QStringLiteral("Reuse"));
    grid->addWidget(new QLabel(QStringLiteral("Collection"), fraNewRecord), 0, 0);
    grid->addWidget(txtCollection, 0, 1, 1, 3);
    grid->addWidget(CmdBrowseCollection, 0, 4);
    grid->addWidget(chkReuseCollection, 0, 5);

    // Builds one row of label, text box and Reuse box. The two pointers come in by reference
    // because the row sets the form's own members, and the field text becomes the end of both
    // object names.
    const auto standardRow = [&](int row, const QString& caption, const QString& field, QLineEdit*& box,
                                 QCheckBox*& reuse) {
        box = docushare30TextBox(fraNewRecord, QStringLiteral("txt") + field);
        reuse =
            docushare30CheckBox(fraNewRecord, QStringLiteral("chkReuse") + field, QStringLiteral("Reuse"));
        grid->addWidget(new QLabel(caption, fraNewRecord), row, 0);
        grid->addWidget(box, row, 1, 1, 4);
        grid->addWidget(reuse, row, 5);
        InstallKeyFilter(
            box, [](int32_t key, QLineEdit&) { return Form_Code::FilterKeyNoDoubleQuote(key, true); });
    };
    standardRow(1, QStringLiteral("Title"), QStringLiteral("Title"), txtTitle, chkReuseTitle);
    standardRow(2, QStringLiteral("Summary"), QStringLiteral("Summary"), txtSummary, chkReuseSummary);
    standardRow(3, QStringLiteral("Description"), QStringLiteral("Description"), txtDescription,
                chkReuseDescription);
    standardRow(4, QStringLiteral("Keywords"), QStringLiteral("Keywords"), txtKeywords, chkReuseKeywords);
    standardRow(5, QStringLiteral("Author"), QStringLiteral("Author"), txtAuthor, chkReuseAuthor);

    for (int i = 0; i < kSlots; ++i) {
        const QString n = QString::number(i);
        auto* label = new QLabel(fraNewRecord);
        label->setObjectName(QStringLiteral("lblCustomName_") + n);
        auto* value = new QComboBox(fraNewRecord);
        value->setObjectName(QStringLiteral("cmbCustomValue_") + n);
        value->setEditable(true);
        // Without NoInsert, Enter would add the typed text to the list. The number of entries has
        // to stay that of the job's choices, since fillCustomSlot decides by it whether the
        // drop-down is shown.
        value->setInsertPolicy(QComboBox::NoInsert);
        InstallKeyFilter(value->lineEdit(), [](int32_t key, QLineEdit&) {
            // The semicolon separates the choices in the job's defaults, where fillCustomSlot
            // splits them, so it is answered here with a beep and 0 in place of the key.
            if (key == ';') {
                QApplication::beep();
                return 0;
            }
            return Form_Code::FilterKeyNoDoubleQuote(key, true);
        });
        auto* reuse = docushare30CheckBox(fraNewRecord, QStringLiteral("chkReUseCustomField_") + n,
                                          QStringLiteral("Reuse"));
        auto* type = new QComboBox(fraNewRecord);
        type->setObjectName(QStringLiteral("cmbCustomType_") + n);
        type->addItems(Docushare_Code::GetDocuShareFieldTypes());
        auto* length = docushare30TextBox(fraNewRecord, QStringLiteral("txtCustomLength_") + n);
        auto* mandatory = docushare30CheckBox(fraNewRecord, QStringLiteral("chkMandatoryCustomField_") + n,
                                              QStringLiteral("Mandatory"));
        // The cover lies over the value box's drop-down button; clicks and typing go through
        // to the box.
        auto* cover = new QFrame(fraNewRecord);
        cover->setObjectName(QStringLiteral("FraCover_") + n);
        cover->setAttribute(Qt::WA_TransparentForMouseEvents);
        cover->setFocusPolicy(Qt::NoFocus);
        cover->hide();
        auto* frame = new QGroupBox(fraNewRecord);
        frame->setObjectName(QStringLiteral("Frame") + QString::number(i + 1));
        auto* options = new QHBoxLayout(frame);
        // A reference, so that the appends below reach the form's own list. True is appended first
        // and False second, the order booleanOption counts on.
        QList<QRadioButton*>& optionList =
            i == 0 ? optCustomBoolean0 : (i == 1 ? optCustomBoolean1 : optCustomBoolean2);
        for (int o = 0; o < 2; ++o) {
            auto* option = new QRadioButton(o == 0 ? QStringLiteral("True") : QStringLiteral("False"), frame);
            option->setObjectName(QStringLiteral("optCustomBoolean") + n + u'_' + QString::number(o));
            options->addWidget(option);
            optionList.append(option);
        }
        frame->hide();
        // Rows 0 to 5 hold the collection and the five standard fields, so slot 0 stands in row 6
        // and slot 2 in row 8.
        const int row = 6 + i;
        grid->addWidget(label, row, 0);
        // The value box, the Boolean frame and the cover share one grid cell. Which of them is
        // seen is settled by showing and hiding; the cover lies above the value box because it was
        // created after it.
        grid->addWidget(value, row, 1);
        grid->addWidget(frame, row, 1);
        grid->addWidget(cover, row, 1);
        grid->addWidget(type, row, 2);
        grid->addWidget(length, row, 3);
        grid->addWidget(mandatory, row, 4);
        grid->addWidget(reuse, row, 5);
        // The lists grow in slot order, which makes index i in each of them slot i. Another widget
        // per slot has to be appended in this loop too.
        lblCustomName.append(label);
        cmbCustomValue.append(value);
        chkReUseCustomField.append(reuse);
        cmbCustomType.append(type);
        txtCustomLength.append(length);
        chkMandatoryCustomField.append(mandatory);
        FraCover.append(cover);
        Frame.append(frame);
        // These boxes would otherwise handle paging keys themselves, a combo box by changing its
        // selection. The filter lets eventFilter offer the key to the viewer first.
        type->installEventFilter(this);
        length->installEventFilter(this);
        // activated comes only from a choice by the operator, not from setCurrentIndex.
        // fillCustomSlot can therefore select the stored type without cmbCustomType_Click
        // replacing the stored length.
        connect(type, &QComboBox::activated, this, [this, i] { cmbCustomType_Click(i); });
    }
    // The value boxes take the room the type, length and check boxes leave.
    grid->setColumnStretch(1, 1);

    cmdProfile = docushare30Button(this, QStringLiteral("cmdProfile"), QStringLiteral("&Upload"));
    cmdCancel = docushare30Button(this, QStringLiteral("cmdCancel"), QStringLiteral("&Cancel"));
    btnClose = docushare30Button(this, QStringLiteral("btnClose"), QStringLiteral("Close"));
    btnClose->hide();
    lstDisplay = new QListWidget(this);
    lstDisplay->setObjectName(QStringLiteral("lstDisplay"));
    lstDisplay->hide();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdProfile);
    buttons->addWidget(cmdCancel);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // Single shot, so each further tick has to be asked for; Timer1_Timer does that while it waits
    // for a logon.
    Timer1->setSingleShot(true);
    Timer1->setInterval(10);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fileRow);
    layout->addWidget(fraNewRecord);
    layout->addLayout(buttons);

    connect(CmdBrowseCollection, &QPushButton::clicked, this, &Docushare30_Form::CmdBrowseCollection_Click);
    connect(cmdProfile, &QPushButton::clicked, this, &Docushare30_Form::cmdProfile_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &Docushare30_Form::cmdCancel_Click);
    connect(Timer1, &QTimer::timeout, this, &Docushare30_Form::Timer1_Timer);
}

Docushare30_Form::~Docushare30_Form() = default;

// A slot other than 0 or 1 gets the third list. An option outside the list gives a null pointer,
// because value() does not fail on a bad index.
QRadioButton* Docushare30_Form::booleanOption(int slot, int option) const
{
    const QList<QRadioButton*>& list =
        slot == 0 ? optCustomBoolean0 : (slot == 1 ? optCustomBoolean1 : optCustomBoolean2);
    return list.value(option);
}

int32_t Docushare30_Form::ShowForm(const QString& path)
{
    // Cleared for each showing, since a true value left by an earlier one would stop Timer1_Timer
    // from waiting for a logon.
    m_finished = false;
    Form_Load();
    txtFilePath->setText(path);
    // Only the last extension is taken off: "report.v2.pdf" becomes "report.v2".
    txtTitle->setText(QFileInfo(path).completeBaseName());
    // Started after Form_Load, so an automatic upload finds the boxes filled. The 10 is given
    // again because the waiting in Timer1_Timer sets the interval to 100.
    Timer1->start(10);
    ShowModal(*this);
    Timer1->stop();
    return m_outcome;
}

void Docushare30_Form::Form_Load()
{
    // Stands until finish sets another outcome, so a showing that ends in any other way counts as
    // failed.
    m_outcome = Failed;
    FormControls_Code::PositionFormFromSettings(*this, kDocushare30PositionKey, false);
    ScreenPointer::set(ScreenPointer::Hourglass);
    txtAuthor->clear();
    JobSettings_Class& job = Docushare30_FormDetail::currentJob();

    const Docushare_Code::Connection connection = Docushare_Code::CheckConnection(
        job.DocuShareServerURL(), job.DocuShareUser(), job.DocuSharePassword());
    if (connection != Docushare_Code::Connection::Ready) {
        if (connection == Docushare_Code::Connection::NotInstalled)
            MsgBox(Docushare30_FormDetail::kNotInstalled, MsgBoxStyle::Critical);
        else if (Docushare_Code::ConnectionRefusal().isEmpty())
            MsgBox(Docushare30_FormDetail::kNoConnection, MsgBoxStyle::OKOnly);
        else // what the client said
            MsgBox(Docushare30_FormDetail::kNoConnection + QStringLiteral(": ") + Docushare_Code::ConnectionRefusal(),
                   MsgBoxStyle::OKOnly);
        fraNewRecord->setEnabled(false);
        // Besides blocking the upload, the disabled button tells Unload that the boxes were never
        // filled from the job and must not be written back. Cancel stays usable.
        cmdProfile->setEnabled(false);
        ScreenPointer::set(ScreenPointer::Default);
        return;
    }
    // Undoes the disabling of an earlier failed logon when the same window is shown again.
    fraNewRecord->setEnabled(true);
    cmdProfile->setEnabled(true);
    txtCollection->setText(job.DocushareCollection());
    settleCollection();

    const struct
    {
        QCheckBox* reuse;
        QLineEdit* box;
        bool on;
        QString value;
    } standard[] = {
        {chkReuseTitle, txtTitle, job.ReuseDocushareTitle(), job.DocushareTitle()},
        {chkReuseSummary, txtSummary, job.ReuseDocushareSummary(), job.DocushareSummary()},
        {chkReuseDescription, txtDescription, job.ReuseDocushareDescription(), job.DocushareDescription()},
        {chkReuseKeywords, txtKeywords, job.ReuseDocushareKeywords(), job.DocushareKeywords()},
        {chkReuseAuthor, txtAuthor, job.ReuseDocushareAuthor(), job.DocushareAuthor()},
    };
    for (const auto& field : standard) {
        field.reuse->setChecked(field.on);
        // Without reuse the box is left as it stands; the stored value is not shown.
        if (field.on) field.box->setText(field.value);
    }

    // Has to go along with the filling below: it hides the Boolean frame of a slot without a name,
    // which fillCustomSlot leaves alone when it returns early.
    layoutCustomSlots();
    // Each slot is run in a trap of its own rather than one trap around the loop, which keeps
    // trouble in one slot apart from the filling of the others.
    for (int i = 0; i < kSlots; ++i)
        TrapQuietlyAndGoOn([&] { fillCustomSlot(i); });
    ScreenPointer::set(ScreenPointer::Default);
}

void Docushare30_Form::settleCollection()
{
    JobSettings_Class& job = Docushare30_FormDetail::currentJob();
    const QString fixed = job.DefaultDocuShareCollection();
    if (!fixed.isEmpty()) {
        // A fixed collection wins over whatever was browsed before.
        txtCollection->setText(fixed);
        // Unload stores the collection only when its Reuse box is checked, so the fixed one is put
        // into the job here.
        job.setDocushareCollection(fixed);
        return;
    }
    chkReuseCollection->setChecked(job.ReuseDocushareCollection());
    if (job.ReuseDocushareCollection()) txtCollection->setText(job.DocushareCollection());
}

void Docushare30_Form::layoutCustomSlots()
{
    JobSettings_Class& job = Docushare30_FormDetail::currentJob();
    // -1 means that no slot has a name, and highest + 1 then selects the first of the four rows.
    // If only slot 1 is named, row 2 applies: a frame of 3700 twips (246 pixels) and a window of
    // 5115 (341). More slots would need more rows.
    int highest = -1;
    for (int i = 0; i < kSlots; ++i)
        if (!job.DocushareCustomName(i).isEmpty()) highest = i;
    const Docushare30SlotLayout& l = kDocushare30SlotLayouts[highest + 1];
    // Kept in twips for the header's accessors. The button top is only kept; the box layout places
    // the buttons.
    m_frameHeight = l.frameHeight;
    m_windowHeight = l.windowHeight;
    m_buttonTop = l.buttonTop;
    // A minimum rather than a fixed height, so the frame can grow with the window.
    fraNewRecord->setMinimumHeight(docushare30Pixels(l.frameHeight));
    resize(width(), docushare30Pixels(l.windowHeight));
    for (int i = 0; i < kSlots; ++i)
        if (job.DocushareCustomName(i).isEmpty()) Frame[i]->hide();
}

void Docushare30_Form::fillCustomSlot(int i)
{
    JobSettings_Class& job = Docushare30_FormDetail::currentJob();
    const QString name = job.DocushareCustomName(i);
    // Unload writes the label's text back as the slot's name, so the label must hold exactly the
    // stored name, even an empty one.
    lblCustomName[i]->setText(name);
    const QString type = job.DocushareCustomType(i);
    const int typeIndex = cmbCustomType[i]->findText(type);
    // findText gives -1 for a type that is not in the list; the first entry is then selected.
    cmbCustomType[i]->setCurrentIndex(typeIndex >= 0 ? typeIndex : 0);
    txtCustomLength[i]->setText(job.DocushareCustomLength(i));
    if (name.isEmpty()) {
        for (QWidget* w : std::initializer_list<QWidget*>{
                 cmbCustomValue[i], chkReUseCustomField[i], cmbCustomType[i], txtCustomLength[i],
                 chkMandatoryCustomField[i], lblCustomName[i], FraCover[i]})
            w->hide();
        lblCustomName[i]->setFixedHeight(0);
        FraCover[i]->setFixedHeight(0);
        return;
    }
    const bool isBoolean = type == QLatin1String("Boolean");
    Frame[i]->setVisible(isBoolean);
    cmbCustomValue[i]->setVisible(!isBoolean);
    // False is the starting value; a reused value below may change it to True.
    if (isBoolean) booleanOption(i, 1)->setChecked(true);

    cmbCustomValue[i]->clear();
    const QString choices = job.DocushareCustomDefaults(i);
    if (!choices.isEmpty()) {
        // "A;B;C" gives three entries with A selected. Empty parts are kept, so "A;;B" has an
        // empty entry in the middle.
        cmbCustomValue[i]->addItems(choices.split(u';'));
        cmbCustomValue[i]->setCurrentIndex(0);
    } else {
        cmbCustomValue[i]->setEditText(QString());
    }
    if (job.ReuseDocushareCustomField(i)) {
        chkReUseCustomField[i]->setChecked(true);
        // Comes after the choices are loaded, so the reused value replaces the preselected first
        // one. It need not be among the choices. For a Boolean slot, "true" in any letter case
        // checks True and any other text False.
        cmbCustomValue[i]->setEditText(job.DocushareCustomValue(i));
        if (isBoolean)
            booleanOption(
                i,
                job.DocushareCustomValue(i).compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 ? 0 : 1)
                ->setChecked(true);
    }
    if (job.MandatoryDocushareCustomField(i)) {
        chkMandatoryCustomField[i]->setChecked(true);
        lblCustomName[i]->setStyleSheet(QStringLiteral("color: red;"));
    }
    // A value box with fewer than two choices is covered: there is nothing to choose from, so
    // it shows as a plain text box.
    const bool covered = cmbCustomValue[i]->count() < 2;
    FraCover[i]->setVisible(covered);
    // The empty style sheet gives a box with two or more choices its drop-down button back.
    cmbCustomValue[i]->setStyleSheet(
        covered ? QStringLiteral("QComboBox::drop-down { width: 0px; border: none; }") : QString());
}

void Docushare30_Form::CmdBrowseCollection_Click()
{
    if (!Trap(Docushare30_FormDetail::kModule, QStringLiteral("CmdBrowseCollection_Click"), [this] {
        DocuShare::Server* server = Docushare_Code::DocuShareServer();
        if (!server) return;
        std::unique_ptr<DocuShare::Item> collection = server->CreateObject(QStringLiteral("Collection"));
        // With no server, no collection object or a selection that does not return kOk, the
        // handler leaves quietly and the collection stays as it was. The message below is for
        // errors that Trap catches.
        if (!collection || collection->DSSelect(0) != DocuShare::kOk) return;
        collection->DSLoadChildren();
        const QString text = Docushare_Code::CollectionTarget(collection->Title(), collection->HandleNum());
        // Goes into the job at once, whether or not Reuse is checked, so that the job and the box
        // name the same collection.
        Docushare30_FormDetail::currentJob().setDocushareCollection(text);
        txtCollection->setText(text);
    }))
        MsgBox(QStringLiteral("The collection could not be browsed: ") + Err::current().description, MsgBoxStyle::Critical);
}

void Docushare30_Form::cmdCancel_Click()
{
    finish(Cancelled);
}

// QDialog leads both Escape and a close of the window to reject, so this one override covers them.
void Docushare30_Form::reject()
{
    // The title-bar button (and Escape) end the dialog without filing: a failure.
    finish(Failed);
}

// The outcome is set before the dialog closes, because ShowForm returns m_outcome as soon as the
// modal run ends; the dialog's own result code is not used. Closing goes through QDialog::done,
// since reject would lead back here. A window that is not visible only records the outcome.
void Docushare30_Form::finish(int32_t outcome)
{
    m_outcome = outcome;
    m_finished = true;
    Timer1->stop();
    if (isVisible()) QDialog::done(QDialog::Accepted);
}

void Docushare30_Form::Timer1_Timer()
{
    Timer1->stop();
    // Without automatic saving the timer is not started again, so this tick is the last one.
    if (!Docushare30_FormDetail::currentJob().DocuShareAutoSave()) return;
    if (Docushare_Code::DocuShareLoggedOn()) {
        cmdProfile_Click();
        QCoreApplication::processEvents();
        return;
    }
    // Waits for a logon; a failed one keeps it waiting until the operator cancels.
    if (!m_finished) Timer1->start(100);
}

// Refits a slot to the type just chosen and discards its value, which was entered for the earlier
// type. A Date in slot 1, for instance, gets an empty value box and length 10.
void Docushare30_Form::cmbCustomType_Click(int slot)
{
    const QString type = cmbCustomType[slot]->currentText();
    QRadioButton* yes = booleanOption(slot, 0);
    QRadioButton* no = booleanOption(slot, 1);
    if (type == QLatin1String("Boolean")) {
        Frame[slot]->show();
        cmbCustomValue[slot]->hide();
        txtCustomLength[slot]->setText(QStringLiteral("0"));
        txtCustomLength[slot]->setEnabled(false);
        // One option has to be checked, since the non-Boolean branch below leaves both cleared and
        // disabled.
        no->setChecked(true);
        yes->setEnabled(true);
        no->setEnabled(true);
        cmbCustomValue[slot]->setEditText(QString());
        return;
    }
    const int32_t length = docushare30TypeLength(type, slot);
    if (length == 0) return; // Currency, Menu and any other text leave the slot as it is
    Frame[slot]->hide();
    cmbCustomValue[slot]->show();
    txtCustomLength[slot]->setEnabled(true);
    for (QRadioButton* option : {yes, no}) {
        // An auto-exclusive radio button that is checked cannot be unchecked by setChecked(false),
        // so exclusivity is lifted for the moment and then restored.
        option->setAutoExclusive(false);
        option->setChecked(false);
        option->setAutoExclusive(true);
        option->setEnabled(false);
    }
    cmbCustomValue[slot]->setEditText(QString());
    txtCustomLength[slot]->setText(QString::number(length));
}

// keyCode goes both ways: it comes back as 0 when the key was used and unchanged when it was not,
// which is the case for other keys, an incomplete viewer link or an empty count text.
void Docushare30_Form::MoveViewer(int& keyCode)
{
    if (keyCode < 33 || keyCode > 36) return;
    if (!m_viewer.countText || !m_viewer.jumpToPage || !m_viewer.viewedPage) return;
    // Takes what follows the last space as the number of pages: "3 of 12" gives 12.
    const QString pagesText = m_viewer.countText().section(u' ', -1);
    if (pagesText.isEmpty()) return;
    const int32_t pages = pagesText.toInt();
    const int32_t viewed = m_viewer.viewedPage();
    switch (keyCode) {
    case 33:
        if (viewed > 1) m_viewer.jumpToPage(viewed - 1, true);
        break;
    case 34:
        // On page 12 of 12, 13 <= 12 is false and nothing moves, yet the key still counts as used.
        if (viewed + 1 <= pages) m_viewer.jumpToPage(viewed + 1, false);
        break;
    case 35:
        m_viewer.jumpToPage(pages, false);
        break;
    case 36:
        m_viewer.jumpToPage(1, true);
        break;
    }
    keyCode = 0;
}

bool Docushare30_Form::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress &&
        (cmbCustomType.contains(watched) || txtCustomLength.contains(watched))) {
        int code = docushare30KeyCode(static_cast<QKeyEvent*>(event)->key());
        MoveViewer(code);
        // 0 alone is ambiguous: it means used, or not a paging key at all. The code is therefore
        // worked out again from the event: Page Down goes from 34 to 0 and is swallowed, while a
        // letter is 0 both times and reaches the box.
        if (code == 0 && docushare30KeyCode(static_cast<QKeyEvent*>(event)->key()) != 0) return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Does for keys that reach the dialog what eventFilter does for the type and length boxes. Keys
// the viewer does not use go on to QDialog, which also handles Escape.
void Docushare30_Form::keyPressEvent(QKeyEvent* event)
{
    const int original = docushare30KeyCode(event->key());
    int code = original;
    MoveViewer(code);
    if (original != 0 && code == 0) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void Docushare30_Form::Unload()
{
    // The values to reuse are the job's: ones not taken are said (the window is closing).
    if (!Trap(Docushare30_FormDetail::kModule, QStringLiteral("Form_QueryUnload"), [this] {
        // Comes before the check of cmdProfile, so the position is kept even when the logon
        // failed.
        FormControls_Code::SaveFormPosition(*this, kDocushare30PositionKey);
        if (!cmdProfile->isEnabled()) return;
        JobSettings_Class& job = Docushare30_FormDetail::currentJob();
        // For each field the reuse mark is stored in either case but the text only when it is
        // checked; otherwise the job keeps its earlier text.
        job.setReuseDocushareCollection(chkReuseCollection->isChecked());
        if (chkReuseCollection->isChecked()) job.setDocushareCollection(txtCollection->text());
        job.setReuseDocushareTitle(chkReuseTitle->isChecked());
        if (chkReuseTitle->isChecked()) job.setDocushareTitle(txtTitle->text());
        job.setReuseDocushareSummary(chkReuseSummary->isChecked());
        if (chkReuseSummary->isChecked()) job.setDocushareSummary(txtSummary->text());
        job.setReuseDocushareDescription(chkReuseDescription->isChecked());
        if (chkReuseDescription->isChecked()) job.setDocushareDescription(txtDescription->text());
        job.setReuseDocushareKeywords(chkReuseKeywords->isChecked());
        if (chkReuseKeywords->isChecked()) job.setDocushareKeywords(txtKeywords->text());
        job.setReuseDocushareAuthor(chkReuseAuthor->isChecked());
        if (chkReuseAuthor->isChecked()) job.setDocushareAuthor(txtAuthor->text());
        for (int i = 0; i < kSlots; ++i) {
            // Name, type, length and the mandatory mark are stored for all slots, unnamed ones
            // included; only the value depends on its Reuse box.
            job.setDocushareCustomName(lblCustomName[i]->text(), i);
            job.setDocushareCustomType(cmbCustomType[i]->currentText().trimmed(), i);
            job.setDocushareCustomLength(txtCustomLength[i]->text().trimmed(), i);
            job.setReuseDocushareCustomField(chkReUseCustomField[i]->isChecked(), i);
            if (chkReUseCustomField[i]->isChecked()) job.setDocushareCustomValue(slotValue(i), i);
            job.setMandatoryDocushareCustomField(chkMandatoryCustomField[i]->isChecked(), i);
        }
    }))
        SettingsBinding::TellNotSaved(QStringLiteral("The DocuShare values to reuse"), Err::current().description);
}

// Goes by the type box and not the job's type, so a type changed in the window counts at once. A
// Boolean slot with neither option checked gives "False".
QString Docushare30_Form::slotValue(int slot) const
{
    if (cmbCustomType[slot]->currentText() == QLatin1String("Boolean"))
        return booleanOption(slot, 0)->isChecked() ? QStringLiteral("True") : QStringLiteral("False");
    return cmbCustomValue[slot]->currentText();
}
