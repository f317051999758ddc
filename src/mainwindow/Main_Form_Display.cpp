// Showing the working document and splitting it into documents.
#include "mainwindow/Main_Form.h"

#include "foundation/StartupGlobals.h"
#include "mainwindow/Main_FormMenus.h"
#include "mainwindow/Main_FormSupport.h"
#include "platform/imaging/ImageFiles.h"
#include "platform/imaging/PageView.h"

#include <QFrame>
#include <QLabel>
#include <QScrollBar>

using MainFormSupport::step;
namespace Rules = Main_FormDocumentRules;

void Main_Form::DisplayDocument(const QString& file, int32_t startPage, bool open_only)
{
    Q_UNUSED(open_only)
    // Shows the pages as they are; splitting into documents is not built yet.
    const MainFormSupport::HourglassScope hourglass(*this);
    // Nothing of the document shown before stays in view: a file without a page shows none.
    setStatusPanelText(StatusPanel::Annotate, QString());
    picImage->clear();
    picImageControl.unload();
    const bool shownAll = step(QStringLiteral("DisplayDocument"), [&] {
        const int32_t pages = ImageFiles::pageCount(file);
        if (Rules::StartsNewQAMarks(doc)) doc.moPageQAd.emplace();
        DisplayThumbnails(file, std::max(1, startPage));
        setStatusPanelText(StatusPanel::Name, Rules::NamePanelText(doc));
        setStatusPanelText(StatusPanel::Count, Rules::CountPanelText(pages));
        if (pages >= 1) {
            showPage(std::clamp(startPage, 1, pages));
        } else {
            setPageButtonsEnabled(false);
            setPageNumberText(QString());
        }
    });
    if (!shownAll) {
        // A display that failed half-way shows no thumbnails; the page lists keep what they had.
        for (int i = 0; i < 5; ++i) {
            picThumbBorder[i]->hide();
            picThumb[i]->hide();
            lblPageNum[i]->hide();
        }
        vscThumb->hide();
        picImage->clear();
        picImageControl.unload();
        setStatusPanelText(StatusPanel::Annotate, QString());
    }
}

void Main_Form::RemoveGreenBorderFromThumbnails()
{
    for (int i = 0; i < 5; ++i)
        setThumbMark(i, ThumbMark::ButtonFace);
}
