#pragma once
// The DM client's own windows, drawn here for the client stand-in (HummingbirdDm.h): the
// profile form (a new profile's attributes, or a stored document's profile shown read-only)
// and the open-document dialog over the current library's documents. Both are shown modally
// through ShowModal, so tests answer them by filling their controls (found by objectName)
// and clicking their buttons.

#include "platform/dms/hummingbird/HummingbirdDm.h"

#include <QDialog>
#include <QList>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

// The profile form: library and application id (read-only), then one line edit per
// attribute, named "txt_" + the attribute's name ("txt_DOCNAME", "txt_AUTHOR_ID", ...).
class DmProfile_Form : public QDialog
{
    Q_OBJECT
public:
    DmProfile_Form(const HummingbirdDm::ProfileFormData& data, bool readOnly, QWidget* parent = nullptr);

    // The values of the attribute edits, in the form's order.
    QList<std::pair<QString, QString>> attributes() const;

    QLineEdit* txtLibrary = nullptr;
    QLineEdit* txtApplicationId = nullptr;
    QLineEdit* txtDocumentNumber = nullptr;
    QList<QLineEdit*> txtAttributes;
    QPushButton* OK_Button = nullptr;
    QPushButton* Cancel_Button = nullptr;

private:
    QList<QString> m_names;
};

// The open-document dialog: the library's documents (number, name, version) in
// lstDocuments, "Open" (Open_Button) and "Cancel" (Cancel_Button).
class DmOpen_Dialog : public QDialog
{
    Q_OBJECT
public:
    DmOpen_Dialog(const QString& library, const QList<HummingbirdDm::DocumentChoice>& documents,
                  QWidget* parent = nullptr);

    // Selects the row of that document number; false when the list has none.
    [[nodiscard]] bool selectDocument(int32_t number);
    // The number of the selected document, 0 when none is selected.
    int32_t selectedDocument() const;

    QLabel* lblLibrary = nullptr;
    QTreeWidget* lstDocuments = nullptr;
    QPushButton* Open_Button = nullptr;
    QPushButton* Cancel_Button = nullptr;
};

// Makes the windows above the DM client's windows (HummingbirdDm::SetClientWindows).
void InstallDmClientWindows();
