#pragma once
// Output naming's questions as the program's own dialogs: the one-line question
// (InputBox) and the save dialog (Dialog_Class), both owned by the given window.

#include "output/NamingPrompts.h"

class QWidget;

class NamingPrompts_Dialogs : public NamingPrompts
{
public:
    explicit NamingPrompts_Dialogs(QWidget* owner = nullptr) : m_owner(owner) {}

    QString InputBox(const QString& prompt, const QString& title, const QString& defaultAnswer) override;
    [[nodiscard]] bool SaveFile(const SaveFileRequest& request, QString* chosenPath) override;

private:
    QWidget* m_owner;
};
