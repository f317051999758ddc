#pragma once
// "Barcode Settings": how barcode recognition finds a separating or naming barcode, for
// one of three owners: a job's first or second document barcode ("Doc (1)", "Doc (2)"),
// a job's batch header barcode ("Batch (1)"), or a routing type. The window reads the
// owner's properties, is shown modally and, unless cancelled, writes them back into the
// same object; the owner's own save stores them.

#include "forms/SettingsControlBinding.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <array>
#include <functional>
#include <cstdint>

class JobSettings_Class;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class Route_Class;
class SettingsObject;

class BarcodeSettings_Form : public QDialog
{
    Q_OBJECT
public:
    explicit BarcodeSettings_Form(QWidget* parent = nullptr);

    // Document barcode 1 or 2 of a job ("Document Barcode Settings").
    static void ShowForScan(JobSettings_Class& job, int32_t barcodeNumber, QWidget* parent = nullptr);
    // The batch header barcode of a job ("Batch (1) Header Barcode Settings").
    static void ShowForScanBH(JobSettings_Class& job, QWidget* parent = nullptr);
    // The barcode of a routing type ("Document Barcode Settings").
    static void ShowForRouting(Route_Class& route, QWidget* parent = nullptr);

    [[nodiscard]] bool UserCancelled() const { return m_cancelled; }
    // Value #1's mask, columns and file name, and the page count always; the argument for
    // value #1's sub folder, value #2 and the CSV controls.
    void EnableControls(bool enable);
    void OK_Button_Click();
    void Cancel_Button_Click();

    // The 21 fixed symbologies, in list order.
    static QStringList BarcodeTypes();

    QComboBox* lstType = nullptr;
    QList<QRadioButton*> optLocation; // Anywhere, Top, Middle, Bottom, Corners
    QLineEdit* txtStartsWith = nullptr;
    QLineEdit* txtMinLength = nullptr;
    QLineEdit* txtMaxLength = nullptr;
    std::array<QCheckBox*, 2> chkUseColumnMask{};
    std::array<QLineEdit*, 2> txtStartColumn{};
    std::array<QLineEdit*, 2> txtEndColumn{};
    std::array<QCheckBox*, 2> chkAsFileName{};
    std::array<QCheckBox*, 2> chkAsSubFolder{};
    QCheckBox* chkWriteCSV = nullptr;
    QLabel* lblDelimiter = nullptr;
    QLineEdit* txtDelimiter = nullptr;
    QLabel* lblFixedPageCount = nullptr;
    QLineEdit* txtFixedPageCount = nullptr;
    QPushButton* OK_Button = nullptr;
    QPushButton* Cancel_Button = nullptr;

private:
    // The owner's key of each control (-1: the owner has none), in the order of the rows:
    // type, location, starts with, min, max, then value #1 and #2 (mask, start, end, file
    // name, sub folder), CSV, delimiter, fixed page count.
    using KeyRow = std::array<int, 18>;
    static void run(SettingsObject& owner, const KeyRow& keys, bool jobOwner, int csvMode, const QString& caption,
                    const QString& loadName, const QString& saveName, QWidget* parent);
    // The controls bound to the owner's keys, in the order of the rows (those without a key
    // left out).
    QList<SettingsControlBinding> bindings(const KeyRow& keys);
    [[nodiscard]] bool load(SettingsObject& owner, const KeyRow& keys, bool jobOwner,
                            const QString& procedure);
    // False when a control's value could not be stored (logged).
    [[nodiscard]] bool save(SettingsObject& owner, const KeyRow& keys, const QString& procedure);

    bool m_cancelled = true;
    // OK's save into the owner, set by run: the window closes only once it is done.
    std::function<bool()> m_save;
};
