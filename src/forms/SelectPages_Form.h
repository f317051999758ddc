#pragma once
// "Select Pages": a page range for deleting or replacing pages, or an insert position
// and a page count for inserting. The caller prepares the window with SetupForm, shows
// it modally (ShowModal) and then reads FirstPageSelected, LastPageSelected and
// UserCancelled; OK and Cancel only hide the window, so the answers stay readable until
// the caller deletes it. Its position is kept under its own name.
//
// Each page box is bound to an up-down control that holds its value and its limits. A
// typed number reaches the up-down when the box loses the focus (or OK is pressed); an
// out-of-range number turns the box red and disables OK until then.

#include <QDialog>
#include <QString>

#include <cstdint>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// An up-down control: a whole number between a minimum and a maximum, stepped by its
// two arrow buttons. Setting a value outside the limits sets the nearest limit.
class PageUpDown : public QWidget
{
    Q_OBJECT
public:
    explicit PageUpDown(QWidget* parent = nullptr);

    int32_t Min() const { return m_min; }
    int32_t Max() const { return m_max; }
    int32_t Value() const { return m_value; }
    void setRange(int32_t minimum, int32_t maximum);
    // Emits Change when the value changes.
    void setValue(int32_t value);

    QToolButton* Up_Button = nullptr;
    QToolButton* Down_Button = nullptr;

Q_SIGNALS:
    void Change();

private:
    int32_t m_min = 1;
    int32_t m_max = 1;
    int32_t m_value = 1;
};

class SelectPages_Form : public QDialog
{
    Q_OBJECT
public:
    enum class Mode { Delete = 0, Insert = 1, Replace = 2 };

    explicit SelectPages_Form(QWidget* parent = nullptr);
    ~SelectPages_Form() override;

    // Prepares the window: selectType "Delete", "Insert" or "Replace" (any case; also the
    // caption), the proposed first and last page (for Insert: the page to insert before
    // and the number of pages), the document's page count, and whether only one page may
    // be chosen.
    void SetupForm(const QString& selectType, int32_t firstPage, int32_t lastPage, int32_t pageCount,
                   bool singlePageOnly);

    int32_t FirstPageSelected() const;
    int32_t LastPageSelected() const;
    [[nodiscard]] bool UserCancelled() const { return m_userCancelled; }
    Mode mode() const { return m_mode; }

    // The status line for a range: "3 pages will be deleted.", "1 page will be replaced.".
    static QString StatusText(Mode mode, int32_t first, int32_t last);

    void done(int result) override;

    QGroupBox* Select_Frame = nullptr;
    QLabel* FirstPage_Label = nullptr;
    QLabel* LastPage_Label = nullptr;
    QLabel* Status_Label = nullptr;
    QLineEdit* FirstPage_TextBox = nullptr;
    QLineEdit* LastPage_TextBox = nullptr;
    PageUpDown* FirstPage_UpDown = nullptr;
    PageUpDown* LastPage_UpDown = nullptr;
    QPushButton* OK_Button = nullptr;
    QPushButton* Cancel_Button = nullptr;

protected:
    [[nodiscard]] bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FirstPage_UpDown_Change();
    void LastPage_UpDown_Change();
    // The box's text while it is edited: red and OK disabled unless it is a number within
    // its up-down's limits.
    void TextBox_Change(QLineEdit* box, PageUpDown* upDown);
    // Leaving the box: its up-down takes the typed number when it is valid, else the
    // other up-down's value.
    void TextBox_LostFocus(QLineEdit* box, PageUpDown* upDown, PageUpDown* other);
    [[nodiscard]] bool textIsValid(const QLineEdit* box, const PageUpDown* upDown) const;
    void showStatus();
    void OK_Button_Click();
    void Cancel_Button_Click();

    Mode m_mode = Mode::Delete;
    bool m_singlePageOnly = false;
    bool m_userCancelled = true;
};
