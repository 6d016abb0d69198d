// eWeakLink<T>: an uncounted pointer to a counted object that reads as null
// once the object is gone. It remembers the object's slot in the global
// object table (registering the object there when it has none) and trusts
// the pointer only while that slot still holds it. Projectiles hold their
// carrier and their target this way: either may be freed mid-flight.
#pragma once

#include "core/Object.h"

template <class T>
class eWeakLink
{
public:
    eWeakLink() = default;

    void set(T* p)
    {
        ptr = p;
        slot = eRefCounter::INDEX_MASK;
        if (p)
        {
            registerObjectInTheObjects(p);
            slot = p->getObjectIndex();
        }
    }
    eWeakLink& operator=(T* p)
    {
        set(p);
        return *this;
    }
    T* get() const
    {
        if (!ptr || slot >= unsigned(theObjects.length()) || theObjects[int(slot)] != ptr)
            return nullptr;
        return ptr;
    }
    operator T*() const { return get(); } // NOLINT: reads like the pointer it stands for
    T* operator->() const { return get(); }

private:
    T* ptr = nullptr;
    unsigned int slot = eRefCounter::INDEX_MASK;
};
