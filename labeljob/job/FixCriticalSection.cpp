#include "FixCriticalSection.h"

namespace norva {

TFixCriticalSection& TFixCriticalSection::global()
{
    // Never destroyed: a job still running while the process exits may hold it.
    static TFixCriticalSection* lock = new TFixCriticalSection;
    return *lock;
}

} // namespace norva
