// The build's user-guide maker: writes the operator's user guide as a PDF from its Markdown
// source. The build puts the guide beside the program under the name Help > User Guide (F1)
// opens.
//   velmora-userguide GUIDE.md GUIDE.PDF

#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>
#include <QString>
#include <QTextDocument>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: velmora-userguide GUIDE.md GUIDE.PDF\n");
        return 2;
    }
    // No display is needed to lay out text.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString source = QString::fromLocal8Bit(argv[1]);
    const QString target = QString::fromLocal8Bit(argv[2]);

    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "velmora-userguide: cannot read %s: %s\n", qPrintable(source),
                     qPrintable(in.errorString()));
        return 1;
    }
    QTextDocument guide;
    // Plain letters, no ligatures: "fi" stays two letters, so a search for "profiling" in
    // the PDF viewer finds the word.
    QFont font = guide.defaultFont();
    font.setStyleStrategy(QFont::PreferNoShaping);
    guide.setDefaultFont(font);
    guide.setMarkdown(QString::fromUtf8(in.readAll()));

    // The guide replaces an older one only once it is written in full.
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "velmora-userguide: cannot write %s: %s\n", qPrintable(target),
                     qPrintable(out.errorString()));
        return 1;
    }
    {
        QPdfWriter pdf(&out);
        pdf.setTitle(QStringLiteral("Velmora User Guide"));
        pdf.setCreator(QStringLiteral("Velmora"));
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setPageMargins(QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter);
        guide.print(&pdf);
    }
    // A full disk says so at the flush or the sync, which the commit alone passes over.
    if (!out.flush() || ::fsync(out.handle()) != 0) {
        std::fprintf(stderr, "velmora-userguide: cannot write %s: %s\n", qPrintable(target),
                     std::strerror(errno));
        out.cancelWriting();
        return 1;
    }
    if (!out.commit()) {
        std::fprintf(stderr, "velmora-userguide: cannot write %s: %s\n", qPrintable(target),
                     qPrintable(out.errorString()));
        return 1;
    }
    return 0;
}
