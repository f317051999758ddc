#pragma once
// Engines kept alive and reused, per language.
//
// acquire() hands out an idle engine of the language, or makes one when all are busy;
// the lease gives it back when it goes out of scope. So a worker thread holds one engine
// for its whole run, and the next run of the same language starts at once. Engines are
// ended when the application object goes (or by clear()), before the library's own
// statics are torn down. Thread-safe.

#include "platform/ocr/OcrEngine.h"

#include <QHash>
#include <QMutex>
#include <QString>

#include <map>
#include <memory>
#include <vector>

class OcrEnginePool
{
public:
    struct Return
    {
        OcrEnginePool* pool = nullptr;
        void operator()(OcrEngine* engine) const;
    };
    using Lease = std::unique_ptr<OcrEngine, Return>;

    static OcrEnginePool& instance();

    // An engine for the language, or null with *error (language data missing...).
    Lease acquire(const QString& language, QString* error = nullptr);

    // Engines made for the language so far, and those idle now.
    int created(const QString& language) const;
    int idle(const QString& language) const;

    // Ends every idle engine (busy ones are ended when given back).
    void clear();

    OcrEnginePool() = default;
    ~OcrEnginePool();
    OcrEnginePool(const OcrEnginePool&) = delete;
    OcrEnginePool& operator=(const OcrEnginePool&) = delete;

private:
    void giveBack(OcrEngine* engine);

    mutable QMutex m_mutex;
    std::map<QString, std::vector<std::unique_ptr<OcrEngine>>> m_idle;
    QHash<QString, int> m_created;
    quint64 m_generation = 0; // engines of an older generation are ended when given back
    QHash<const OcrEngine*, quint64> m_leased;
};
