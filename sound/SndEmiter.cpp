#include "sound/SndEmiter.h"

// Never made by class id: only its kinds are.
E_TYPE_IMPL(eSndEmiter, eTransform, 0x12345567, TYPE_ABSTRACT, &eTransform::handler, nullptr, 0)
