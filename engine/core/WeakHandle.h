// eWeakHandle<T>: an uncounted pointer to a counted object that reads as
// null once the object is gone. It keeps the object's slot in the global
// object table (registering the object there when it has none) and trusts
// the pointer only while that slot still holds it. Gadgets that follow
// objects they do not own (a link target, a copy source, the selection) and
// projectiles (their carrier and target, either of which may be freed
// mid-flight) hold their objects this way, so a freed object is never
// touched again.
#pragma once

#include "engine/core/Object.h"

template <class T>
class eWeakHandle
{
public:
    eWeakHandle() = default;
    eWeakHandle(T* p) { set(p); } // NOLINT: reads like the pointer it stands for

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
    eWeakHandle& operator=(T* p)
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
    operator T*() const { return get(); } // NOLINT
    T* operator->() const { return get(); }

private:
    T* ptr = nullptr;
    unsigned int slot = eRefCounter::INDEX_MASK;
};
