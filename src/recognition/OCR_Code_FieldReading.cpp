/*
 * Reads a set of fields from one page in three stages. The calling thread first loads the page and
 * copies what each field needs into plain jobs; worker threads then cut out the zones and run the
 * engine, storing raw events in those jobs. After all workers have joined, the calling thread
 * turns the events into text, applies the field rules and returns the readings in the order
 * requested. Settings objects are touched only in the first and last stages.
 */
#include "recognition/OCR_Code_FieldReading.h"

#include "capture/Image_Code_TiffPages.h"
#include "platform/imaging/ImageControl.h"
#include "platform/ocr/OcrEngine.h"
#include "platform/ocr/OcrEnginePool.h"
#include "recognition/OCR_Code_Services.h"
#include "recognition/OCR_Code_ValidateZone.h"
#include "recognition/OCR_Code_ZoneReader.h"
#include "settings/JobSettings_Class.h"
#include "settings/RootSettings.h"
#include "settings/ZDX_Class.h"
#include "settings/ZDX_Field_Class.h"
#include "settings/ZDX_Fields_Collection.h"
#include "settings/ZDX_TemplatePages.h"

#include <QThread>

#include <atomic>
#include <thread>
#include <vector>

namespace OCR_Code {
namespace {

// What a worker needs of a field, read on the calling thread (settings objects stay there).
struct FieldJob
{
    int32_t fieldIndex = -1;
    ZoneRequest request;
    ZonePreparation prep;
    // Stays false for an index without a field; workers then skip the job, and the last stage
    // reports the missing field.
    bool known = false;
    // Plain-mode readings that would pass the field's confidence threshold are read a
    // second time to confirm them (OcrEngine::confirmZone); 0: not.
    int32_t confirmThreshold = 0;
    // Filled by the worker.
    bool ran = false;
    // Kept raw because turning events into text needs the field object, which only the calling
    // thread uses.
    QList<Ocr::OcrEvent> events;
    QString error;
};

QString fieldLanguage()
{
    JobSettings_Class* job = CurrentJobIfLoaded();
    const OCRLanguage language = OCRLanguageFor(job ? job->OCRDictionary() : QStringLiteral("English"));
    const QString name = Ocr::languageOfNumber(language.number);
    // A language number the engine has no name for falls back to English, as does a missing job
    // through the dictionary name above.
    return name.isEmpty() ? QStringLiteral("eng") : name;
}

} // namespace

QList<FieldReading> ReadPageFields(ZDX_Class& zdx, const QList<int32_t>& fields, const QString& file,
                                   int32_t page, const PageAlignment& alignment, int maxWorkers,
                                   bool panelVisible)
{
    QList<FieldReading> results;
    // The page once: loaded, its resolution normalised, and a 1-bit copy for the fields
    // without a colour range.
    ImageControl loaded;
    loaded.setPageNumber(page);
    const bool pageLoaded = loaded.setFileName(file);
    if (pageLoaded) Image_Code::NormaliseResolution(loaded);
    PixImage bilevel;
    if (pageLoaded) {
        ImageControl reduce;
        reduce.assignImage(loaded.copyImage());
        // Converted once here and shared by the workers, rather than once for each field.
        if (reduce.bitsPerPixel() != 1) reduce.convertTo1Bit(4);
        bilevel = reduce.copyImage();
    }
    // Pages count from 1 and template pages from 0, so page 1 asks for item 0.
    auto templatePage = zdx.TemplatePages().item_index(page - 1);
    const QList<QRect> omitZones = OmitZonesOf(zdx, page);

    std::vector<FieldJob> jobs;
    for (const int32_t index : fields) {
        FieldJob job;
        job.fieldIndex = index;
        auto field = zdx.Fields().item_index(index);
        if (field) {
            job.known = true;
            job.prep = ZonePreparation::fromField(*field);
            job.request.pageFile = file;
            job.request.pageNumber = page;
            job.request.mode = IndexPanelMode;
            job.request.zone = alignment.mapZone(field->GetZoneRect());
            job.request.templateHR = templatePage ? templatePage->HorizontalResolution() : 0;
            job.request.templateVR = templatePage ? templatePage->VerticalResolution() : 0;
            job.request.omitZones = omitZones;
            // Points at the caller's object, which stays valid because the workers are joined
            // before this function returns.
            job.request.alignment = &alignment;
            const ZoneFieldSettings settings = ZoneFieldSettingsOf(*field, panelVisible);
            // A threshold of 0 turns off the confirming second read for discover fields.
            job.confirmThreshold = settings.discover ? 0 : settings.threshold;
        }
        // Unknown fields are added too, so the results keep one entry for each requested index, in
        // the same order.
        jobs.push_back(std::move(job));
    }

    const QString language = fieldLanguage();
    if (pageLoaded && !jobs.empty()) {
        const int cores = std::max(1, QThread::idealThreadCount());
        // No more workers than jobs: with maxWorkers 0, 8 cores and 3 fields, 3 run. The check for
        // empty jobs keeps the upper bound at 1 or more, as clamp requires.
        const int workers = std::clamp(maxWorkers > 0 ? maxWorkers : cores, 1, static_cast<int>(jobs.size()));
        // Each index is handed out once, so a job is written by a single worker and needs no lock.
        // The vector must not grow or shrink while workers run.
        std::atomic<size_t> next{0};
        auto work = [&] {
            QString error;
            OcrEnginePool::Lease engine = OcrEnginePool::instance().acquire(language, &error);
            for (size_t i = next++; i < jobs.size(); i = next++) {
                FieldJob& job = jobs[i];
                if (!job.known) continue;
                if (!engine) {
                    job.error = error;
                    continue;
                }
                ImageControl zone;
                // A field with a colour range needs the page as loaded, since the 1-bit copy has
                // lost its colours.
                const bool shared = !job.prep.hasColourRange();
                zone.assignImage(shared ? bilevel : loaded.copyImage());
                PrepareLoadedZone(zone, nullptr, job.request, job.prep, shared);
                if (!zone.hasImage()) {
                    job.error = QStringLiteral("The zone lies outside the page.");
                    continue;
                }
                Ocr::PageResult run = engine->recognise(zone.image(), Ocr::ZoneMode);
                // Comes before the copying below, so that the job receives the result as it stands
                // after confirmation.
                engine->confirmZone(zone.image(), run, job.confirmThreshold);
                job.ran = run.ok;
                job.error = run.error;
                job.events = run.events;
            }
        };
        std::vector<std::thread> threads;
        // Counts from 1 because the calling thread works too: 3 workers means 2 new threads.
        for (int w = 1; w < workers; ++w)
            threads.emplace_back(work);
        work();
        // Joining makes the workers' writes visible here and ends their use of the locals captured
        // by reference.
        for (std::thread& t : threads)
            t.join();
    }

    // In field order, on the calling thread: the handlers, then the field's rules.
    for (FieldJob& job : jobs) {
        FieldReading reading;
        reading.fieldIndex = job.fieldIndex;
        auto field = zdx.Fields().item_index(job.fieldIndex);
        if (!pageLoaded)
            reading.error = loaded.lastError();
        else if (!field)
            reading.error = QStringLiteral("There is no field %1.").arg(job.fieldIndex);
        else if (!job.ran)
            reading.error = job.error;
        else {
            const ZoneTextResult text =
                ZoneTextFromEvents(job.events, *field, ZoneFieldSettingsOf(*field, panelVisible));
            reading.ok = true;
            reading.text = text.text;
            reading.validationError = text.validationError;
            QString value = text.text;
            if (field->UseDiscover()) {
                // Only what follows the first separator is validated: "A||B" gives "B", and text
                // without one is used whole. The reading's text keeps both parts.
                const qsizetype at = value.indexOf(QStringLiteral("||"));
                value = at >= 0 ? value.mid(at + 2) : value;
            }
            reading.value = ValidateZone(*field, value);
            // Only ever raises the field's flag; a reading without an error leaves an earlier one
            // set.
            if (reading.validationError) field->setValidationError(true);
        }
        results.append(reading);
    }
    return results;
}

} // namespace OCR_Code
