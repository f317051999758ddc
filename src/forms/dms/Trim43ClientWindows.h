#pragma once
// The TRIM 4.3 API server's own windows, drawn here for the server stand-in (Trim43Api.h):
// the record type picker, the record search dialog, the pick-one list of found records and
// the confirmation of a record's details before its save. Each is shown modally through
// ShowModal, so tests answer them by filling their controls (found by objectName) and
// clicking their buttons.

#include "platform/dms/trim43/Trim43Api.h"

#include <QDialog>
#include <QList>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTreeWidget;

// The record type picker: the database's record types in lstRecordTypes.
class Trim43RecordType_Dialog : public QDialog
{
    Q_OBJECT
public:
    Trim43RecordType_Dialog(const QList<Trim43::RecordTypeChoice>& types, QWidget* parent = nullptr);

    // Selects the record type of that name; false when the list has none.
    [[nodiscard]] bool selectRecordType(const QString& name);
    int32_t selectedUri() const;

    QListWidget* lstRecordTypes = nullptr;
    QPushButton* OK_Button = nullptr;
    QPushButton* Cancel_Button = nullptr;
};

// The record search: words to find in record numbers and titles (txtSearchText; empty finds
// every record).
class Trim43Search_Dialog : public QDialog
{
    Q_OBJECT
public:
    Trim43Search_Dialog(const QString& text, QWidget* parent = nullptr);

    QLineEdit* txtSearchText = nullptr;
    QPushButton* OK_Button = nullptr;
    QPushButton* Cancel_Button = nullptr;
};

// The pick-one list of found records (number, title) in lstRecords.
class Trim43PickOne_Dialog : public QDialog
{
    Q_OBJECT
public:
    Trim43PickOne_Dialog(const QList<Trim43::RecordChoice>& records, QWidget* parent = nullptr);

    // Selects the record of that number; false when the list has none.
    [[nodiscard]] bool selectRecord(const QString& number);
    int32_t selectedUri() const;

    QTreeWidget* lstRecords = nullptr;
    QPushButton* OK_Button = nullptr;
    QPushButton* Cancel_Button = nullptr;
};

// The confirmation of a new record's details (record type, title, container, file).
class Trim43Confirm_Dialog : public QDialog
{
    Q_OBJECT
public:
    Trim43Confirm_Dialog(const Trim43::RecordDetails& details, QWidget* parent = nullptr);

    QLabel* lblRecordType = nullptr;
    QLabel* lblTitle = nullptr;
    QLabel* lblContainer = nullptr;
    QLabel* lblFile = nullptr;
    QPushButton* OK_Button = nullptr;
    QPushButton* Cancel_Button = nullptr;
};

// Makes the windows above the server's windows (Trim43::SetClientWindows).
void InstallTrim43ClientWindows();
