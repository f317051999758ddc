// Annotation layers of the page in view: new layers and their names, clearing the
// working annotations, branding the current layer into the page, closing the annotation
// tools before indexing, the layers window, the print annotation control, and the
// annotations kept with each page of the working file in its annotation tag.
#include "mainwindow/Main_Form.h"

#include "audit/library/DocsGlobals.h"
#include "audit/library/UserTable_Class.h"
#include "capture/Image_Code_Layers.h"
#include "capture/Image_Code_TiffPages.h"
#include "capture/Pages_Code.h"
#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"
#include "foundation/ScreenPointer.h"
#include "foundation/StartupGlobals.h"
#include "mainwindow/Layers_Form.h"
#include "mainwindow/Main_FormMenus.h"
#include "mainwindow/Main_FormSupport.h"
#include "platform/annotate/AnnotationBurn.h"
#include "platform/annotate/AnnotationGeometry.h"
#include "platform/annotate/AnnotationPainter.h"
#include "platform/annotate/AnnotationTag.h"
#include "platform/annotate/AnnotationView.h"
#include "platform/imaging/PageView.h"
#include "settings/JobSettings_Class.h"
#include "settings/RootSettings.h"

#include <QAction>
#include <QCoreApplication>
#include <QPainter>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QToolBar>

#include <algorithm>

#include <cmath>

using MainFormSupport::step;
using MainFormSupport::stepAndGoOn;

namespace {
const QString kLayersModule = QStringLiteral("Main_Form");

[[nodiscard]] bool isZdxJob(JobSettings_Class* job)
{
    // Without a loaded job the answer is false, so the result of CurrentJobIfLoaded can be passed
    // in unchecked.
    return job && job->IntegrationType() == QLatin1String("ZDX");
}

} // namespace

void Main_Form::connectAnnotationLayers()
{
    // The layers window follows the page: it is made on its first show (setLayersWindowShown).
}

// ---- layers ----

int32_t Main_Form::GetNewLayer()
{
    const QString proc = QStringLiteral("GetNewLayer");
    // While this is set, notNotate_AnnotateEvent does not take what happens in the model for an
    // edit. The rollback puts back the value found, so a call made during loading does not end the
    // loading state early.
    const QScopedValueRollback loading(mbLoadingAnnotations, true);
    int32_t id = 0;
    stepAndGoOn(proc, [&] { id = notNotate->model().createLayer(); });
    QString name;
    stepAndGoOn(proc, [&] {
        // layerClock, when set, replaces the system time, which makes the layer's name
        // predictable.
        const QDateTime now = layerClock ? layerClock() : QDateTime::currentDateTime();
        // The document-management modes name the layer after the library user.
        std::optional<QString> user;
        // No user at all and a user without a name are told apart: without document management the
        // optional stays unset, while a missing user table gives an empty text.
        if (!Startup().IsNoDocsMode) user = libraryUserFullName();
        name = Image_Code::NewLayerName(now, user);
    });
    stepAndGoOn(proc, [&] {
        // When no layer could be made, nothing is named and the 0 goes back to the caller;
        // mnuRotateUsingLine_Click tests for it.
        if (AnnotationLayer* layer = notNotate->model().layer(id)) layer->setName(name);
    });
    notNotate->update();
    return id;
}

QString Main_Form::libraryUserFullName() const
{
    // The current library user's full name from the library's user table.
    const UserTable_Class* users = Docs().UserTable.get();
    if (!users) return QString();
    return users->GetFull_Name(users->GetUserIndex(users->CurrentUserID()));
}

int32_t Main_Form::GetTopOrNewLayer(AnnotationModel& control)
{
    const int32_t first = control.firstLayerId();
    return first ? first : GetNewLayer();
}

void Main_Form::ClearWorkingAnnotations()
{
    const QString proc = QStringLiteral("ClearWorkingAnnotations");
    stepAndGoOn(proc, [&] { notNotate->setInteractive(true); });
    stepAndGoOn(proc, [&] { notNotate->clearAnnotations(); });
    // The index zone's outline went with the other items. An id kept here could later match
    // another item, whose events would then be ignored as those of the outline.
    CurrentZoneAnnotationID = 0;
    stepAndGoOn(proc, [&] {
        AnnotationModel& model = notNotate->model();
        if (model.currentLayerId())
            DropResult(model.deleteLayer(model.currentLayerId()), "the current layer is there to delete");
    });
    notNotate->update();
}

// Ends drawing and selecting on the current layer, which nevertheless stays the current one and
// keeps its marks and its visibility. Without a current layer nothing is touched, not even the
// tool.
void Main_Form::takeLayerOutOfEditing()
{
    AnnotationModel& model = notNotate->model();
    AnnotationLayer* layer = model.currentLayer();
    if (!layer) return;
    notNotate->setTool(AnnotationTools::kPointer);
    notNotate->setInteractive(false);
    layer->setActive(false);
    layer->unselectAll();
    notNotate->update();
}

// ---- branding ----

void Main_Form::BrandCurrentLayer(bool tellFailure)
{
    // Burns the marks of the current layer into the picture and then removes them from the layer.
    // The work runs inside Trap, so an error ends it early and the code after it puts the layers
    // back. Whether the burn succeeded is not returned: brandEveryLayer finds out by looking for
    // marks that are left.
    const QString proc = QStringLiteral("BrandCurrentLayer");
    JobSettings_Class* job = CurrentJobIfLoaded();
    const bool brandWithoutAsking = job && job->BrandAnnotationsIntoImages();
    const bool allowColour = job && job->BrandAnnotationsAllowColour();
    AnnotationModel& model = notNotate->model();
    // The body starts by switching the layers off, so each way out of it has to run this. The ways
    // out that are foreseen call it themselves; an error is caught by the test of reachedEnd after
    // the trap.
    auto allBackOn = [&] {
        DropResult(Image_Code::SetAllLayersActiveAndVisible(model, true, false), "a layer that would not switch is logged");
        refreshLayersList(false);
    };

    bool reachedEnd = false;
    const bool ran = Trap(kLayersModule, proc, [&] {
        const ScreenPointer::Scope hourglass(ScreenPointer::Hourglass, pagePointer());
        notNotate->setTool(AnnotationTools::kPointer);
        mcLastButtonKey = QStringLiteral("Brand");
        mcCurrentTool = QStringLiteral("Brand");

        DropResult(Image_Code::SetAllLayersActiveAndVisible(model, false, true), "a layer that would not switch is logged");
        refreshLayersList(false);

        AnnotationLayer* layer = model.currentLayer();
        // A job that brands without asking gets no message here, because an empty layer is nothing
        // the operator has to act on then.
        if (!layer || layer->count() == 0) {
            if (!brandWithoutAsking)
                MsgBox(QStringLiteral("There are no new active annotations, please add an annotation first!"),
                       MsgBoxStyle::Critical);
            allBackOn();
            reachedEnd = true;
            return;
        }
        // The question is left out for a ZDX job and for a job that brands without asking. With no
        // job loaded it is asked.
        const bool ask = !isZdxJob(job) && !brandWithoutAsking;
        if (ask &&
            MsgBox(QStringLiteral("Permanently burn the most recent layer's annotations into the image?"),
                   MsgBoxStyle::YesNo | MsgBoxStyle::Question) != MsgBoxResult::Yes) {
            allBackOn();
            reachedEnd = true;
            return;
        }
        if (!picImageControl.hasImage())
            Err::raise(5, kLayersModule, QStringLiteral("No page is shown to brand the annotations into"));
        // Undo takes the brand back: the page as it was, with the branded marks as marks,
        // as the operator drew them. The layer is looked up again: the marks kept for Undo
        // are a copy of their own, which what follows leaves as it is.
        beginUndoableEdit();
        mbLastEditWasNegative = false;
        mbLastEditWasScaleToGrey = false;
        layer = model.currentLayer();

        // Has to come before the resolution is read, so that the values kept for after the burn
        // are the filled-in ones.
        DropResult(Image_Code::NormaliseResolution(picImageControl), "it only fills missing resolution values");
        const int unit = picImageControl.resolutionUnit();
        const double xRes = std::round(picImageControl.xResolution());
        const double yRes = std::round(picImageControl.yResolution());

        // The items from the last to the first: the first that is not black and white
        // makes the layer coloured.
        bool coloured = false;
        for (qsizetype i = layer->items().size() - 1; i >= 0 && !coloured; --i)
            coloured = layer->items().at(i).showsColour();
        DropResult(Image_Code::DeselectAnnotations(model, AnnotationTools::kPointer),
                   "a selection left is logged; the burn draws the marks as they are");

        const bool colourPage = picImageControl.bitsPerPixel() >= 24;
        // With colour allowed, a page of 24 bits or more or a single coloured mark is enough for a
        // colour burn, so a red mark on a black and white page stays red. Without it, coloured
        // marks on a colour page are made black first, and the remaining cases are burnt in the
        // page's own depth.
        AnnotationPainter::BurnDepth depth = AnnotationPainter::BurnDepth::PageDepth;
        if (allowColour) {
            if (colourPage || coloured) depth = AnnotationPainter::BurnDepth::Colour;
        } else if (colourPage && coloured) {
            // A colour page that may not take colour annotations gets them in black.
            const QList<int32_t> ids = [&] {
                QList<int32_t> all;
                for (const Annotation& a : layer->items())
                    all.append(a.id());
                return all;
            }();
            // Goes by the ids collected above, so no iterator over the items is in use while they
            // are changed.
            for (qsizetype i = ids.size() - 1; i >= 0; --i) {
                Annotation* item = layer->item(ids.at(i));
                for (ColourKind kind :
                     {ColourKind::Pen, ColourKind::Text, ColourKind::Back, ColourKind::Fill}) {
                    // White is kept: red text on a white back becomes black on white. Turning
                    // white black as well would make the text unreadable.
                    if (item->style().colour(kind) != QColor(Qt::white))
                        item->style().setColour(kind, QColor(Qt::black));
                }
            }
            DropResult(Image_Code::DeselectAnnotations(model, AnnotationTools::kPointer),
                       "a selection left is logged; the burn draws the marks as they are");
            depth = AnnotationPainter::BurnDepth::Colour;
        }

        // Only the current layer is burnt.
        AnnotationModel current;
        // The burn works on a copy of the layer in a model of its own. The marks on the page are
        // taken away only after it has succeeded, so a failure leaves them in place.
        const int32_t only = current.createLayer(layer->name());
        for (const Annotation& a : layer->items())
            current.append(a, only);
        if (!AnnotationBurn::burnInto(current, picImageControl, depth))
            Err::raise(5, kLayersModule, QStringLiteral("The annotations could not be burnt into the page"));
        // The resolution goes back in after the burn, rounded to whole numbers: 203.7 becomes 204.
        picImageControl.setResolutionUnit(unit);
        picImageControl.setXResolution(xRes);
        picImageControl.setYResolution(yRes);

        // Takes the items off from the last to the first until lastItemId gives 0. Handlers that
        // run inside processEvents may delete or change the layer, so the pointer is fetched again
        // before the next round uses it.
        for (int32_t id = layer->lastItemId(); id != 0; id = layer->lastItemId()) {
            DropResult(layer->removeItem(id), "the id is the layer's last item");
            QCoreApplication::processEvents();
            layer = model.currentLayer();
            if (!layer) break;
        }
        // The branded page is written back like any edited page.
        doc.mbChanged = true;
        doc.mbDocumentModified = true;
        showEditedPage();
        allBackOn();
        Startup().EditSaveNewVersion = true;
        reachedEnd = true;
    });
    // Only an error gets here with reachedEnd still false. The layers would otherwise stay
    // switched off after a failed burn.
    if (!reachedEnd) stepAndGoOn(proc, [&] { allBackOn(); });
    // The marks that were not burnt stay on the page as marks.
    if (!ran && tellFailure)
        MsgBox(QStringLiteral("The annotations could not be burnt into the page: ") + Err::current().description +
                   QStringLiteral(".\r\nThey stay on the page as annotations."),
               MsgBoxStyle::Critical);
    notNotate->update();
    stepAndGoOn(proc, [&] { SetMousePointerToCross(ScreenPointer::Default); });
    stepAndGoOn(proc, [&] { tbrToolbar1_ButtonClick(QStringLiteral("Select")); });
}

bool Main_Form::pageCarriesAnnotations(int32_t page)
{
    // The page in view is judged by the view's model, which may hold marks that are not yet in the
    // file.
    if (page == doc.mnViewedPage && picImageControl.hasImage()) return notNotate->model().hasAnnotations();
    ImageFiles::PageTags tags;
    // A page that cannot be read is shown, as branding would show it, so that the reason is
    // seen where it belongs.
    if (!ImageFiles::readPageTags(doc.mcFileName, page, &tags)) return true;
    const auto text = tags.constFind(AnnotationTag::kTiffTag);
    if (text == tags.cend() || text->isEmpty()) return false;
    AnnotationModel model;
    // A tag that cannot be read counts as annotations, so the page is visited rather than silently
    // passed over. One that reads well but holds no marks does not count.
    return !AnnotationTag::fromTagText(*text, model) || model.hasAnnotations();
}

bool Main_Form::brandEveryLayer()
{
    AnnotationModel& model = notNotate->model();
    // From the bottom layer up, as the page view draws them.
    for (const int32_t id : model.layerIds()) {
        // Looked up anew in each round, because branding and the events handled after it can
        // change the layers. The layer is then made current, since BrandCurrentLayer works on the
        // current layer only.
        const AnnotationLayer* layer = model.layer(id);
        if (!layer || layer->count() == 0) continue;
        DropResult(model.setCurrentLayer(id), "the id was just read from the model");
        // The caller tells which page kept its marks.
        BrandCurrentLayer(false);
        QCoreApplication::processEvents();
    }
    // Only layers emptied by the burn, or empty before, are deleted. One whose burn failed still
    // has its marks, stays, and makes the result false.
    for (const int32_t id : model.layerIds())
        if (const AnnotationLayer* layer = model.layer(id); layer && layer->count() == 0)
            DropResult(model.deleteLayer(id), "the layer was just found");
    notNotate->update();
    return !model.hasAnnotations();
}

bool Main_Form::BrandAndCloseAnnotationTools()
{
    const QString proc = QStringLiteral("BrandAndCloseAnnotationTools");
    JobSettings_Class* job = CurrentJobIfLoaded();
    AnnotationModel& model = notNotate->model();
    int32_t unbranded = 0; // the first page whose annotations stayed unburnt
    // Every annotation of the document's pages is burnt in, those saved earlier as well as
    // those of this spell: the output carries what the operator sees on the pages.
    if (job && job->BrandAnnotationsIntoImages()) {
        // Starts out as a failure: if the changes cannot be saved, the walk returns before the
        // variable is set to 0 and the method reports this page. With no page in view the number
        // is 1.
        unbranded = std::max(doc.mnViewedPage, 1);
        // A walk stopped by an error leaves the page it was on (or the first) named as unburnt:
        // the pages after it were never reached.
        int32_t reached = unbranded;
        const bool walked = step(proc, [&] {
            if (!SaveAnyChangesOrTell(QStringLiteral("the annotations were not burnt into the pages"))) return;
            // The pages that go out: the selected ones when the job scans in batches.
            QList<int32_t> pages = job->UseBatchScanning() ? Pages_Code::SelectedPageNumbers() : QList<int32_t>();
            if (!job->UseBatchScanning())
                for (int32_t p = 1, count = ImageFiles::pageCount(doc.mcFileName); p <= count; ++p)
                    pages << p;
            bool moved = false;
            unbranded = 0;
            for (const int32_t p : pages) {
                if (!pageCarriesAnnotations(p)) continue;
                // Noted before the page is touched, so that an error on it is reported under its
                // number. An error on page 4 after a clean start leaves unbranded at 0, and the
                // test after the walk turns that into 4.
                reached = p;
                // The jump may not succeed. The check that the viewed page is p comes first in the
                // condition below, so the burn and the save are not carried out on a different
                // page.
                JumpToPage(p, true);
                moved = true;
                // Written back at once: the output is made from the working file.
                const bool burnt = doc.mnViewedPage == p && brandEveryLayer() &&
                                   SaveAnyChangesOrTell(QStringLiteral("page %1 was not branded").arg(p));
                // The walk goes on after a failure, but the first page is the one kept: if pages 2
                // and 5 fail, the message names page 2.
                if (!burnt && unbranded == 0) unbranded = p;
            }
            DropResult(model.setCurrentLayer(0), "no current layer is always allowed");
            if (moved) JumpToPage(1, true);
        });
        if (!walked && unbranded == 0) unbranded = reached;
    }
    stepAndGoOn(proc, [&] {
        QAction* tools = menus->button(QStringLiteral("Tools"));
        // The button is unchecked without its signals, so that nothing connected to it reacts as
        // if the operator had clicked.
        const QSignalBlocker quiet(tools);
        tools->setChecked(false);
        menus->mnuShowTool->setChecked(false);
    });
    stepAndGoOn(proc, [&] { unloadLayersWindow(); });
    stepAndGoOn(proc, [&] { DisableAndUnpressToolbarButtons(true); });
    stepAndGoOn(proc, [&] {
        if (AnnotationLayer* layer = model.currentLayer()) {
            notNotate->setTool(AnnotationTools::kPointer);
            layer->setActive(false);
            layer->setVisible(false);
        }
    });
    mbZoomMode = true;
    stepAndGoOn(proc, [&] { pagePointer()(ScreenPointer::Cross); });
    stepAndGoOn(proc, [&] { notNotate->setInteractive(false); });
    mbAnnotationsPending = false;
    notNotate->update();
    // The tools are closed in both cases; only the result differs. On false the caller must not go
    // on to send the pages out, as the message tells the operator that nothing was profiled.
    if (unbranded == 0) return true;
    MsgBox(QStringLiteral("The annotations of page %1 could not be burnt into it, and this job sends its pages "
                          "out with their annotations burnt in. Nothing was profiled; the details are in the "
                          "error log.")
               .arg(unbranded),
           MsgBoxStyle::Critical);
    return false;
}

// ---- the print annotation control ----

void Main_Form::notPrint_AnnotateEvent(int code)
{
    // Acts only while mbPrintAsDisplayed is set. printAnnotations sets that flag and calls this
    // method directly to give the print copy the layer visibility of the page view.
    if (code != AnnotationTools::kItemAdded || !mbPrintAsDisplayed) return;
    TrapQuietlyAndGoOn([&] { DropResult(Image_Code::SetSameLayersVisible(notNotate->model(), notPrint), "a layer that would not switch is logged"); });
}

void Main_Form::notPrint_LayersLoaded()
{
    // Waits until the print copy has as many layers as the page view. The flag is cleared at the
    // end, so the layers are switched on once for each request.
    if (!mbPrintAllAnnotations || notPrint.layerCount() != notNotate->model().layerCount()) return;
    DropResult(Image_Code::SetAllLayersVisible(notPrint, true, false), "a layer that would not switch is logged");
    QCoreApplication::processEvents();
    mbPrintAllAnnotations = false;
}

// Fills the member notPrint, which the print events also work on, and returns it. A page that
// cannot be read, or that has no annotation tag, gives an empty model and does not stop the
// printing.
AnnotationModel Main_Form::printAnnotations(int32_t page, bool displayed)
{
    // The page in view prints with the annotations as the page view shows them.
    if (displayed && page == doc.mnViewedPage && picImageControl.hasImage()) {
        // Taken from the view and not from the file, so marks not yet saved are printed too, while
        // the index zone's outline is left out.
        notPrint = pageAnnotationsOfView();
        return notPrint;
    }
    // Without this the early returns below would hand back the annotations of the page printed
    // before.
    notPrint.reset();
    ImageFiles::PageTags tags;
    PixImage unused;
    QString error;
    if (!ImageFiles::readPage(doc.mcFileName, page, &unused, &tags, &error)) return notPrint;
    const auto text = tags.constFind(AnnotationTag::kTiffTag);
    if (text == tags.cend()) return notPrint;
    if (!AnnotationTag::fromTagText(*text, notPrint, &error)) {
        Debug_Code::LogError(kLayersModule, QStringLiteral("printAnnotations"),
                             QStringLiteral("Page %1: %2").arg(page).arg(error));
        return notPrint;
    }
    if (displayed) {
        // The handler does nothing unless this flag is set, so it has to be set before the call;
        // the rollback takes it back at the end of the block.
        const QScopedValueRollback asDisplayed(mbPrintAsDisplayed, true);
        notPrint_AnnotateEvent(AnnotationTools::kItemAdded);
    } else {
        const QScopedValueRollback all(mbPrintAllAnnotations, true);
        DropResult(Image_Code::SetAllLayersVisible(notPrint, true, false), "a layer that would not switch is logged");
    }
    DropResult(Image_Code::DeselectAnnotations(notPrint, AnnotationTools::kPointer, notPrint.currentLayerId()),
               "a selection left is logged; selection marks are not printed");
    return notPrint;
}

// ---- the layers window ----

void Main_Form::setLayersWindowShown(bool shown)
{
    if (!shown) {
        // The window is hidden and kept for the next show. unloadLayersWindow is what deletes it,
        // after which the next show makes a new one.
        if (m_layersWindow) m_layersWindow->hide();
        return;
    }
    if (!m_layersWindow) {
        m_layersWindow = new Layers_Form(this);
        connect(m_layersWindow, &Layers_Form::closedByOperator, this, [this] {
            if (QAction* button = paletteButton(QStringLiteral("Layers"))) {
                // The window is already closed at this point. The button only has to follow, and
                // its signals would ask for the closing again.
                const QSignalBlocker quiet(button);
                button->setChecked(false);
            }
        });
    }
    m_layersWindow->show();
    m_layersWindow->raise();
    m_layersWindow->RefreshLayerList(false);
}

bool Main_Form::layersWindowVisible() const
{
    return m_layersWindow && m_layersWindow->isVisible();
}

void Main_Form::refreshLayersList(bool keepFocus)
{
    // Does nothing while there is no window, so the other methods call it after a change to the
    // layers without checking.
    if (m_layersWindow) m_layersWindow->RefreshLayerList(keepFocus);
}

void Main_Form::unloadLayersWindow()
{
    if (!m_layersWindow) return;
    m_layersWindow->hide();
    // The tests of m_layersWindow in the other methods rely on the pointer reading null after
    // this, as a QPointer does when its object is deleted.
    delete m_layersWindow.data();
}

// ---- annotations kept with the page ----

void Main_Form::loadPageAnnotations(const ImageFiles::PageTags& tags)
{
    // Replaces the view's whole model. The items that arrive with it are no edits, so the flag
    // keeps the document from being marked changed. Without a tag the model stays empty, which
    // also clears the marks of the page left.
    const QScopedValueRollback loading(mbLoadingAnnotations, true);
    AnnotationModel model;
    const auto text = tags.constFind(AnnotationTag::kTiffTag);
    if (text != tags.cend()) {
        QString error;
        if (!AnnotationTag::fromTagText(*text, model, &error)) {
            // The page still shows, without annotations.
            Debug_Code::LogError(kLayersModule, QStringLiteral("loadPageAnnotations"),
                                 QStringLiteral("Page %1 of %2: %3; the page is shown without annotations")
                                     .arg(doc.mnViewedPage)
                                     .arg(doc.mcFileName, error));
            // A failed reading may have left some items behind; a page is shown with its
            // annotations or with none.
            model.reset();
        }
    }
    // Every page starts with its layers visible, whatever visibility came with the tag.
    DropResult(Image_Code::SetAllLayersVisible(model, true, false), "a layer that would not switch is logged");
    notNotate->setModel(model);
    // The status bar shows whether the page came with annotations.
    setAnnotateIcon(model.hasAnnotations());
    CurrentZoneAnnotationID = 0; // it went with the page left
    // The copy kept for Undo belongs to the page left. restoreAnnotationsForUndo would put its
    // marks on the new page.
    m_undoAnnotations.reset();
    notNotate->update();
}

void Main_Form::storePageAnnotations(ImageFiles::PageTags& tags) const
{
    const AnnotationModel page = pageAnnotationsOfView();
    // A page without marks loses its tag instead of keeping the old one, or marks the operator
    // deleted would come back at the next load.
    const QString text = AnnotationTag::toTagText(page);
    if (text.isEmpty() || !page.hasAnnotations())
        tags.remove(AnnotationTag::kTiffTag);
    else
        tags.insert(AnnotationTag::kTiffTag, text);
}

void Main_Form::showPageAnnotationsOfView()
{
    if (picImageControl.hasImage())
        loadPageAnnotations(picImageControl.tags());
    else
        loadPageAnnotations({});
}

void Main_Form::beginUndoableEdit()
{
    // Must be called before an edit changes the page or its marks, since the copy taken here is
    // what Undo goes back to. The geometry starts as the identity, so an edit that does not move
    // the page leaves later marks where they are when it is undone.
    picImageControl.setUndoEnabled(true);
    m_undoAnnotations = notNotate->model();
    m_undoGeometry = QTransform();
}

void Main_Form::restoreAnnotationsForUndo()
{
    // The copy is used up at the end of this method, so a second call without a new edit does
    // nothing.
    if (!m_undoAnnotations) return;
    const QScopedValueRollback loading(mbLoadingAnnotations, true);
    // The marks placed since the edit stay: they go back with the page, moved as the edit
    // is taken back, onto the layers they were placed on.
    AnnotationModel restored = *m_undoAnnotations;
    // Gathers the marks that are not in the copy, known by their ids. If the copy holds items 1
    // and 2 and the page now has 2 and 3, item 3 is gathered; the result is 1, 2 and 3, so a mark
    // deleted or burnt since the edit returns.
    AnnotationModel placed;
    const AnnotationModel& now = notNotate->model();
    QHash<int32_t, int32_t> layerOf; // a layer of placed -> the layer of restored
    for (const int32_t id : now.layerIds()) {
        const AnnotationLayer* layer = now.layer(id);
        const int32_t into = placed.createLayer(layer->name());
        for (const Annotation& item : layer->items())
            if (!m_undoAnnotations->item(item.id())) placed.append(item, into);
        if (!placed.layer(into)->count()) continue;
        // A layer that existed before the edit takes its new marks back under the same id. For one
        // made since, a layer with the same name and state is created, and the current layer is
        // set back afterwards so that Undo does not change where the operator draws.
        int32_t target = restored.layer(id) ? id : 0;
        if (!target) {
            const int32_t current = restored.currentLayerId();
            target = restored.createLayer(layer->name());
            restored.layer(target)->setVisible(layer->visible());
            restored.layer(target)->setActive(layer->active());
            DropResult(restored.setCurrentLayer(current), "the current layer of the same model");
        }
        layerOf.insert(into, target);
    }
    if (!layerOf.isEmpty()) {
        // Only the later marks are moved, as the copy already has the positions from before the
        // edit. If the edit moved everything 10 to the right, a mark placed at x = 50 goes back to
        // 40.
        AnnotationGeometry::Transform(placed, m_undoGeometry.inverted());
        for (auto it = layerOf.cbegin(); it != layerOf.cend(); ++it)
            for (const Annotation& item : placed.layer(it.key())->items())
                restored.append(item, it.value());
    }
    notNotate->setModel(restored);
    m_undoAnnotations.reset();
    notNotate->update();
    refreshLayersList(true);
}

QImage Main_Form::withPageAnnotations(const QImage& reduced, const ImageFiles::PageTags& tags, QSize pageSize)
{
    const auto text = tags.constFind(AnnotationTag::kTiffTag);
    // An empty page size would mean a division by zero in the scaling below. In these cases the
    // picture goes back without marks.
    if (text == tags.cend() || reduced.isNull() || pageSize.isEmpty()) return reduced;
    AnnotationModel model;
    QString error;
    if (!AnnotationTag::fromTagText(*text, model, &error)) {
        Debug_Code::LogError(kLayersModule, QStringLiteral("DisplayThumbnails"), error);
        return reduced;
    }
    if (!model.hasAnnotations()) return reduced;
    // QPainter cannot draw on an indexed image, and coloured marks need the colours. The
    // conversion makes an image of its own, so the caller's picture stays as it is.
    QImage drawn = reduced.convertToFormat(QImage::Format_RGB32);
    QPainter painter(&drawn);
    // The marks are in page pixels. For a page of 2000 x 3000 reduced to 200 x 300 the scale is
    // 0.1, and a point at 500, 1000 is drawn at 50, 100.
    painter.scale(double(drawn.width()) / pageSize.width(), double(drawn.height()) / pageSize.height());
    AnnotationPainter::paintVisible(painter, model);
    painter.end();
    return drawn;
}

// ---- the band and copies of the page ----

bool Main_Form::AnnotationIntersectsRect(int32_t annotationId, int top, int left, int bottom, int right) const
{
    // Stays false when there is no current layer, when the id is not on it, or when an error ends
    // the test.
    bool touches = false;
    TrapQuietlyAndGoOn([&] {
        const AnnotationLayer* layer = notNotate->model().currentLayer();
        const Annotation* item = layer ? layer->item(annotationId) : nullptr;
        if (!item) return;
        // Items placed by their bounds are walked as the diagonal of their box.
        QList<QPoint> points = item->points();
        if (points.isEmpty()) {
            const QRect b = item->bounds();
            points = {QPoint(item->left(), item->top()), QPoint(item->right(), item->bottom())};
            // An item without any extent has no outline to test, so it touches nothing.
            if (b.isNull()) points.clear();
        }
        // The same test as axisOverlaps in Main_FormZoomRules, and the walk below matches
        // OutlineTouchesRect; a change to one should be made to the other. A box from 0, 0 to 100,
        // 100 touches a band from 40 to 60 although neither end lies inside, because the ranges
        // overlap on both axes.
        auto overlaps = [](int a, int b, int low, int high) {
            const int lo = std::min(a, b), hi = std::max(a, b);
            return (low >= lo && low <= hi) || (high >= lo && high <= hi) || (lo >= low && hi <= high);
        };
        for (qsizetype i = 0; i < points.size() && !touches; ++i) {
            const QPoint p = points.at(i);
            if (p.x() >= left && p.x() <= right && p.y() >= top && p.y() <= bottom) touches = true;
            if (i > 0) {
                const QPoint q = points.at(i - 1);
                if (overlaps(q.x(), p.x(), left, right) && overlaps(q.y(), p.y(), top, bottom))
                    touches = true;
            }
        }
    });
    return touches;
}

void Main_Form::selectAnnotationsInBand(const QRect& band)
{
    if (band.width() <= 0 || band.height() <= 0) return;
    AnnotationLayer* layer = notNotate->model().currentLayer();
    if (!layer) return;
    // The ids are collected first, since selecting changes the layer's items while a loop over
    // them would still be running.
    QList<int32_t> ids;
    for (const Annotation& item : layer->items())
        ids.append(item.id());
    for (int32_t id : ids) {
        // Bottom and right are passed as start plus size, one more than QRect::bottom() and
        // right() give: a band with top 10 and height 5 reaches to 15, not 14.
        if (AnnotationIntersectsRect(id, band.top(), band.left(), band.top() + band.height(),
                                     band.left() + band.width()))
            DropResult(layer->select(id), "the id was just read from the layer");
    }
    notNotate->update();
}

PixImage Main_Form::withViewAnnotationsBurnt(const PixImage& part, QPoint origin)
{
    AnnotationModel& model = notNotate->model();
    // With nothing to draw the part itself goes back. For a part that is not null, a null result
    // therefore means that the burn failed.
    if (part.isNull() || !pageAnnotationsOfView().hasAnnotations()) return part;
    // The first layer holding annotations is unselected before the burn.
    for (int32_t id = model.firstLayerId(); id != 0; id = model.nextLayerId(id)) {
        if (model.layer(id)->count() > 0) {
            DropResult(Image_Code::DeselectAnnotations(model, notNotate->tool(), id),
                       "a selection left is logged; the burn draws the marks as they are");
            break;
        }
    }
    // Copied after the unselecting above, so the copy does not carry the selection. The moving
    // below is done on this copy, and the marks in the view keep their places.
    AnnotationModel moved = pageAnnotationsOfView();
    for (int32_t layerId : moved.layerIds()) {
        AnnotationLayer* layer = moved.layer(layerId);
        QList<int32_t> ids;
        for (const Annotation& item : layer->items())
            ids.append(item.id());
        for (int32_t id : ids) {
            Annotation* item = layer->item(id);
            // Items made of points are moved point by point, the others by their bounds. With the
            // part cut out at 300, 200, a mark at 350, 260 on the page lands at 50, 60.
            if (AnnotationKinds::isPointKind(item->kind())) {
                QList<QPoint> points = item->points();
                for (QPoint& p : points)
                    p -= origin;
                item->setPoints(points);
            } else {
                item->setBounds(item->bounds().translated(-origin));
            }
        }
    }
    QImage image = part.toQImage();
    // A copy whose marks could not be burnt is no copy: the caller says it failed rather than
    // hand on the page without them.
    if (!AnnotationPainter::burn(moved, image, AnnotationPainter::BurnDepth::PageDepth)) return PixImage();
    // A black-out on a layer that is not shown still hides its words.
    if (!AnnotationPainter::burn(AnnotationBurn::outgoing(moved, AnnotationBurn::OutgoingMarks::BlackOuts), image,
                                 AnnotationPainter::BurnDepth::PageDepth))
        return PixImage();
    PixImage burnt = PixImage::fromQImage(image);
    if (burnt.isNull()) return PixImage();
    // The way through QImage is not relied on for the resolution, which is copied from the part
    // together with its unit.
    burnt.setResolution(part.xResolution(), part.yResolution());
    burnt.setResolutionUnit(part.resolutionUnit());
    return burnt;
}

// ---- the outline of the index zone ----

void Main_Form::showZoneOutline(const QRect& zone)
{
    // The outline before goes first, so there is at most one and CurrentZoneAnnotationID can stand
    // for it.
    removeZoneOutline();
    AnnotationModel& model = notNotate->model();
    // The outline is appended without naming a layer, so there has to be a current one.
    if (!model.currentLayerId()) GetNewLayer();
    Annotation outline = Annotation::withBounds(AnnotationKind::Rectangle, zone);
    outline.style().fillColour = QColor(0, 0, 255);
    outline.style().backStyle = BackStyle::Transparent;
    CurrentZoneAnnotationID = model.append(outline);
    // The operator may move it with the pointer.
    notNotate->setTool(AnnotationTools::kPointer);
    notNotate->setInteractive(true);
    notNotate->update();
}

bool Main_Form::zoneOutline(QRect& zone) const
{
    // Without an outline zone is left as it was. An outline that has been drawn down to nothing is
    // written to zone, but the result is still false, so callers should go by the result.
    if (!CurrentZoneAnnotationID) return false;
    const Annotation* item = notNotate->model().item(CurrentZoneAnnotationID);
    if (!item) return false;
    zone = item->bounds();
    return !zone.isEmpty();
}

void Main_Form::removeZoneOutline()
{
    if (CurrentZoneAnnotationID)
        DropResult(notNotate->model().removeItem(CurrentZoneAnnotationID), "an outline already gone is no harm");
    CurrentZoneAnnotationID = 0;
    notNotate->update();
}

AnnotationModel Main_Form::pageAnnotationsOfView() const
{
    // The outline is taken out of a copy and stays visible in the view. Saving, printing and
    // copying get their annotations here, which keeps the outline out of all three.
    AnnotationModel page = notNotate->model();
    if (CurrentZoneAnnotationID)
        DropResult(page.removeItem(CurrentZoneAnnotationID), "an outline already gone is no harm");
    return page;
}
