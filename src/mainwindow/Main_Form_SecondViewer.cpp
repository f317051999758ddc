// Sending pages to the second viewer: the page in view, with its visible annotations
// burnt into a copy (the page view keeps them as annotations), or the page of the
// selected thumbnail with the marks its box shows, goes into the hand-over file, and the
// viewer is opened afresh on it. Pages dragged from the page view or a thumbnail onto the
// viewer's page come from here too, as they are seen. A black-out hides its words in
// every one of them.
#include "mainwindow/Main_Form.h"

#include "capture/Image_Code_PagesAsSeen.h"
#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"
#include "foundation/Trap.h"
#include "mainwindow/Main_FormMenus.h"
#include "mainwindow/Viewer_2.h"
#include "platform/imaging/ImageFiles.h"
#include "platform/imaging/PageView.h"

#include <QAction>
#include <QCoreApplication>

namespace {
const QString kSecondViewerFailed = QStringLiteral("Copy page to 2nd Viewer failed!");

// The page a thumbnail box shows, at its full size, with the marks its box shows burnt in;
// null when the box shows none. The page in view may hold changes not yet written back,
// which its box shows as well.
PixImage thumbnailBoxPage(Main_Form& form, int box)
{
    if (box < 0 || box >= static_cast<int>(form.picThumb.size())) return PixImage();
    const int32_t page = form.thumbnailPage(box);
    if (page < 1) return PixImage();
    if (page == form.doc.mnViewedPage && form.picImage->hasImage())
        return form.withViewAnnotationsBurnt(form.picImage->image(), QPoint(0, 0));
    PixImage image;
    QString error;
    if (!Image_Code::ReadPageAsSeen(form.doc.mcFileName, page, Image_Code::OutgoingMarks::Every, &image, &error)) {
        Debug_Code::LogError(QStringLiteral("Main_Form"), QStringLiteral("thumbnailBoxPage"),
                             QStringLiteral("Page %1: %2").arg(page).arg(error));
        return PixImage();
    }
    return image;
}

// The page of a view of the window dragged onto the viewer, as it is seen there: a
// thumbnail's page, or the page view's page with the annotations it shows.
PixImage draggedViewPage(Main_Form& form, const PageView& view)
{
    for (size_t i = 0; i < form.picThumb.size(); ++i)
        if (form.picThumb[i] == &view) return thumbnailBoxPage(form, static_cast<int>(i));
    if (&view == form.picImage) return form.withViewAnnotationsBurnt(view.image(), QPoint(0, 0));
    return view.image();
}
} // namespace

void Main_Form::mnuSendPageTo2ndViewer_Click(int index)
{
    Q_UNUSED(index)
    PixImage page;
    TrapQuietlyAndGoOn([&] {
        // The page as it is seen: its visible annotations burnt into the copy.
        page = withViewAnnotationsBurnt(picImage->image(), QPoint(0, 0));
    });
    if (page.isNull()) {
        MsgBox(kSecondViewerFailed, MsgBoxStyle::Critical);
        return;
    }
    showSecondViewer(page);
}

void Main_Form::mnuSendThumbnailToSecondViewer_Click()
{
    PixImage page;
    TrapQuietlyAndGoOn([&] { page = thumbnailBoxPage(*this, doc.mnLastSelectedThumb); });
    if (page.isNull()) {
        Debug_Code::LogError(QStringLiteral("Main_Form"),
                             QStringLiteral("mnuSendThumbnailToSecondViewer_Click"),
                             QStringLiteral("No page in thumbnail box %1").arg(doc.mnLastSelectedThumb));
        MsgBox(kSecondViewerFailed, MsgBoxStyle::Critical);
        return;
    }
    showSecondViewer(page);
}

void Main_Form::showSecondViewer(const PixImage& page)
{
    // Written beside the hand-over file and renamed into place: a failed write leaves the
    // page the viewer showed before.
    QString error;
    if (!ImageFiles::writePage(Viewer_2::HandOverFile(), page, {}, ImageFiles::SaveOptions(), &error)) {
        Debug_Code::LogError(QStringLiteral("Main_Form"), QStringLiteral("showSecondViewer"),
                             Viewer_2::HandOverFile() + QStringLiteral(": ") + error);
        MsgBox(kSecondViewerFailed, MsgBoxStyle::Critical);
        return;
    }
    // A fresh viewer each time: the page comes at the saved position and at 20 %.
    if (m_secondViewer) {
        const QPointer<Viewer_2> old = m_secondViewer;
        old->close();
        QCoreApplication::processEvents();
        // A viewer still handling a key (a send that arrived while its key handler let events
        // run) is left to the deletion its closing asked for, once the handler has returned.
        if (old && !old->handlingKey()) delete old.data();
    }
    auto* viewer = new Viewer_2(this);
    viewer->pageOfDraggedView = [this](const PageView& view) { return draggedViewPage(*this, view); };
    m_secondViewer = viewer;
    viewer->show();
}

Viewer_2* Main_Form::secondViewer() const
{
    // A closed viewer is on its way out.
    return m_secondViewer && m_secondViewer->isVisible() ? m_secondViewer.data() : nullptr;
}
