// eArray<T>: a growable array with an explicit count and capacity.
//
// When an append finds the storage full, the capacity becomes 2 x (count + 1):
// 2, 6, 14, 30, ... Items are relocated by copying their bytes when the
// storage moves, which every engine element type (plain values, pointers,
// eRef, eString, eStringW and records of these) survives. Types that do not
// say so (eIsRelocatable) are moved one by one instead.
#pragma once

#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

// Types whose bytes may be moved to a new place without running a
// constructor or destructor. Specialised by eRef, eString and eStringW;
// records made only of such members may specialise it too.
template <class T>
struct eIsRelocatable : std::bool_constant<std::is_trivially_copyable_v<T>>
{
};

template <class T>
class eArray
{
public:
    int count;
    int capacity;
    T* items;

    constexpr eArray() : count(0), capacity(0), items(nullptr) {}
    explicit eArray(int n) : count(0), capacity(n), items(n ? allocate(n) : nullptr) {}

    eArray(const eArray& other) : count(0), capacity(0), items(nullptr)
    {
        if (other.count)
        {
            items = allocate(other.count);
            capacity = other.count;
            for (int i = 0; i < other.count; ++i)
                new (items + i) T(other.items[i]);
            count = other.count;
        }
    }

    eArray(eArray&& other) noexcept : count(other.count), capacity(other.capacity), items(other.items)
    {
        other.count = other.capacity = 0;
        other.items = nullptr;
    }

    eArray& operator=(const eArray& other)
    {
        if (this != &other)
        {
            eArray copy(other);
            swap(copy);
        }
        return *this;
    }

    eArray& operator=(eArray&& other) noexcept
    {
        if (this != &other)
        {
            empty();
            swap(other);
        }
        return *this;
    }

    ~eArray() { empty(); }

    void swap(eArray& other) noexcept
    {
        std::swap(count, other.count);
        std::swap(capacity, other.capacity);
        std::swap(items, other.items);
    }

    // Appends a copy of x; returns its index.
    int add(const T& x)
    {
        if (count + 1 > capacity)
        {
            // x may live inside this array: copy it before the storage moves.
            T keep(x);
            reallocate(2 * (count + 1));
            new (items + count) T(std::move(keep));
        }
        else
        {
            new (items + count) T(x);
        }
        return count++;
    }
    int push(const T& x) { return add(x); }

    // Makes room for one more item and returns its place, not yet constructed.
    void* appendSlot()
    {
        if (count + 1 > capacity)
            reallocate(2 * (count + 1));
        return items + count++;
    }

    // Ensures room for n more items.
    void grow(int n)
    {
        if (capacity < count + n)
            reallocate(2 * (count + n));
    }

    // Reallocates to exactly n places; items beyond n are destroyed.
    void resize(int n)
    {
        if (n == capacity)
            return;
        if (n < count)
        {
            for (int i = n; i < count; ++i)
                items[i].~T();
            count = n;
        }
        reallocate(n);
    }

    void empty()
    {
        for (int i = 0; i < count; ++i)
            items[i].~T();
        ::operator delete[](static_cast<void*>(items));
        items = nullptr;
        count = capacity = 0;
    }

    // Removes item i, keeping the order of the others.
    void cutByIndex(int i)
    {
        items[i].~T();
        moveDown(i);
    }

    // Removes the last item and returns it.
    T pop()
    {
        T last(std::move(items[count - 1]));
        items[count - 1].~T();
        --count;
        return last;
    }

    T& operator[](int i) { return items[i]; }
    const T& operator[](int i) const { return items[i]; }
    T get(int i) const { return items[i]; }
    T* table() { return items; }
    const T* table() const { return items; }
    int length() const { return count; }
    bool isEmpty() const { return count == 0; }

    int find(const T& x) const
    {
        for (int i = 0; i < count; ++i)
            if (items[i] == x)
                return i;
        return -1;
    }

    // Quicksort by T's operator<. Not stable.
    void sort()
    {
        if (count > 1)
            quicksort(0, count - 1);
    }

    T* begin() { return items; }
    T* end() { return items + count; }
    const T* begin() const { return items; }
    const T* end() const { return items + count; }

private:
    static T* allocate(int n) { return static_cast<T*>(::operator new[](sizeof(T) * size_t(n))); }

    void reallocate(int newCapacity)
    {
        T* fresh = newCapacity ? allocate(newCapacity) : nullptr;
        int keep = count < newCapacity ? count : newCapacity;
        if constexpr (eIsRelocatable<T>::value)
        {
            if (keep && fresh)
                std::memcpy(static_cast<void*>(fresh), static_cast<const void*>(items), sizeof(T) * size_t(keep));
        }
        else
        {
            for (int i = 0; i < keep; ++i)
            {
                new (fresh + i) T(std::move(items[i]));
                items[i].~T();
            }
        }
        for (int i = keep; i < count; ++i)
            items[i].~T();
        ::operator delete[](static_cast<void*>(items));
        items = fresh;
        capacity = newCapacity;
        count = keep;
    }

    // Closes the gap left at i by a destroyed item.
    void moveDown(int i)
    {
        if constexpr (eIsRelocatable<T>::value)
        {
            std::memmove(static_cast<void*>(items + i), static_cast<const void*>(items + i + 1),
                         sizeof(T) * size_t(count - i - 1));
        }
        else
        {
            for (int j = i; j + 1 < count; ++j)
            {
                new (items + j) T(std::move(items[j + 1]));
                items[j + 1].~T();
            }
        }
        --count;
    }

    void quicksort(int lo, int hi)
    {
        while (lo < hi)
        {
            T pivot(items[lo + (hi - lo) / 2]);
            int i = lo, j = hi;
            while (i <= j)
            {
                while (items[i] < pivot)
                    ++i;
                while (pivot < items[j])
                    --j;
                if (i <= j)
                {
                    std::swap(items[i], items[j]);
                    ++i;
                    --j;
                }
            }
            // Recurse into the smaller half to bound the stack depth.
            if (j - lo < hi - i)
            {
                quicksort(lo, j);
                lo = i;
            }
            else
            {
                quicksort(i, hi);
                hi = j;
            }
        }
    }
};

// Append-slot placement: new (array) T(...) constructs the new last item.
template <class T>
inline void* operator new(size_t, eArray<T>& array, void*)
{
    return array.appendSlot();
}
template <class T>
inline void operator delete(void*, eArray<T>&, void*)
{
}
