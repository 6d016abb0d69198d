// Proxy uploads stop at sound emitters: an emitter loads the samples of its
// sound keys from its folder, and proxies below it stay as they are.
#include "engine/core/MemoryTracker.h"
#include "engine/scene/Proxy.h"
#include "game/sound/SndEmiter.h"

namespace {

bool uploadSamples(eNode* node)
{
    if (!node->instanceOf(&eSndEmiter::_TypeInfo))
        return false;
    static eMemoryTracker::Entry* cache = nullptr;
    eMemoryTrackerScope scope("eSndEmiter::uploadSamples", cache);
    eSndEmiter* emitter = static_cast<eSndEmiter*>(node);
    emitter->getMultiSoundCtrl()->uploadSamples(emitter->_sampleFolder);
    return true;
}

} // namespace

void installProxySamples()
{
    eProxy::_Hooks.uploadSamples = &uploadSamples;
}
