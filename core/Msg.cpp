/*
 * Compares message names byte for byte, so case matters.
 */
#include "core/Msg.h"

#include <cstring>

E_TYPE_IMPL(eMsg, eRefCounter, 0x1020F040, TYPE_CLASS, &eObject::handler, nullptr, 0)

bool eMsg::equals(const char* n) const
{
    return std::strcmp(name, n) == 0;
}
