/*
 * Defines the type records of the attribute classes, giving each its parent, id and whether it is
 * abstract. The parent named here has to match the C++ base class in the header.
 */
#include "engine/core/Attribute.h"

E_TYPE_IMPL(eAttribute, eRefCounter, 0x09070411, TYPE_ABSTRACT, &eObject::handler, nullptr, 0)
E_TYPE_IMPL(eDeprecatedAttribute, eAttribute, 0x09070312, TYPE_CLASS, &eObject::handler, nullptr, 0)
E_TYPE_IMPL(eHiddenAttribute, eAttribute, 0x09070313, TYPE_CLASS, &eObject::handler, nullptr, 0)
E_TYPE_IMPL(eMinMaxStepAttribute, eAttribute, 0x09070314, TYPE_ABSTRACT, &eObject::handler, nullptr, 0)
E_TYPE_IMPL(eIntMinMaxStepAttribute, eMinMaxStepAttribute, 0x09070315, TYPE_CLASS, &eObject::handler, nullptr, 0)
E_TYPE_IMPL(eFloatMinMaxStepAttribute, eMinMaxStepAttribute, 0x09070316, TYPE_CLASS, &eObject::handler, nullptr, 0)
