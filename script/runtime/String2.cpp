/*
 * Supplies the type information of eString2, using eObject's handler.
 */
#include "script/runtime/String2.h"

E_TYPE_IMPL(eString2, eRefCounter, 0x1320F152, TYPE_CLASS, &eObject::handler, nullptr, 0)
