#pragma once
// The folder of the program the build made (build/src beside this build's build/tests),
// with what the build puts beside the program: the shipped Default.cfg and the standard
// spelling dictionaries, where the OCR language step looks for them.

#include <QCoreApplication>
#include <QDir>
#include <QString>

inline QString BuildProgramFolder()
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../src"));
}
