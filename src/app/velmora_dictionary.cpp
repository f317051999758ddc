// The build's dictionary maker: writes a spelling dictionary file from a word list, one
// word a line. The build makes the standard dictionaries beside the program with it.
//   velmora-dictionary WORDLIST DICTIONARY

#include "recognition/SpellingDictionaryFile.h"

#include <QString>
#include <QStringList>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: velmora-dictionary WORDLIST DICTIONARY\n");
        return 2;
    }
    const QString list = QString::fromLocal8Bit(argv[1]);
    const QString dictionary = QString::fromLocal8Bit(argv[2]);
    QStringList leftOut;
    QString error;
    if (!SpellingDictionaryFile::WriteFromWordList(list, dictionary, &leftOut, &error)) {
        std::fprintf(stderr, "velmora-dictionary: %s\n", qPrintable(error));
        return 1;
    }
    if (!leftOut.isEmpty())
        std::printf(
            "velmora-dictionary: %lld words of %s left out of %s (letters outside Windows-1252): %s\n",
            static_cast<long long>(leftOut.size()), qPrintable(list), qPrintable(dictionary),
            qPrintable(leftOut.mid(0, 5).join(QStringLiteral(", "))));
    return 0;
}
