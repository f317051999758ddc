#include "foundation/Globals_Code.h"

#include <QApplication>
#include <QLabel>

namespace Globals_Code {
int Main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    // The start-up sequence and the main window are not built yet: say so plainly.
    QLabel window(QStringLiteral("Velmora\n\nThe start-up sequence and the main window are not built yet."));
    window.setObjectName(QStringLiteral("NotBuilt_Window"));
    window.setAlignment(Qt::AlignCenter);
    window.setWindowTitle(QStringLiteral("Velmora"));
    window.resize(480, 200);
    window.show();
    return app.exec();
}
} // namespace Globals_Code
