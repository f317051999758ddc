#include "forms/Dialog_Class.h"

#include "foundation/MsgBox.h"
#include "platform/system/FileSystem.h"

#include <QCoreApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>

namespace {
const QString kAllFiles = QStringLiteral("All Files");
const QString kAllFilesMask = QStringLiteral("*.*");

// The Qt patterns of a Windows mask: ";"-separated, and "*.*" meaning every file.
QStringList patternsOf(const QString& mask)
{
    QStringList patterns;
    for (const QString& part : mask.split(u';', Qt::SkipEmptyParts)) {
        const QString p = part.trimmed();
        if (p.isEmpty()) continue;
        patterns << (p == kAllFilesMask ? QStringLiteral("*") : p);
    }
    if (patterns.isEmpty()) patterns << QStringLiteral("*");
    return patterns;
}

// "." and the extension of the mask's first pattern when it is a plain one.
QString extensionOf(const QString& mask)
{
    const QString first = mask.split(u';', Qt::SkipEmptyParts).value(0).trimmed();
    const qsizetype point = first.lastIndexOf(u'.');
    if (point < 0) return QString();
    const QString extension = first.mid(point + 1);
    if (extension.isEmpty() || extension.contains(u'*') || extension.contains(u'?')) return QString();
    return u'.' + extension;
}
} // namespace

Dialog_Class::Dialog_Class() = default;

void Dialog_Class::AddFileType(const QString& description, const QString& mask, bool addMaskToDescription)
{
    m_filters.push_back(
        {addMaskToDescription ? description + QStringLiteral(" (") + mask + u')' : description, mask});
}

QList<std::pair<QString, QString>> Dialog_Class::DocumentImageFilters()
{
    return {
        {QStringLiteral("All Documents"), QStringLiteral("*.TIF;*.PDF;*.BMP;*.GIF;*.JPG;*.PNG")},
        {QStringLiteral("TIFF Images"), QStringLiteral("*.TIF")},
        {QStringLiteral("PDF Images"), QStringLiteral("*.PDF")},
        {QStringLiteral("BMP Images"), QStringLiteral("*.BMP")},
        {QStringLiteral("GIF Images"), QStringLiteral("*.GIF")},
        {QStringLiteral("JPG Images"), QStringLiteral("*.JPG")},
        {QStringLiteral("PNG Images"), QStringLiteral("*.PNG")},
    };
}

void Dialog_Class::AddDocumentImageTypes()
{
    for (const auto& [description, mask] : DocumentImageFilters())
        AddFileType(description, mask, true);
}

int32_t Dialog_Class::FilterCount() const
{
    return static_cast<int32_t>(m_filters.size());
}

QStringList Dialog_Class::FilterList() const
{
    QStringList out;
    for (const Filter& f : m_filters)
        out << f.description;
    return out;
}

void Dialog_Class::ensureFilter()
{
    if (m_filters.isEmpty()) AddFileType(kAllFiles, kAllFilesMask, true);
}

QString Dialog_Class::FileTypes()
{
    ensureFilter();
    QStringList parts;
    for (const Filter& f : m_filters)
        parts << f.description << f.mask;
    parts << QString() << QString();
    return parts.join(QChar(0));
}

void Dialog_Class::setDefaultFilter(int32_t position)
{
    if (position >= 0 && position < FilterCount()) {
        m_defaultFilter = position;
        m_defaultExtension = extensionOf(m_filters[position].mask);
    } else {
        m_defaultFilter = 0;
    }
}

QString Dialog_Class::DefaultFilterName() const
{
    return m_defaultFilter < FilterCount() ? m_filters[m_defaultFilter].description : QString();
}

void Dialog_Class::setDefaultFilterName(const QString& description)
{
    m_defaultFilter = 0;
    for (int32_t i = 0; i < FilterCount(); ++i) {
        if (m_filters[i].description.compare(description, Qt::CaseInsensitive) == 0) {
            m_defaultFilter = i;
            return;
        }
    }
}

QString Dialog_Class::SelectedFilter() const
{
    const int32_t i = m_selectedFilterIndex - 1;
    return i >= 0 && i < FilterCount() ? m_filters[i].description : QString();
}

QString Dialog_Class::SelectedFilterMask() const
{
    const int32_t i = m_selectedFilterIndex - 1;
    return i >= 0 && i < FilterCount() ? m_filters[i].mask : QString();
}

QStringList Dialog_Class::NameFilters()
{
    ensureFilter();
    QStringList out;
    for (const Filter& f : m_filters) {
        // The mask the description may already show is shown once, by the dialog.
        QString description = f.description;
        const QString shownMask = QStringLiteral(" (") + f.mask + u')';
        if (description.endsWith(shownMask)) description.chop(shownMask.size());
        out << description + QStringLiteral(" (") + patternsOf(f.mask).join(u' ') + u')';
    }
    return out;
}

bool Dialog_Class::OpenFile(QWidget* owner, int32_t flags)
{
    return runFileDialog(owner, flags, false);
}

bool Dialog_Class::OpenFiles(QWidget* owner, int32_t flags)
{
    return runFileDialog(owner, flags | OpenFileFlags::AllowMultiSelect, false);
}

bool Dialog_Class::SaveFile(QWidget* owner, bool overwritePrompt)
{
    int32_t flags = OpenFileFlags::LongNames | OpenFileFlags::Explorer | OpenFileFlags::PathMustExist;
    if (overwritePrompt) flags |= OpenFileFlags::OverwritePrompt;
    return runFileDialog(owner, flags, true);
}

bool Dialog_Class::runFileDialog(QWidget* owner, int32_t flags, bool save)
{
    const QStringList nameFilters = NameFilters();
    QFileDialog dialog(owner, m_title);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    if (save)
        dialog.setFileMode(QFileDialog::AnyFile);
    else if (flags & OpenFileFlags::AllowMultiSelect)
        dialog.setFileMode(QFileDialog::ExistingFiles);
    else if (flags & OpenFileFlags::FileMustExist)
        dialog.setFileMode(QFileDialog::ExistingFile);
    else
        dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontResolveSymlinks, (flags & OpenFileFlags::NoDereferenceLinks) != 0);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !(flags & OpenFileFlags::OverwritePrompt));
    dialog.setNameFilters(nameFilters);
    dialog.selectNameFilter(nameFilters.value(m_defaultFilter, nameFilters.value(0)));
    if (!m_defaultExtension.isEmpty()) dialog.setDefaultSuffix(m_defaultExtension);

    const QString folder =
        !m_initialPath.isEmpty() ? m_initialPath : FileSystem::GetParentFolderName(m_filePath);
    if (!folder.isEmpty()) dialog.setDirectory(FileSystem::toNative(folder));
    if (!m_filePath.isEmpty()) dialog.selectFile(FileSystem::GetFileName(m_filePath));

    m_userCancelled = true;
    const int answer = ShowModal(dialog);
    const QStringList files = answer == QDialog::Accepted ? dialog.selectedFiles() : QStringList();
    if (!files.isEmpty()) {
        m_userCancelled = false;
        if (files.size() == 1) {
            m_filePath = files.front();
        } else {
            QStringList parts{QFileInfo(files.front()).absolutePath()};
            for (const QString& file : files)
                parts << QFileInfo(file).fileName();
            m_filePath = parts.join(QChar(0));
        }
        if (save)
            m_selectedFilterIndex =
                static_cast<int32_t>(nameFilters.indexOf(dialog.selectedNameFilter())) + 1;
    }
    if (!save) QCoreApplication::processEvents();
    return !m_userCancelled;
}

QString Dialog_Class::BrowseForFolder(QWidget* owner, const QString& title, const QString& startFolder,
                                      bool autoExpand)
{
    Q_UNUSED(autoExpand);
    QFileDialog dialog(owner, title);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    const QString start = startFolder.left(startFolder.indexOf(QChar(0)));
    if (!start.isEmpty()) dialog.setDirectory(FileSystem::toNative(start));

    m_userCancelled = true;
    const QStringList chosen =
        ShowModal(dialog) == QDialog::Accepted ? dialog.selectedFiles() : QStringList();
    if (chosen.isEmpty() || chosen.front().isEmpty()) return QString();
    m_userCancelled = false;
    const QString folder = chosen.front();
    return folder.left(folder.indexOf(QChar(0)));
}
