// Proxy uploads stop at sound emitters: an emitter's own samples are what it
// loads (the sample loading itself belongs to the sound library, not here
// yet), and proxies below it stay as they are.
#include "core/MemoryTracker.h"
#include "scene/Proxy.h"
#include "sound/SndEmiter.h"

namespace {

bool uploadSamples(eNode* node)
{
    if (!node->instanceOf(&eSndEmiter::_TypeInfo))
        return false;
    static eMemoryTracker::Entry* cache = nullptr;
    eMemoryTrackerScope scope("eSndEmiter::uploadSamples", cache);
    return true;
}

} // namespace

void installProxySamples()
{
    eProxy::_Hooks.uploadSamples = &uploadSamples;
}
