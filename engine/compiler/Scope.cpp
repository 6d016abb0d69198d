#include "engine/compiler/Scope.h"

#include "engine/compiler/InstanceInfo.h"

E_TYPE_IMPL(Scope, eRefCounter, 0x5090419, TYPE_CLASS, &eObject::handler, nullptr, 0)

Scope::~Scope()
{
    for (InstanceInfo* info : instances)
    {
        info->name = eString();
        delete info;
    }
}

int Scope::addInstance(InstanceInfo* info)
{
    instances.add(info);
    return instances.count - 1;
}

InstanceInfo* Scope::findInstanceByName(const char* name) const
{
    for (InstanceInfo* info : instances)
        if (info->name == name)
            return info;
    return nullptr;
}
