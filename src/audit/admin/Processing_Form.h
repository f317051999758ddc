#pragma once
// The batch window of the BATCH and NOBATCH modes. The batch list itself (its columns,
// the batch commands and their buttons) comes with a later version: for now the window
// says so and shows the library, the signed-on library user and that user's roles. As
// with the batch list, closing the window ends the program.

#include <QPointer>
#include <QWidget>

class QLabel;

class Processing_Form : public QWidget
{
    Q_OBJECT
public:
    explicit Processing_Form(QWidget* parent = nullptr);
    ~Processing_Form() override;

    // The loaded batch window, null when none.
    static Processing_Form* instance();

    QLabel* lblNotice = nullptr;
    QLabel* lblLibrary = nullptr;
    QLabel* lblUser = nullptr;
    QLabel* lblRoles = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    static QPointer<Processing_Form> s_instance;
};
