#pragma once
// The Meridio module's windows, drawn here for its stand-in (platform/dms/meridio): the
// category lookup and the container browse (the pick-one list of TrimClientWindows.h,
// placed where the module says and its place handed back), and the keyword picker. All are
// shown modally through ShowModal, so tests answer them by their controls.

#include "platform/dms/meridio/MeridioModule.h"

#include <QDialog>
#include <QList>

class QListWidget;
class QPushButton;

// The keyword picker: every keyword in lstKeywords as a check box ("name (id)"), the
// preselected ones ticked; "OK" (OK_Button) and "Cancel" (Cancel_Button).
class MeridioKeywordPicker_Dialog : public QDialog
{
    Q_OBJECT
public:
    MeridioKeywordPicker_Dialog(const QList<Meridio::ListItem>& keywords, const QList<int32_t>& preselected,
                                QWidget* parent = nullptr);

    // Ticks (or unticks) the keyword of that name; false when none has it.
    [[nodiscard]] bool tick(const QString& name, bool ticked = true);
    // The indexes of the ticked keywords, in list order.
    QList<int32_t> ticked() const;

    QListWidget* lstKeywords = nullptr;
    QPushButton* OK_Button = nullptr;
    QPushButton* Cancel_Button = nullptr;
};

// Makes the windows above the module's windows (Meridio::SetClientWindows).
void InstallMeridioClientWindows();
