#include "FixCriticalSection.h"

#include <QHash>
#include <memory>

namespace norva {

TFixCriticalSection& TFixCriticalSection::doDestino(const QString& destino)
{
    static std::mutex lock;
    // Never destroyed: a job still running while the process exits may hold one.
    static auto* travas = new QHash<QString, std::shared_ptr<TFixCriticalSection>>;
    std::lock_guard guard(lock);
    std::shared_ptr<TFixCriticalSection>& trava = (*travas)[destino];
    if (!trava)
        trava = std::make_shared<TFixCriticalSection>();
    return *trava;
}

} // namespace norva
