#pragma once
// The barcode job of the decode helper (velmora-decode): reads one page area, written by
// the parent as a grey image file, with the readers named, and reports what each finds.
//
//   barcode-read <image file> <symbology mask> <readers, comma separated>
//
// For each reader in turn: one line per barcode (Barcode::formatResultLine), then
// "done<TAB><reader>". When the helper dies in the middle of a reader (zxing-cpp aborts on
// some pages), the parent knows which readers finished and runs the rest again without it.

#include "platform/system/DecodeWorker.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <map>

namespace BarcodeJob {
inline const QString kJobName = QStringLiteral("barcode-read");
inline const QString kDoneLine = QStringLiteral("done");

// Called before each reader runs (tests use it to make a reader misbehave).
using BeforeReader = std::function<void(const QString& reader)>;
int readJob(const QStringList& arguments, const BeforeReader& beforeReader = BeforeReader());

// The helper's jobs of this layer.
std::map<QString, DecodeWorker::Job> jobs();
} // namespace BarcodeJob
