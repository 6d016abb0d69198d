#include "scene/CollisionServices.h"

E_TYPE_IMPL(eALBox, eRefCounter, 0x1231325, TYPE_ABSTRACT, &eObject::handler, nullptr, 0)
