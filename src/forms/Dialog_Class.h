#pragma once
// The file-open, file-save and folder chooser of every window: a list of filters
// (description and mask pairs), the file proposed and chosen, the start folder, the
// title and the default extension. The dialog is Qt's own (not the desktop's), shown
// through ShowModal so that tests can answer it.
//
// Masks are written as on Windows: "*.tif;*.tiff". They match names without regard to
// case, and "*.*" matches every file (also names without a point).
//
// A multi-selection of several files is returned in FilePath as the folder followed by
// the chosen names, each separated by a NUL character; a single file is its full path.

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <utility>

class QFileDialog;
class QWidget;

// The dialog flags the callers pass (the behaviour each one selects).
namespace OpenFileFlags {
enum : int32_t {
    OverwritePrompt = 0x2,
    AllowMultiSelect = 0x200,
    PathMustExist = 0x800,
    FileMustExist = 0x1000,
    Explorer = 0x80000,
    NoDereferenceLinks = 0x100000,
    LongNames = 0x200000,
};
}

class Dialog_Class
{
public:
    Dialog_Class();

    // Appends a filter; its shown description is description, followed by " (" mask ")"
    // when addMaskToDescription is set.
    void AddFileType(const QString& description, const QString& mask, bool addMaskToDescription);
    // The documents the program opens: "All Documents" and one filter a kind (TIFF, PDF, BMP,
    // GIF, JPG, PNG), as description and mask.
    static QList<std::pair<QString, QString>> DocumentImageFilters();
    // Appends DocumentImageFilters, each description followed by its mask.
    void AddDocumentImageTypes();
    int32_t FilterCount() const;
    // The shown descriptions; empty when there is no filter.
    QStringList FilterList() const;
    // Description, NUL, mask, NUL for every filter and one more NUL at the end. Adds the
    // filter "All Files (*.*)" (mask "*.*") first when there is none.
    QString FileTypes();

    int32_t DefaultFilter() const { return m_defaultFilter; }
    // A position below the filter count becomes the default filter and sets
    // DefaultExtension from the first pattern of its mask ("*.tif" gives ".tif"; a
    // pattern without a plain extension, such as "*.*", gives ""); any other position
    // makes the first filter the default and leaves the extension.
    void setDefaultFilter(int32_t position);
    QString DefaultFilterName() const;
    // The first filter with that description (without regard to case), else the first.
    void setDefaultFilterName(const QString& description);

    // The filter chosen in the last save dialog: description, mask, position from 1.
    QString SelectedFilter() const;
    QString SelectedFilterMask() const;
    int32_t SelectedFilterIndex() const { return m_selectedFilterIndex; }
    static constexpr int32_t FolderOpenFlags()
    {
        return OpenFileFlags::LongNames | OpenFileFlags::NoDereferenceLinks | OpenFileFlags::Explorer |
               OpenFileFlags::PathMustExist;
    }

    // The file-open dialog; true unless cancelled.
    [[nodiscard]] bool OpenFile(QWidget* owner, int32_t flags);
    // OpenFile with multi-selection.
    [[nodiscard]] bool OpenFiles(QWidget* owner, int32_t flags);
    // The file-save dialog (asking before a file is overwritten when overwritePrompt is
    // set); records the filter chosen. True unless cancelled.
    [[nodiscard]] bool SaveFile(QWidget* owner, bool overwritePrompt);
    // The folder chooser started at startFolder; the chosen folder, or "" when cancelled.
    // (The chooser has no tree to expand; autoExpand is accepted for the callers.)
    QString BrowseForFolder(QWidget* owner, const QString& title, const QString& startFolder,
                            bool autoExpand);

    const QString& FilePath() const { return m_filePath; }
    void setFilePath(const QString& v) { m_filePath = v; }
    const QString& InitialPath() const { return m_initialPath; }
    void setInitialPath(const QString& v) { m_initialPath = v; }
    const QString& Title() const { return m_title; }
    void setTitle(const QString& v) { m_title = v; }
    const QString& DefaultExtension() const { return m_defaultExtension; }
    void setDefaultExtension(const QString& v) { m_defaultExtension = v; }
    const QString& FileTitle() const { return m_fileTitle; }
    void setFileTitle(const QString& v) { m_fileTitle = v; }
    [[nodiscard]] bool UserCancelled() const { return m_userCancelled; }
    void setUserCancelled(bool v) { m_userCancelled = v; }

    // The name filters the Qt dialog shows, one per filter ("Description (*.tif *.tiff)").
    QStringList NameFilters();

private:
    struct Filter
    {
        QString description; // as shown
        QString mask;
    };
    void ensureFilter();
    [[nodiscard]] bool runFileDialog(QWidget* owner, int32_t flags, bool save);

    QList<Filter> m_filters;
    QString m_filePath;
    QString m_initialPath;
    QString m_title = QStringLiteral("Open File");
    QString m_defaultExtension;
    QString m_fileTitle;
    int32_t m_defaultFilter = 0;
    int32_t m_selectedFilterIndex = 0;
    bool m_userCancelled = false;
};
