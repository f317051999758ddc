/*
 * Lists the annotation layers of the current page and turns clicks into changes of the annotation
 * model, which stays the only source of truth. Each row carries its layer's id; a changed check
 * mark is written to that layer, the page view is repainted, and the list is then rebuilt from the
 * model. The buttons take the same path for all layers at once. Two flags keep rebuilds and
 * double-reported clicks from being taken as new input. Keyboard focus is steered into a
 * zero-sized edit, whose keys page through the owner's document.
 */
#include "mainwindow/Layers_Form.h"

#include "capture/Image_Code_Layers.h"
#include "forms/FormControls_Code.h"
#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"
#include "foundation/StartupGlobals.h"
#include "foundation/Trap.h"
#include "mainwindow/Main_Form.h"
#include "platform/annotate/AnnotationView.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {
const QString kLayersFormModule = QStringLiteral("Layers_Form");
// Used both to restore and to save the position, so the two must keep the same key.
const QString kLayersPositionKey = QStringLiteral("Layers");
} // namespace

// The owner must already have its annotation view, because the list is filled from that view's
// model before the constructor returns.
Layers_Form::Layers_Form(Main_Form* owner)
    : QWidget(owner, Qt::Tool | Qt::WindowStaysOnTopHint), m_owner(owner)
{
    setObjectName(QStringLiteral("Layers_Form"));
    setWindowTitle(QStringLiteral("Annotation Layers"));
    setAttribute(Qt::WA_DeleteOnClose, false);

    Layers_ListView = new QTreeWidget(this);
    Layers_ListView->setObjectName(QStringLiteral("Layers_ListView"));
    Layers_ListView->setColumnCount(3);
    Layers_ListView->setHeaderHidden(true);
    Layers_ListView->setRootIsDecorated(false);
    // Hidden columns keep their data: the layer id stored there is how a changed row finds its
    // layer again.
    Layers_ListView->setColumnHidden(kRowNumberColumn, true);
    Layers_ListView->setColumnHidden(kHandleColumn, true);
    Show_Button = new QPushButton(QStringLiteral("&Show"), this);
    Show_Button->setObjectName(QStringLiteral("Show_Button"));
    Hide_Button = new QPushButton(QStringLiteral("&Hide"), this);
    Hide_Button->setObjectName(QStringLiteral("Hide_Button"));
    Delete_Button = new QPushButton(QStringLiteral("&Delete"), this);
    Delete_Button->setObjectName(QStringLiteral("Delete_Button"));
    // Holds the keyboard focus out of sight, so that keys reach the page navigation.
    txtDummy = new QLineEdit(this);
    txtDummy->setObjectName(QStringLiteral("txtDummy"));
    // Sized to nothing instead of hidden, since a hidden widget cannot take the focus.
    txtDummy->setFixedSize(0, 0);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Show_Button);
    buttons->addWidget(Hide_Button);
    buttons->addWidget(Delete_Button);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Layers_ListView);
    layout->addLayout(buttons);
    layout->addWidget(txtDummy);
    // The stand-alone mode shows the narrow window.
    resize(Startup().IsNoDocsMode ? QSize(163, 240) : QSize(260, 240));

    connect(Layers_ListView, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
        // itemChanged reports every column; only column 0 carries the check mark.
        if (column == 0) Layers_ListView_ItemChanged(item);
    });
    connect(Layers_ListView, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item, int) { Layers_ListView_ItemClicked(item); });
    connect(Show_Button, &QPushButton::clicked, this, [this] { Show_Button_Click(); });
    connect(Hide_Button, &QPushButton::clicked, this, [this] { Hide_Button_Click(); });
    connect(Delete_Button, &QPushButton::clicked, this, [this] { Delete_Button_Click(); });
    Layers_ListView->installEventFilter(this);
    txtDummy->installEventFilter(this);

    FormControls_Code::PositionFormFromSettings(*this, kLayersPositionKey, false);
    RefreshLayerList(false);
}

Layers_Form::~Layers_Form() = default;

void Layers_Form::RefreshLayerList(bool keepFocus)
{
    // While this is set the row handlers return at once, so nothing the rebuild does to the rows
    // is taken for a click. It is cleared outside the trapped block, so that a rebuild that stops
    // half way does not leave the list dead.
    m_refreshing = true;
    TrapAndGoOn(kLayersFormModule, QStringLiteral("RefreshLayerList"), [&] {
        Layers_ListView->clear();
        const AnnotationModel& model = m_owner->notNotate->model();
        const int count = model.layerCount();
        int rows = 0, checked = 0;
        // An id of 0 ends the chain.
        for (int32_t id = model.firstLayerId(); id != 0; id = model.nextLayerId(id)) {
            const AnnotationLayer* layer = model.layer(id);
            if (!layer) continue;
            auto* row = new QTreeWidgetItem;
            row->setText(0, layer->name());
            // Counts down as rows are pushed to the top: with three layers the first of the chain
            // gets 3, the next 2, and the last gets 1 and ends up as the first row.
            row->setText(kRowNumberColumn, QString::number(count - rows));
            row->setData(kHandleColumn, Qt::DisplayRole, id);
            row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
            row->setCheckState(0, layer->visible() ? Qt::Checked : Qt::Unchecked);
            // Rows go in at the top: the last layer of the chain is the first row.
            Layers_ListView->insertTopLevelItem(0, row);
            ++rows;
            if (layer->visible()) ++checked;
        }
        // A button is enabled only while it has something to change: with one of three layers
        // visible both are, with all three only Hide, and with no rows neither.
        Show_Button->setEnabled(checked < rows);
        Hide_Button->setEnabled(checked > 0);
        Layers_ListView->clearSelection();
        Layers_ListView->setCurrentItem(nullptr);
    });
    m_refreshing = false;
    // The constructor's call comes before the window is shown and so leaves the focus alone.
    if (!keepFocus && isVisible()) txtDummy->setFocus();
}

void Layers_Form::Layers_ListView_ItemClicked(QTreeWidgetItem* item)
{
    if (m_refreshing || !item) return;
    // A click on the check box has already toggled it; a click on the row toggles it here.
    if (m_checkToggled) {
        m_checkToggled = false;
        return;
    }
    // This fires itemChanged before it returns, so the layer is switched within this line and
    // m_checkToggled is set again; the next line clears it, or the following click would be
    // swallowed.
    item->setCheckState(0, item->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    m_checkToggled = false;
}

// Reached from a click on the check box as well as from the toggle in Layers_ListView_ItemClicked.
// The rebuild is queued because clearing the list here would delete the row while its callers are
// still using it.
void Layers_Form::Layers_ListView_ItemChanged(QTreeWidgetItem* item)
{
    if (m_refreshing || !item) return;
    m_checkToggled = true;
    const int32_t id = item->data(kHandleColumn, Qt::DisplayRole).toInt();
    const bool on = item->checkState(0) == Qt::Checked;
    TrapAndGoOn(kLayersFormModule, QStringLiteral("Layers_ListView_ItemCheck"), [&] {
        // Looked up afresh by id; a layer that is gone from the model is passed over.
        if (AnnotationLayer* layer = m_owner->notNotate->model().layer(id)) {
            // Visible and active are switched together, as the Show and Hide buttons also do.
            layer->setVisible(on);
            layer->setActive(on);
        }
        m_owner->notNotate->update();
    });
    // The list is rebuilt after the check event has finished with the row.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Covers a toggle that no click followed, so the mark cannot outlive its event and
            // cancel a later click.
            m_checkToggled = false;
            RefreshLayerList(false);
        },
        Qt::QueuedConnection);
}

void Layers_Form::Show_Button_Click()
{
    TrapQuietlyAndGoOn([&] {
        DropResult(Image_Code::SetAllLayersActiveAndVisible(m_owner->notNotate->model(), true, false),
                   "showing the layers; a layer that would not switch is logged");
    });
    // Repaint and rebuild stand outside the trap, so that after a partial failure the page and the
    // check marks still show what each layer's state really is.
    m_owner->notNotate->update();
    RefreshLayerList(false);
}

void Layers_Form::Hide_Button_Click()
{
    TrapQuietlyAndGoOn([&] {
        DropResult(Image_Code::SetAllLayersActiveAndVisible(m_owner->notNotate->model(), false, false),
                   "hiding the layers; a layer that would not switch is logged");
    });
    m_owner->notNotate->update();
    RefreshLayerList(false);
}

void Layers_Form::Delete_Button_Click()
{
    // Below the other windows while the question is up, so that it is seen.
    setOnTop(false);
    const int answer =
        MsgBox(QStringLiteral("Delete All layers?"), MsgBoxStyle::YesNo | MsgBoxStyle::Question);
    // Restored before the answer is looked at, so that a No also leaves the window on top.
    setOnTop(true);
    if (answer != MsgBoxResult::Yes) return;
    const bool ran = Trap(kLayersFormModule, QStringLiteral("Delete_Button_Click"), [&] {
        // A layer that would not go is logged and stays on the page, which is then written
        // as it is seen.
        DropResult(Image_Code::DeleteAllLayers(m_owner->notNotate->model()), "logged; the page is written as seen");
        m_owner->notNotate->update();
        // The page is written back without its layers; a write-back that fails is told and
        // keeps the page marked changed, so the next one writes it.
        m_owner->doc.mbChanged = true;
        m_owner->doc.mbDocumentModified = true;
        DropResult(m_owner->SaveAnyChangesOrTell(QStringLiteral("the deleted layers are still in the document")),
                   "told to the operator; the page stays marked changed");
        RefreshLayerList(false);
    });
    // A false result means the block was broken off by an error, so steps after that point, the
    // write-back included, may not have run.
    if (!ran)
        MsgBox(QStringLiteral("The layers could not be deleted: ") + Err::current().description,
               MsgBoxStyle::Critical);
    // From here on success and failure end alike. hide() does not pass through closeEvent, so the
    // position is saved here as well.
    FormControls_Code::SaveFormPosition(*this, kLayersPositionKey);
    hide();
    // Deferred, because the button whose click is being handled is a child of this window. Unlike
    // closing, this destroys the window once control is back in the event loop.
    deleteLater();
}

void Layers_Form::setOnTop(bool on)
{
    // Read first: changing a window flag hides the window in Qt, so one that was visible has to be
    // shown again.
    const bool wasVisible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, on);
    if (wasVisible) show();
    if (on)
        raise();
    else
        lower();
}

// Closing only hides the window. The event is ignored because the hiding is already done, and the
// signal comes last, when listeners find the window hidden.
void Layers_Form::closeEvent(QCloseEvent* event)
{
    FormControls_Code::SaveFormPosition(*this, kLayersPositionKey);
    hide();
    event->ignore();
    Q_EMIT closedByOperator();
}

void Layers_Form::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (isVisible()) raise();
}

bool Layers_Form::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Layers_ListView && event->type() == QEvent::FocusIn) {
        // Returning false lets the list finish its own focus handling; the focus has moved on by
        // then.
        txtDummy->setFocus();
        return false;
    }
    if (watched == txtDummy && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        txtDummy_KeyDown(key->key(), key->modifiers());
        // Consumes the key, so no text collects in the edit.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void Layers_Form::txtDummy_KeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    TrapAndGoOn(kLayersFormModule, QStringLiteral("txtDummy_KeyDown"), [&] {
        const QString count = m_owner->statusPanelText(Main_Form::StatusPanel::Count);
        // The page total is the last word of the status panel: "Pages: 12" gives 12. An empty
        // panel ends the handling, so keys do nothing then.
        const QString last = count.section(QLatin1Char(' '), -1);
        if (last.isEmpty()) return;
        const int32_t pages = last.toInt();
        QScrollBar* bar = m_owner->vscThumb;
        // isHidden asks whether the bar itself was switched off, whatever the state of the windows
        // around it.
        const bool barShown = !bar->isHidden();
        const int32_t viewed = m_owner->doc.mnViewedPage;
        switch (key) {
        case Qt::Key_PageUp:
            if (!barShown) break;
            // Stops at the end of the range: with a minimum of 1, a page step of 5 and a value of
            // 3, max(1, -2) gives 1. Ctrl goes straight to the end.
            bar->setValue((modifiers & Qt::ControlModifier)
                              ? bar->minimum()
                              : std::max(bar->minimum(), bar->value() - bar->pageStep()));
            break;
        case Qt::Key_PageDown:
            if (!barShown) break;
            bar->setValue((modifiers & Qt::ControlModifier)
                              ? bar->maximum()
                              : std::min(bar->maximum(), bar->value() + bar->pageStep()));
            break;
        case Qt::Key_End:
            m_owner->JumpToPage(pages, false);
            break;
        case Qt::Key_Home:
            m_owner->JumpToPage(bar->minimum(), true);
            break;
        case Qt::Key_Left:
            // Moves only when the whole step fits; otherwise the bar stays where it is.
            if (barShown && bar->value() - bar->singleStep() >= bar->minimum())
                bar->setValue(bar->value() - bar->singleStep());
            break;
        case Qt::Key_Right:
            if (barShown && bar->value() + bar->singleStep() <= bar->maximum())
                bar->setValue(bar->value() + bar->singleStep());
            break;
        case Qt::Key_Up:
            // With the bar hidden, page 1 stays put, as 1 - 1 would ask for page 0; page 2 goes to
            // 1.
            if (barShown || viewed >= 2) m_owner->JumpToPage(viewed - 1, true);
            break;
        case Qt::Key_Down:
            m_owner->JumpToPage(viewed + 1, false);
            break;
        default:
            break;
        }
    });
}
