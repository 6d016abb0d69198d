// eString (8-bit text) and eStringW (16-bit text, char16_t): one pointer to a
// shared, counted buffer, copied on write. Every empty string shares one static
// empty buffer. Appends reallocate to exactly the size needed.
#pragma once

#include "engine/core/Array.h"

#include <cstddef>
#include <iosfwd>

// The buffer behind a string: count, length, capacity (terminator included),
// then the characters. One heap block of 12 + capacity characters.
template <class C>
struct eStringBufferT
{
    int refCount;
    int length;
    int capacity;

    C* chars() { return reinterpret_cast<C*>(reinterpret_cast<char*>(this) + 12); }
    const C* chars() const { return reinterpret_cast<const C*>(reinterpret_cast<const char*>(this) + 12); }

    void mkRef() { ++refCount; }
    void unRef()
    {
        if (--refCount == 0)
            destroy();
    }

    // A new buffer with count 1, length 0 and the given capacity.
    static eStringBufferT* make(int capacity);
    static eStringBufferT* empty();

private:
    // Frees the buffer at its last reference (never the shared empty one).
    void destroy();
};

// The shared empty buffers, one per character width. They live as long as
// the program and are ready before any static initialiser runs (strings are
// made by static initialisers elsewhere). refCount 1 belongs to no string,
// so an empty buffer is never freed. Declared here so that making, copying
// and dropping a string are inline: scripts, archives and the compiler do
// that millions of times.
template <class C>
struct eEmptyStringStorage
{
    eStringBufferT<C> header;
    C terminator;
};
struct StringState
{
    eEmptyStringStorage<char> empty8 = {{1, 0, 1}, 0};
    eEmptyStringStorage<char16_t> empty16 = {{1, 0, 1}, 0};
};
extern constinit StringState g_string;

template <class C>
inline eStringBufferT<C>* eStringBufferT<C>::empty()
{
    if constexpr (sizeof(C) == 1)
        return &g_string.empty8.header;
    else
        return &g_string.empty16.header;
}

class eStringW;
class eArchive;

class eString
{
public:
    typedef eStringBufferT<char> StringBuffer;

    eString() : m_buf(StringBuffer::empty()) { m_buf->mkRef(); }
    eString(const eString& s) : m_buf(s.m_buf) { m_buf->mkRef(); }
    eString(eString&& s) noexcept : m_buf(s.m_buf)
    {
        s.m_buf = StringBuffer::empty();
        s.m_buf->mkRef();
    }
    eString(const char* text);
    explicit eString(int n);
    eString(char c, int n);
    ~eString() { m_buf->unRef(); }

    // The source's count is raised before the old buffer goes, so that a
    // string assigned to itself keeps its text.
    eString& operator=(const eString& s)
    {
        s.m_buf->mkRef();
        m_buf->unRef();
        m_buf = s.m_buf;
        return *this;
    }
    eString& operator=(eString&& s) noexcept
    {
        StringBuffer* old = m_buf;
        m_buf = s.m_buf;
        s.m_buf = old;
        return *this;
    }
    eString& operator=(const char* text);

    void create(const char* text);
    void create(const char* text, int n); // exactly n bytes
    static StringBuffer* makeStringBuffer(int capacity);

    eString& operator+=(const eString& s);
    eString& operator+=(const char* text);
    eString& operator+=(char c);

    void printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void makeLower();
    int replace(char from, char to);

    eString left(int n) const;
    eString mid(int start, int n) const;
    eString right(int n) const;

    int findChar(char c, int from = 0) const;
    int findLastChar(char c, int from = 0) const;
    int findSubString(const char* s) const;
    bool startsWith(const char* s) const;
    bool startsWith(const eString& s) const;
    bool istartsWith(const char* s) const;
    bool istartsWith(const eString& s) const;

    int length() const { return m_buf->length; }
    bool isEmpty() const { return m_buf->length == 0; }
    const char* c_str() const { return m_buf->chars(); }
    operator const char*() const { return m_buf->chars(); }
    operator char*() { return m_buf->chars(); }
    const char* operator*() const { return m_buf->chars(); }
    char operator[](int i) const { return m_buf->chars()[i]; }

    bool operator==(const eString& s) const
    {
        return m_buf == s.m_buf ||
               (m_buf->length == s.m_buf->length &&
                __builtin_memcmp(m_buf->chars(), s.m_buf->chars(), size_t(m_buf->length)) == 0);
    }
    bool operator==(const char* s) const;
    bool operator!=(const eString& s) const { return !(*this == s); }
    bool operator!=(const char* s) const { return !(*this == s); }
    bool operator<(const eString& s) const;

    StringBuffer* buffer() const { return m_buf; }
    // Takes over a buffer (its count already counts this string).
    static eString adopt(StringBuffer* buf) { return eString(buf, Adopted{}); }

    // Makes this string the sole owner of a buffer with room for extra more
    // characters.
    void copy(int extra);

    // One string reference record of an archive (engine/core/Archive.h).
    static void serialize(eArchive& ar, eString& s);

private:
    struct Adopted
    {
    };
    eString(StringBuffer* buf, Adopted) : m_buf(buf) {}
    StringBuffer* m_buf;
    void append(const char* text, int n);
};

eString operator+(const eString& a, const eString& b);
eString operator+(const eString& a, const char* b);
eString operator+(const char* a, const eString& b);
eString operator+(const eString& a, char c);
eString operator+(char c, const eString& a);
std::ostream& operator<<(std::ostream& os, const eString& s);

class eStringW
{
public:
    typedef eStringBufferT<char16_t> StringBuffer;

    eStringW() : m_buf(StringBuffer::empty()) { m_buf->mkRef(); }
    eStringW(const eStringW& s) : m_buf(s.m_buf) { m_buf->mkRef(); }
    eStringW(eStringW&& s) noexcept : m_buf(s.m_buf)
    {
        s.m_buf = StringBuffer::empty();
        s.m_buf->mkRef();
    }
    eStringW(const eString& s);
    eStringW(const char* text);
    eStringW(const char16_t* text);
    explicit eStringW(int n);
    ~eStringW() { m_buf->unRef(); }

    eStringW& operator=(const eStringW& s)
    {
        s.m_buf->mkRef();
        m_buf->unRef();
        m_buf = s.m_buf;
        return *this;
    }
    eStringW& operator=(eStringW&& s) noexcept
    {
        StringBuffer* old = m_buf;
        m_buf = s.m_buf;
        s.m_buf = old;
        return *this;
    }
    eStringW& operator=(const char16_t* text);

    void create(const char16_t* text);
    void create(const char16_t* text, int n);
    void empty();

    eStringW& operator+=(const eStringW& s);
    eStringW& operator+=(char16_t c);

    // Formats 8-bit text and widens it.
    void printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void makeUpper();
    int replace(char16_t from, char16_t to);

    eStringW left(int n) const;
    eStringW mid(int start, int n) const;
    eStringW right(int n) const;

    int findChar(char16_t c, int from = 0) const;
    int findSubString(const char16_t* s) const;

    // Narrowed to 8 bits (U+2019 becomes an apostrophe).
    eString toString() const;

    int length() const { return m_buf->length; }
    bool isEmpty() const { return m_buf->length == 0; }
    const char16_t* c_str() const { return m_buf->chars(); }
    operator const char16_t*() const { return m_buf->chars(); }
    operator char16_t*() { return m_buf->chars(); }
    const char16_t* operator*() const { return m_buf->chars(); }
    char16_t operator[](int i) const { return m_buf->chars()[i]; }

    bool operator==(const eStringW& s) const;
    bool operator!=(const eStringW& s) const { return !(*this == s); }
    bool operator<(const eStringW& s) const;

    StringBuffer* buffer() const { return m_buf; }
    // Takes over a buffer (its count already counts this string).
    static eStringW adopt(StringBuffer* buf) { return eStringW(buf, Adopted{}); }
    void copy(int extra);

private:
    struct Adopted
    {
    };
    eStringW(StringBuffer* buf, Adopted) : m_buf(buf) {}
    StringBuffer* m_buf;
    void append(const char16_t* text, int n);
};

eStringW operator+(const eStringW& a, const eStringW& b);
eStringW operator+(const eStringW& a, char16_t c);
eStringW operator+(char16_t c, const eStringW& a);

template <>
struct eIsRelocatable<eString> : std::true_type
{
};
template <>
struct eIsRelocatable<eStringW> : std::true_type
{
};

// ---------------------------------------------------------------------------
// Utilities on zero-terminated text. White space is tab, line feed, vertical
// tab, form feed, carriage return and space; case folding is ASCII only.

bool strstarts(const char* s, const char* p);
bool stristarts(const char* s, const char* p);
bool striends(const char* s, const char* q);
const char* stristr(const char* s, const char* p);
char* strrtrim(char* s);
const char* strltrim(const char* s);
char* strtrim(char* s);
char16_t* wcstrim(char16_t* s);
eString trimString(const eString& s, int n);
eString replaceSubstr(eString s, eString what, eString with);
eString concatByToken(const eArray<eString>& parts, char sep);
eArray<eString> splitByToken(eString s, char sep);

// Wildcard match: '?' one character, '*' any run. Case-sensitive, like the
// two variants that keep its name.
bool strmatch(const char* s, const char* pattern);
bool strimatch(const char* s, const char* pattern);
bool strmatch(const char* s, const char* pattern, bool);

// 8-bit and 16-bit conversions.
char16_t* wcscpystr(char16_t* dst, const char* src);                   // zero-extends
char16_t* wcsncpystr(char16_t* dst, const char* src, unsigned long n); // sign-extends
char* strcpywcs(char* dst, const char16_t* src);                       // low 8 bits; U+2019 -> '
int wcsncmpstr(const char16_t* a, const char* b, unsigned long n);     // sign-extends b
size_t wcslen16(const char16_t* s);
int wcscmp16(const char16_t* a, const char16_t* b);
bool isWhiteSpace(int c);
