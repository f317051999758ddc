#pragma once
// "Registration Point Settings": one registration point of a template page: its box, the
// search area around it, the text to find and the match needed, the clean-up of the
// cropped area, and the anchor found on the template. Test reads the search area with the
// same point reader template alignment uses and shows what it found and where. The dialog
// writes straight into the point (OK, Test and Refresh); saving the ZDX is the ZDX Admin
// window's business.

#include <QDialog>
#include <QList>

#include <cstdint>
#include <memory>

class PageView;
class QCheckBox;
class QLineEdit;
class QPushButton;
class ZDX_Point_Class;

class ZDX_RegoPoint_Form : public QDialog
{
    Q_OBJECT
public:
    explicit ZDX_RegoPoint_Form(QWidget* parent = nullptr);
    ~ZDX_RegoPoint_Form() override;

    // The 1-based template page and the point edited; before ShowDialog.
    void SetupForm(int32_t pageNumber, const std::shared_ptr<ZDX_Point_Class>& point);
    // Loads the controls from the point and shows the dialog modally.
    void ShowDialog();

    // Stores the controls into the point (empty boxes first given their defaults).
    // Takes the boxes into the point (stored by ZDX Admin's OK); false, told to the operator,
    // when a text the settings file cannot hold is in a box or a value could not be taken.
    [[nodiscard]] bool SavePoint();
    void Test_Button_Click();
    void Refresh_Button_Click();
    // The image the point is read from: the debug image, else the template.
    static QString PointImagePath();

    QLineEdit* ZoneLeft_TextBox = nullptr;
    QLineEdit* ZoneTop_TextBox = nullptr;
    QLineEdit* ZoneRight_TextBox = nullptr;
    QLineEdit* ZoneBottom_TextBox = nullptr;
    QLineEdit* SearchAreaPercentage_TextBox = nullptr;
    QCheckBox* PointEnabled_CheckBox = nullptr;
    QLineEdit* SearchText_TextBox = nullptr;
    QLineEdit* MatchPercentage_TextBox = nullptr;
    QLineEdit* FoundText_TextBox = nullptr;
    QLineEdit* X_TextBox = nullptr;
    QLineEdit* Y_TextBox = nullptr;
    QLineEdit* Conf_Textbox = nullptr;
    QCheckBox* ThickenLines_CheckBox = nullptr;
    QCheckBox* ThinLines_CheckBox = nullptr;
    QCheckBox* Despeckle_CheckBox = nullptr;
    QCheckBox* Negate_CheckBox = nullptr;
    QCheckBox* Deskew_CheckBox = nullptr;
    QLineEdit* DespecklePixels_TextBox = nullptr;
    QLineEdit* ResizeHorizontally_TextBox = nullptr;
    QLineEdit* ResizeVertically_TextBox = nullptr;
    QList<QLineEdit*> Colour_Red_Textbox;   // start, end, to
    QList<QLineEdit*> Colour_Green_Textbox; // start, end, to
    QList<QLineEdit*> Colour_Blue_Textbox;  // start, end, to
    PageView* Before_ImagXpress = nullptr;
    PageView* After_ImagXpress = nullptr;
    QPushButton* Test_Button = nullptr;
    QPushButton* Refresh_Button = nullptr;
    QPushButton* OK_Button = nullptr;
    QPushButton* Cancel_Button = nullptr;

protected:
    [[nodiscard]] bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void loadControls();
    void showSearchArea();
    void templateResolution(int32_t* hr, int32_t* vr) const;

    int32_t m_page = 1;
    std::shared_ptr<ZDX_Point_Class> m_point;
};
