/*
 * Builds the common parts of a message window: CreateLabels makes the two labels, LayOut places
 * them above the buttons, and Apply gives the icon label a picture from the current application
 * style or hides it.
 */
#include "forms/MessageIcon.h"

#include "foundation/MsgBox.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QStyle>

namespace MessageIcon {
bool Apply(QLabel& label, int32_t style)
{
    QStyle::StandardPixmap pixmap;
    switch (style) {
    case MsgBoxStyle::Critical:
        pixmap = QStyle::SP_MessageBoxCritical;
        break;
    case MsgBoxStyle::Exclamation:
        pixmap = QStyle::SP_MessageBoxWarning;
        break;
    case MsgBoxStyle::Information:
        pixmap = QStyle::SP_MessageBoxInformation;
        break;
    default:
        // Clearing as well as hiding drops a picture left by an earlier call on the same label.
        label.clear();
        label.hide();
        return false;
    }
    const int size = QApplication::style()->pixelMetric(QStyle::PM_MessageBoxIconSize);
    label.setPixmap(QApplication::style()->standardIcon(pixmap).pixmap(size, size));
    label.show();
    return true;
}
} // namespace MessageIcon

void MessageIcon::LayOut(QWidget& window, QLabel* icon, QLabel* message, QLayout* buttons)
{
    auto* layout = new QGridLayout(&window);
    layout->addWidget(icon, 0, 0);
    layout->addWidget(message, 0, 1);
    layout->setColumnStretch(1, 1);
    layout->addLayout(buttons, 1, 0, 1, 2);
    // The window follows the layout's size hint, so it fits the wrapped message and the user
    // cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void MessageIcon::CreateLabels(QWidget& window, QLabel*& icon, QLabel*& message, int minimumWidth)
{
    icon = new QLabel(&window);
    icon->setObjectName(QStringLiteral("Icon_Image"));
    icon->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    message = new QLabel(&window);
    message->setObjectName(QStringLiteral("Message_Label"));
    message->setWordWrap(true);
    message->setMinimumWidth(minimumWidth);
    // Plain text shows characters such as < in a message literally instead of reading them as
    // markup.
    message->setTextFormat(Qt::PlainText);
}
