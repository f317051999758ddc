// The thumbnail strip and page navigation.
#include "mainwindow/Main_Form.h"

#include "mainwindow/Main_FormMenus.h"
#include "platform/imaging/ImageFiles.h"
#include "platform/imaging/PageView.h"

#include <QFrame>
#include <QLabel>
#include <QScrollBar>

void Main_Form::DisplayThumbnails(const QString& file, int32_t startPage)
{
    const int32_t pages = ImageFiles::pageCount(file);
    const int32_t first = std::clamp(startPage, 1, std::max(1, pages - 4));
    {
        const QSignalBlocker lock(vscThumb);
        vscThumb->setRange(1, std::max(1, pages - 4));
        vscThumb->setValue(first);
    }
    vscThumb->setVisible(pages > 5);
    for (int i = 0; i < 5; ++i) {
        const int32_t page = first + i;
        const bool shown = page <= pages;
        if (shown) {
            PixImage image;
            if (ImageFiles::readPage(file, page, &image, nullptr)) picThumb[i]->setImage(std::move(image));
            lblPageNum[i]->setText(QString::number(page));
        }
        picThumbBorder[i]->setVisible(shown);
        picThumb[i]->setVisible(shown);
        lblPageNum[i]->setVisible(shown);
    }
}

int32_t Main_Form::thumbnailPage(int index) const
{
    if (index < 0 || index >= 5 || picThumb[index]->isHidden()) return 0;
    return vscThumb->value() + index;
}

void Main_Form::setThumbMark(int index, ThumbMark mark)
{
    if (index < 0 || index >= 5) return;
    m_thumbMarks[static_cast<size_t>(index)] = mark;
    QString colour;
    switch (mark) {
    case ThumbMark::ButtonFace:
        break;
    case ThumbMark::Yellow:
        colour = QStringLiteral("#ffff00");
        break;
    case ThumbMark::Red:
        colour = QStringLiteral("#ff0000");
        break;
    case ThumbMark::Green:
        colour = QStringLiteral("#00c000");
        break;
    }
    picThumbBorder[index]->setStyleSheet(colour.isEmpty()
                                             ? QString()
                                             : QStringLiteral("QFrame#%1 { background: %2; }")
                                                   .arg(picThumbBorder[index]->objectName(), colour));
}

Main_Form::ThumbMark Main_Form::thumbMark(int index) const
{
    return index >= 0 && index < 5 ? m_thumbMarks[static_cast<size_t>(index)] : ThumbMark::ButtonFace;
}

void Main_Form::picThumb_Click(int index)
{
    if (const int32_t page = thumbnailPage(index)) showPage(page);
}

void Main_Form::JumpToPage(int32_t page_number, bool use_offset)
{
    Q_UNUSED(use_offset)
    const int32_t pages = ImageFiles::pageCount(doc.mcFileName);
    if (pages < 1) return;
    const int32_t page = std::clamp(page_number, 1, pages);
    if (page < vscThumb->value() || page > vscThumb->value() + 4) DisplayThumbnails(doc.mcFileName, page);
    picThumb_Click(page - vscThumb->value());
}

void Main_Form::showPage(int32_t page)
{
    picImageControl.setPageNumber(page);
    if (!picImageControl.setFileName(doc.mcFileName)) return;
    picImage->setImage(picImageControl.image());
    doc.mnViewedPage = page;
    const int32_t box = page - vscThumb->value();
    doc.mnLastSelectedThumb = static_cast<int16_t>(box >= 0 && box < 5 ? box : -1);
    for (int i = 0; i < 5; ++i)
        picThumb[i]->setSelectedFrame(i == doc.mnLastSelectedThumb);
    setPageNumberText(QString::number(page));
    setStatusPanelText(StatusPanel::Zoom, QStringLiteral("Zoom factor: ") +
                                              QString::number(qRound(picImage->zoom() * 100)) + u'%');
}
