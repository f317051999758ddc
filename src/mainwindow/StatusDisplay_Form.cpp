/*
 * Keeps one progress window alive through g_instance and creates it when it is first asked for.
 * Callers set the static maximum and caption beforehand; Form_Load applies them, centres the
 * window and paints it. The window can end through unload(), through a close by the user or
 * through deletion by its owner. Each way runs Form_QueryUnload and then Form_Unload once, with
 * m_unloaded as the guard, so the position is saved and the statics are reset.
 */
#include "mainwindow/StatusDisplay_Form.h"
#include "forms/FormControls_Code.h"
#include "forms/Form_Code.h"

#include "foundation/CancelFlags.h"
#include "mainwindow/Main_Form.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

int32_t StatusDisplay_Form::mnMax = 0;
QString StatusDisplay_Form::mcCaption;

const QString StatusDisplay_Form::kDefaultCaption = QStringLiteral("Rotating Document(s) ... Please Wait");
const QString StatusDisplay_Form::kPdfConversionText = QStringLiteral("PDF Conversion In Progress");
const QString StatusDisplay_Form::kPreparingPagesText = QStringLiteral("Preparing Page(s) ... Please Wait");
const QString StatusDisplay_Form::kWindowKey = QStringLiteral("StatusDisplay");

namespace {
// A QPointer turns null by itself when the window is deleted, for example by its owner, so
// instance() then builds a new one.
QPointer<StatusDisplay_Form> g_instance;

} // namespace

StatusDisplay_Form& StatusDisplay_Form::instance()
{
    if (!g_instance) {
        g_instance = new StatusDisplay_Form();
        // The pointer is set before loading, so a reference made during the load finds this window
        // and does not start a second one.
        g_instance->Form_Load();
    }
    return *g_instance;
}

StatusDisplay_Form* StatusDisplay_Form::loaded()
{
    return g_instance.data();
}

void StatusDisplay_Form::unload()
{
    StatusDisplay_Form* form = g_instance.data();
    if (!form) return;
    // Cleared first, so loaded() already answers null while the window is being taken down.
    // Form_Unload sets m_unloaded, which keeps the destructor from repeating the steps.
    g_instance = nullptr;
    form->Form_QueryUnload();
    form->Form_Unload();
    delete form;
}

StatusDisplay_Form::StatusDisplay_Form(QWidget* parent) : QWidget(parent, Qt::Dialog)
{
    setObjectName(QStringLiteral("StatusDisplay_Form"));
    setWindowTitle(QStringLiteral("Rotating Document...Please Wait"));

    prgProgress = new QProgressBar(this);
    prgProgress->setObjectName(QStringLiteral("prgProgress"));
    prgProgress->setTextVisible(false);

    // The page labels are shown by the callers that step through pages.
    lblCurrentPage = new QLabel(QStringLiteral("1"), this);
    lblCurrentPage->setObjectName(QStringLiteral("lblCurrentPage"));
    lblOf = new QLabel(QStringLiteral("of"), this);
    lblOf->setObjectName(QStringLiteral("lblOf"));
    lblEndPage = new QLabel(QStringLiteral("N"), this);
    lblEndPage->setObjectName(QStringLiteral("lblEndPage"));
    for (QLabel* label : {lblCurrentPage, lblOf, lblEndPage})
        label->hide();

    cmdCancelOperation = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancelOperation->setObjectName(QStringLiteral("cmdCancelOperation"));
    cmdCancelOperation->hide();
    connect(cmdCancelOperation, &QPushButton::clicked, this, &StatusDisplay_Form::cmdCancelOperation_Click);

    auto* pages = new QHBoxLayout;
    pages->addStretch();
    pages->addWidget(lblCurrentPage);
    pages->addWidget(lblOf);
    pages->addWidget(lblEndPage);
    pages->addStretch();
    auto* cancel = new QHBoxLayout;
    cancel->addStretch();
    cancel->addWidget(cmdCancelOperation);
    cancel->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->setSpacing(4);
    layout->addWidget(prgProgress);
    layout->addLayout(pages);
    layout->addLayout(cancel);
    layout->addStretch();
}

StatusDisplay_Form::~StatusDisplay_Form()
{
    // Deleted with its owner rather than through unload(): unload all the same.
    if (!m_unloaded) {
        Form_QueryUnload();
        Form_Unload();
    }
}

void StatusDisplay_Form::Form_Load()
{
    // Sets the final size, so it must come before the centring. The repaint() below draws the
    // window at once, without waiting for the event loop.
    applyMaxAndCaption();
    if (Main_Form* main = Main_Form::instance()) Form_Code::CentreFormOverForm(*this, *main);
    show();
    repaint();
}

void StatusDisplay_Form::applyMaxAndCaption()
{
    if (mnMax > 0) prgProgress->setMaximum(mnMax);
    if (mcCaption.isEmpty()) mcCaption = kDefaultCaption;
    setWindowTitle(mcCaption);
    const bool cancellable =
        mcCaption.contains(kPdfConversionText) || mcCaption.contains(kPreparingPagesText);
    cmdCancelOperation->setVisible(cancellable);
    // At 96 dpi the width of 4800 twips is 320 pixels, and the height is 107 with the Cancel
    // button or 69 without it.
    setFixedSize(twipsToPixels(kWidthTwips),
                 twipsToPixels(cancellable ? kCancelHeightTwips : kPlainHeightTwips));
}

void StatusDisplay_Form::showOwnedBy(QWidget* owner)
{
    // The flags are passed along because setParent without them would turn the window into an
    // embedded child. Reparenting also hides a widget, hence the show() that follows.
    if (owner && parentWidget() != owner) setParent(owner, windowFlags());
    show();
}

int StatusDisplay_Form::twipsToPixels(int twips) const
{
    return qRound(twips * logicalDpiY() / 1440.0);
}

void StatusDisplay_Form::cmdCancelOperation_Click()
{
    // The choice rests on the title actually shown, not on mcCaption, which a caller may have
    // changed since. Clicking sets flags and leaves the window open.
    const QString caption = windowTitle();
    if (caption.contains(kPdfConversionText)) {
        Cancel().OCRAborted = true;
        Cancel().CancelOCR = true;
    }
    if (caption.contains(kPreparingPagesText)) Cancel().CancelProfiling = true;
}

void StatusDisplay_Form::closeEvent(QCloseEvent* event)
{
    // Closed by the user: unload, and let the next reference load a new window.
    event->accept();
    // A second close before the deferred deletion must not run the unload again, as that would
    // wipe a caption and maximum already set for the next window.
    if (m_unloaded) return;
    if (g_instance == this) g_instance = nullptr;
    Form_QueryUnload();
    Form_Unload();
    // The object is still handling its own event here, so deletion waits for the event loop.
    deleteLater();
}

void StatusDisplay_Form::Form_QueryUnload()
{
    SaveWindowPosition();
}

void StatusDisplay_Form::Form_Unload()
{
    m_unloaded = true;
    mcCaption.clear();
    mnMax = 0;
}

void StatusDisplay_Form::SaveWindowPosition()
{
    FormControls_Code::SaveFormPosition(*this, kWindowKey);
}
