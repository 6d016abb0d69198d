// eRef<T>: a pointer holding one counted reference on an eRefCounter.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Object.h"

template <class T>
class eRef
{
public:
    eRef() : m_p(nullptr) {}
    eRef(T* p) : m_p(p)
    {
        if (m_p)
            m_p->addRef();
    }
    eRef(const eRef& r) : m_p(r.m_p)
    {
        if (m_p)
            m_p->addRef();
    }
    template <class U>
    eRef(const eRef<U>& r) : m_p(r.get())
    {
        if (m_p)
            m_p->addRef();
    }
    ~eRef()
    {
        if (m_p)
            m_p->release();
    }

    eRef& operator=(T* p)
    {
        if (p != m_p)
        {
            // The new reference is taken first, so a new object that only the
            // old one owned stays alive.
            if (p)
                p->addRef();
            T* old = m_p;
            m_p = p;
            if (old)
                old->release();
        }
        return *this;
    }
    eRef& operator=(const eRef& r) { return *this = r.m_p; }

    T* operator->() const { return m_p; }
    T& operator*() const { return *m_p; }
    operator T*() const { return m_p; }
    T* get() const { return m_p; }

    // Gives up the pointer without releasing its reference.
    T* detach()
    {
        T* p = m_p;
        m_p = nullptr;
        return p;
    }

private:
    T* m_p;
};

template <class T>
struct eIsRelocatable<eRef<T>> : std::true_type
{
};
