#pragma once
// A run ended at one of its recorded steps, as a kill there would end it. The parent test
// starts this test program again, filtered to a child test, with a settings file, the step
// and any further values in the environment; the child loads the settings, installs a hook
// that ends the process with kEndedAtStep at that step, and runs.

#include <QList>
#include <QPair>
#include <QString>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

class VelmoraSettings_Class;

namespace StepChild {

inline constexpr int kEndedAtStep = 77;

// Parent: runs the child test (its "Suite.Name") over the settings file; a failure unless it
// ended at the step. extra: further environment values for the child.
testing::AssertionResult RunEndedAt(const QString& childTest, const QString& settingsFile,
                                    const QString& step, const QList<QPair<QString, QString>>& extra = {});

// Parent: runs the child test over the settings file (given no step) and ends it with
// SIGKILL once killWhen() holds; a failure when the child ends first or it never holds
// within two minutes.
testing::AssertionResult RunKilledWhen(const QString& childTest, const QString& settingsFile,
                                       const std::function<bool()>& killWhen,
                                       const QList<QPair<QString, QString>>& extra = {});

// Child: the settings file and step it was given; empty when this test program was not
// started as a child.
QString GivenSettingsFile();
QString GivenStep();
QString GivenValue(const QString& name);

// Child: ends the process when step is the one it was given (the body of its hook).
void EndIfGivenStep(const QString& step);

// Parent: the environment values that make a child's copies (FileOps) record their named
// temporary files in recordFolder, and make them named (as on a file system that makes no
// nameless files) when named is true. The copy step "copy naming" is reached once a copy
// into targetFolder is whole, just before it takes its name.
QList<QPair<QString, QString>> CopyValues(const QString& recordFolder, bool named, const QString& targetFolder);
// Child: applies CopyValues and ends the process at "copy naming" when that is the given step.
void InstallCopyStep();

// Child: the settings of the given file, loaded and installed as the program's (removed
// again when the result is destroyed). Null (with a test failure) when they do not load.
std::shared_ptr<VelmoraSettings_Class> InstallGivenSettings();

} // namespace StepChild
