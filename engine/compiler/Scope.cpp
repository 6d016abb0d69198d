/*
 * Keeps a scope's instances in a list that it owns and finds them by name through a hash table of
 * list positions. addInstance appends, enlarges the table when needed and has indexInstance enter
 * the position; findInstanceByName follows the same probe path to a match or an empty slot.
 */
#include "engine/compiler/Scope.h"

#include "engine/compiler/InstanceInfo.h"

#include <cstdint>

E_TYPE_IMPL(Scope, eRefCounter, 0x5090419, TYPE_CLASS, &eObject::handler, nullptr, 0)

Scope::~Scope()
{
    for (InstanceInfo* info : instances)
    {
        info->name = eString();
        delete info;
    }
}

namespace
{
uint32_t hashOfName(const char* s)
{
    uint32_t h = 2166136261u;
    for (; *s; ++s)
        h = (h ^ static_cast<unsigned char>(*s)) * 16777619u;
    return h;
}
} // namespace

// The probe loop relies on addInstance keeping at least half the slots empty. A name must not
// change once indexed, since its hash chose the slot.
void Scope::indexInstance(int position)
{
    const uint32_t mask = uint32_t(m_byName.count - 1);
    const char* name = instances[position]->name.c_str();
    for (uint32_t at = hashOfName(name) & mask;; at = (at + 1) & mask)
    {
        const int held = m_byName[int(at)];
        if (held == 0)
        {
            m_byName[int(at)] = position + 1;
            return;
        }
        if (instances[held - 1]->name == name)
            return; // a later instance of a name is never the one found
    }
}

int Scope::addInstance(InstanceInfo* info)
{
    instances.add(info);
    const int position = instances.count - 1;
    // The ninth instance makes 18 > 16, so the table grows from 16 to 32 slots. The mask changes
    // with the size, so the positions are all entered again, in list order to keep the first of
    // equal names.
    if (2 * instances.count > m_byName.count)
    {
        int size = m_byName.count ? 2 * m_byName.count : 16;
        while (2 * instances.count > size)
            size *= 2;
        m_byName.empty();
        for (int i = 0; i < size; ++i)
            m_byName.add(0);
        for (int i = 0; i < instances.count; ++i)
            indexInstance(i);
    }
    else
        indexInstance(position);
    return position;
}

InstanceInfo* Scope::findInstanceByName(const char* name) const
{
    if (m_byName.count == 0)
        return nullptr;
    const uint32_t mask = uint32_t(m_byName.count - 1);
    for (uint32_t at = hashOfName(name) & mask;; at = (at + 1) & mask)
    {
        const int held = m_byName[int(at)];
        if (held == 0)
            return nullptr;
        if (instances[held - 1]->name == name)
            return instances[held - 1];
    }
}
