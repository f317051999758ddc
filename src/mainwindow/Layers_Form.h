#pragma once
// "Annotation Layers": the layers of the page in the main window's page view, one row a
// layer (the last layer of the chain on top, numbered 1), the check mark its visible
// switch; "&Show" and "&Hide" switch every layer, "&Delete" deletes them all after asking.
// Modeless and on top of every window while open; its position is kept under "Layers".
// Keys typed in it move through the main window's pages.

#include <QWidget>

#include <cstdint>

class Main_Form;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class Layers_Form : public QWidget
{
    Q_OBJECT
public:
    explicit Layers_Form(Main_Form* owner);
    ~Layers_Form() override;

    // Rebuilds the list from the page view's layers. Unless keepFocus, and while the
    // window is visible, the focus goes into txtDummy.
    void RefreshLayerList(bool keepFocus);

    QTreeWidget* Layers_ListView = nullptr;
    QPushButton* Show_Button = nullptr;
    QPushButton* Hide_Button = nullptr;
    QPushButton* Delete_Button = nullptr;
    QLineEdit* txtDummy = nullptr;

    // Sub-items of a row.
    static constexpr int kRowNumberColumn = 1;
    static constexpr int kHandleColumn = 2;

Q_SIGNALS:
    // The operator closed the window (the palette's "Layers" button is released).
    void closedByOperator();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    [[nodiscard]] bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Layers_ListView_ItemChanged(QTreeWidgetItem* item);
    void Layers_ListView_ItemClicked(QTreeWidgetItem* item);
    void Show_Button_Click();
    void Hide_Button_Click();
    void Delete_Button_Click();
    void txtDummy_KeyDown(int key, Qt::KeyboardModifiers modifiers);
    void setOnTop(bool on);

    Main_Form* m_owner;
    bool m_refreshing = false;
    // The check box of a row was toggled by the click now being handled.
    bool m_checkToggled = false;
};
