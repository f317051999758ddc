#pragma once
// The DocuShare document picker: the operator chooses a collection (Browse Folder, the
// client's collection chooser), then one of its TIFF or PDF documents, and takes it with
// Select File. The caption and the kind of documents listed follow the job's stored browse
// action (0 download: TIFF and PDF; 1, 2, 4 new versions: the kind the job profiles).
//
// Shown modally by the caller over the connection that is ready; the choice is
// PickedDocuShareFile, "title - handle", or "" when the operator closed the window. Its
// place is kept under "AppendToDocuShareFile".

#include <QDialog>
#include <QString>

#include <cstdint>

namespace DocuShare {
class Item;
}
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

class AppendToDocushareFile_Form : public QDialog
{
    Q_OBJECT
public:
    // Entries show the title padded to this width, " - " and the handle.
    static constexpr int kTitleWidth = 160;

    explicit AppendToDocushareFile_Form(QWidget* parent = nullptr);
    ~AppendToDocushareFile_Form() override;

    // Shows the window modally; PickedDocuShareFile afterwards.
    QString Pick();
    QString PickedDocuShareFile;

    void cmdDSBrowseFolder_Click();
    void cmdSelectFile_Click();
    void cmdClose_Click();
    // Lists the documents of every root collection (nothing else calls it).
    void DisplayRootCollection();
    // Adds the collection's documents of the wanted kind to the list.
    void ListCollectionFiles(DocuShare::Item& collection);

    QLineEdit* txtDSFolder = nullptr;
    QListWidget* lstDSFolderContents = nullptr;
    QPushButton* cmdDSBrowseFolder = nullptr;
    QPushButton* cmdSelectFile = nullptr;
    QPushButton* cmdClose = nullptr;
    QLabel* lblFolderContents = nullptr;

private:
    int32_t storedAction() const;
};
