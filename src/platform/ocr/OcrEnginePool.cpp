#include "platform/ocr/OcrEnginePool.h"

#include <QCoreApplication>
#include <QMutexLocker>

namespace {
void clearPoolAtExit()
{
    OcrEnginePool::instance().clear();
}
} // namespace

void OcrEnginePool::Return::operator()(OcrEngine* engine) const
{
    if (pool)
        pool->giveBack(engine);
    else
        delete engine;
}

OcrEnginePool& OcrEnginePool::instance()
{
    static OcrEnginePool* pool = [] {
        auto* p = new OcrEnginePool;
        // Engines end while the application object goes, before the statics of the
        // program and of the OCR library are torn down. Without an application object the
        // pool lives on to the end of the process.
        if (QCoreApplication::instance()) qAddPostRoutine(clearPoolAtExit);
        return p;
    }();
    return *pool;
}

OcrEnginePool::~OcrEnginePool()
{
    clear();
}

OcrEnginePool::Lease OcrEnginePool::acquire(const QString& language, QString* error)
{
    {
        QMutexLocker lock(&m_mutex);
        auto it = m_idle.find(language);
        if (it != m_idle.end() && !it->second.empty()) {
            OcrEngine* engine = it->second.back().release();
            it->second.pop_back();
            m_leased.insert(engine, m_generation);
            return Lease(engine, Return{this});
        }
    }
    // Made outside the lock: starting an engine takes a while, and other threads may
    // take idle engines of other languages meanwhile.
    auto engine = std::make_unique<OcrEngine>();
    bool started = false;
    {
        // Engines start one at a time: Tesseract's start-up sets process-wide parameters
        // and tables, which workers starting together would write at once.
        static QMutex startLock;
        QMutexLocker starting(&startLock);
        started = engine->init(language);
    }
    if (!started) {
        if (error) *error = engine->lastError();
        return Lease(nullptr, Return{this});
    }
    QMutexLocker lock(&m_mutex);
    ++m_created[language];
    m_leased.insert(engine.get(), m_generation);
    return Lease(engine.release(), Return{this});
}

void OcrEnginePool::giveBack(OcrEngine* engine)
{
    if (!engine) return;
    std::unique_ptr<OcrEngine> owned(engine);
    QMutexLocker lock(&m_mutex);
    const quint64 generation = m_leased.take(engine);
    if (generation != m_generation || !engine->isReady()) return; // ended here, outside the pool
    m_idle[engine->language()].push_back(std::move(owned));
}

int OcrEnginePool::created(const QString& language) const
{
    QMutexLocker lock(&m_mutex);
    return m_created.value(language);
}

int OcrEnginePool::idle(const QString& language) const
{
    QMutexLocker lock(&m_mutex);
    auto it = m_idle.find(language);
    return it == m_idle.end() ? 0 : int(it->second.size());
}

void OcrEnginePool::clear()
{
    std::map<QString, std::vector<std::unique_ptr<OcrEngine>>> idle;
    {
        QMutexLocker lock(&m_mutex);
        idle.swap(m_idle);
        ++m_generation;
    }
    idle.clear();
}
