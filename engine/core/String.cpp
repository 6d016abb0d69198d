#include "engine/core/String.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <ostream>

// ---------------------------------------------------------------------------
// Buffers

constinit StringState g_string;

namespace {

static_assert(offsetof(eEmptyStringStorage<char>, terminator) == 12, "characters follow the 12-byte header");
static_assert(offsetof(eEmptyStringStorage<char16_t>, terminator) == 12, "characters follow the 12-byte header");

template <class C>
size_t textLength(const C* s)
{
    size_t n = 0;
    while (s[n])
        ++n;
    return n;
}

} // namespace

template <class C>
eStringBufferT<C>* eStringBufferT<C>::make(int capacity)
{
    void* block = ::operator new(12 + sizeof(C) * size_t(capacity));
    eStringBufferT* b = static_cast<eStringBufferT*>(block);
    b->refCount = 1;
    b->length = 0;
    b->capacity = capacity;
    b->chars()[0] = 0;
    return b;
}

template <class C>
void eStringBufferT<C>::destroy()
{
    if (this != empty())
        ::operator delete(static_cast<void*>(this));
}

template struct eStringBufferT<char>;
template struct eStringBufferT<char16_t>;

namespace {

// Algorithm shared by both string classes: make the string the sole owner of
// a buffer with room for `extra` more characters. No spare room is kept.
template <class C>
eStringBufferT<C>* makeRoom(eStringBufferT<C>* buf, int extra)
{
    typedef eStringBufferT<C> B;
    if (buf == B::empty())
    {
        if (extra <= 0)
            return buf;
        buf->unRef();
        return B::make(extra + 1);
    }
    if (buf->refCount >= 2)
    {
        buf->unRef();
        B* fresh = B::make(buf->length + extra + 1);
        std::memcpy(fresh->chars(), buf->chars(), sizeof(C) * size_t(buf->length + 1));
        fresh->length = buf->length;
        return fresh;
    }
    if (buf->length + extra < buf->capacity)
        return buf;
    B* fresh = B::make(buf->length + extra + 1);
    std::memcpy(fresh->chars(), buf->chars(), sizeof(C) * size_t(buf->length + 1));
    fresh->length = buf->length;
    ::operator delete(static_cast<void*>(buf));
    return fresh;
}

// A new buffer holding exactly n characters of text, or the empty buffer.
template <class C>
eStringBufferT<C>* bufferOf(const C* text, int n)
{
    typedef eStringBufferT<C> B;
    if (n <= 0)
    {
        B* e = B::empty();
        e->mkRef();
        return e;
    }
    B* b = B::make(n + 1);
    std::memcpy(b->chars(), text, sizeof(C) * size_t(n));
    b->chars()[n] = 0;
    b->length = n;
    return b;
}

template <class C>
int findCharIn(const eStringBufferT<C>* b, C c, int from)
{
    if (from < 0)
        from = 0;
    for (int i = from; i < b->length; ++i)
        if (b->chars()[i] == c)
            return i;
    return -1;
}

template <class C>
int findSubIn(const eStringBufferT<C>* b, const C* s)
{
    int n = int(textLength(s));
    if (n == 0)
        return 0;
    for (int i = 0; i + n <= b->length; ++i)
        if (std::memcmp(b->chars() + i, s, sizeof(C) * size_t(n)) == 0)
            return i;
    return -1;
}

// The clamped range [start, start + n) of a string of length len; callers may
// ask beyond the end and get what there is.
inline void clampRange(int len, int& start, int& n)
{
    if (start < 0)
        start = 0;
    if (start > len)
        start = len;
    if (n < 0)
        n = 0;
    if (n > len - start)
        n = len - start;
}

// The empty buffer, counted for one more string.
template <class C>
eStringBufferT<C>* sharedEmpty()
{
    eStringBufferT<C>* e = eStringBufferT<C>::empty();
    e->mkRef();
    return e;
}

// A new buffer holding a copy of zero-terminated text (none: the empty one).
template <class C>
eStringBufferT<C>* bufferOfText(const C* text)
{
    return text ? bufferOf(text, int(textLength(text))) : sharedEmpty<C>();
}

// The string's buffer becomes a new one holding exactly n characters of text.
// The text may lie inside the current buffer: it is copied before releasing.
template <class C>
void setText(eStringBufferT<C>*& buf, const C* text, int n)
{
    eStringBufferT<C>* fresh = bufferOf(text, n);
    buf->unRef();
    buf = fresh;
}

// Appends n characters of text, growing the buffer to exactly the size needed.
template <class C>
void appendText(eStringBufferT<C>*& buf, const C* text, int n)
{
    if (n <= 0)
        return;
    // Appending a string to itself: the source may move with the buffer, so
    // the old buffer is held until the characters are copied.
    if (text >= buf->chars() && text <= buf->chars() + buf->length)
    {
        eStringBufferT<C>* keep = buf;
        keep->mkRef();
        int offset = int(text - keep->chars());
        buf = makeRoom(buf, n);
        std::memcpy(buf->chars() + buf->length, keep->chars() + offset, sizeof(C) * size_t(n));
        keep->unRef();
    }
    else
    {
        buf = makeRoom(buf, n);
        std::memcpy(buf->chars() + buf->length, text, sizeof(C) * size_t(n));
    }
    buf->length += n;
    buf->chars()[buf->length] = 0;
}

// Replaces every `from` by `to` in the string's own copy; the count replaced.
template <class C>
int replaceChars(eStringBufferT<C>*& buf, C from, C to)
{
    if (from == to)
        return 0;
    buf = makeRoom(buf, 0);
    int n = 0;
    C* p = buf->chars();
    for (int i = 0; i < buf->length; ++i)
        if (p[i] == from)
        {
            p[i] = to;
            ++n;
        }
    return n;
}

// Moves the ASCII letters first..last by `shift` in the string's own copy.
template <class C>
void shiftLetters(eStringBufferT<C>*& buf, C first, C last, int shift)
{
    buf = makeRoom(buf, 0);
    C* p = buf->chars();
    for (int i = 0; i < buf->length; ++i)
        if (p[i] >= first && p[i] <= last)
            p[i] = C(p[i] + shift);
}

template <class C>
bool sameText(const eStringBufferT<C>* a, const eStringBufferT<C>* b)
{
    return a == b || (a->length == b->length && std::memcmp(a->chars(), b->chars(), sizeof(C) * size_t(a->length)) == 0);
}

// Substrings: n characters from start, of a string S.
template <class S>
S piece(const S& s, int start, int n)
{
    S r;
    r.create(s.c_str() + start, n);
    return r;
}

template <class S>
S leftOf(const S& s, int n)
{
    int start = 0;
    clampRange(s.length(), start, n);
    return piece(s, start, n);
}

template <class S>
S midOf(const S& s, int start, int n)
{
    if (unsigned(start) >= unsigned(s.length()) || n == 0)
        return S();
    clampRange(s.length(), start, n);
    return piece(s, start, n);
}

template <class S>
S rightOf(const S& s, int n)
{
    if (n == 0 || unsigned(n) > unsigned(s.length()))
        return S();
    return piece(s, s.length() - n, n);
}

template <class S, class T>
S joined(const S& a, const T& b)
{
    S r(a);
    r += b;
    return r;
}

const int kPrintfBuffer = 2048;

// Formats into tmp; the length written, at most kPrintfBuffer - 1.
int formatText(char (&tmp)[kPrintfBuffer], const char* format, va_list ap)
{
    int n = std::vsnprintf(tmp, sizeof tmp, format, ap);
    if (n < 0)
        n = 0;
    if (n >= kPrintfBuffer)
        n = kPrintfBuffer - 1;
    return n;
}

} // namespace

// ---------------------------------------------------------------------------
// eString

eString::eString(const char* text) : m_buf(bufferOfText(text)) {}

eString::eString(int n) : m_buf(nullptr)
{
    // What "%i" writes, without the formatter: scripts turn numbers into
    // text every frame. The magnitude is taken unsigned so that the most
    // negative int has one too.
    char tmp[12];
    char* end = tmp + sizeof tmp;
    char* p = end;
    unsigned int u = n < 0 ? 0u - unsigned(n) : unsigned(n);
    do
    {
        *--p = char('0' + u % 10);
        u /= 10;
    } while (u);
    if (n < 0)
        *--p = '-';
    m_buf = bufferOf(p, int(end - p));
}

eString::eString(char c, int n) : m_buf(nullptr)
{
    if (n <= 0)
    {
        m_buf = sharedEmpty<char>();
        return;
    }
    m_buf = StringBuffer::make(n + 1);
    std::memset(m_buf->chars(), c, size_t(n));
    m_buf->chars()[n] = 0;
    m_buf->length = n;
}

eString& eString::operator=(const char* text)
{
    create(text);
    return *this;
}

void eString::create(const char* text)
{
    create(text ? text : "", text ? int(std::strlen(text)) : 0);
}

void eString::create(const char* text, int n)
{
    setText(m_buf, text, n);
}

eString::StringBuffer* eString::makeStringBuffer(int capacity)
{
    return StringBuffer::make(capacity);
}

void eString::copy(int extra)
{
    m_buf = makeRoom(m_buf, extra);
}

void eString::append(const char* text, int n)
{
    appendText(m_buf, text, n);
}

eString& eString::operator+=(const eString& s)
{
    append(s.m_buf->chars(), s.m_buf->length);
    return *this;
}

eString& eString::operator+=(const char* text)
{
    if (text)
        append(text, int(std::strlen(text)));
    return *this;
}

eString& eString::operator+=(char c)
{
    append(&c, 1);
    return *this;
}

void eString::printf(const char* format, ...)
{
    char tmp[kPrintfBuffer];
    va_list ap;
    va_start(ap, format);
    int n = formatText(tmp, format, ap);
    va_end(ap);
    create(tmp, n);
}

void eString::makeLower()
{
    shiftLetters(m_buf, 'A', 'Z', 'a' - 'A');
}

int eString::replace(char from, char to)
{
    return replaceChars(m_buf, from, to);
}

eString eString::left(int n) const
{
    return leftOf(*this, n);
}

eString eString::mid(int start, int n) const
{
    return midOf(*this, start, n);
}

eString eString::right(int n) const
{
    return rightOf(*this, n);
}

int eString::findChar(char c, int from) const
{
    return findCharIn(m_buf, c, from);
}

int eString::findLastChar(char c, int from) const
{
    if (from < 0)
        from = 0;
    for (int i = length() - 1; i >= from; --i)
        if (m_buf->chars()[i] == c)
            return i;
    return -1;
}

int eString::findSubString(const char* s) const
{
    return findSubIn(m_buf, s);
}

bool eString::startsWith(const char* s) const
{
    return std::strncmp(m_buf->chars(), s, std::strlen(s)) == 0;
}

bool eString::startsWith(const eString& s) const
{
    return startsWith(s.c_str());
}

bool eString::istartsWith(const char* s) const
{
    return stristarts(m_buf->chars(), s);
}

bool eString::istartsWith(const eString& s) const
{
    return istartsWith(s.c_str());
}

bool eString::operator==(const char* s) const
{
    return std::strcmp(c_str(), s ? s : "") == 0;
}

bool eString::operator<(const eString& s) const
{
    return std::strcmp(c_str(), s.c_str()) < 0;
}

eString operator+(const eString& a, const eString& b)
{
    // One buffer of exactly the joined length, as an append to a copy of a
    // makes, without taking and dropping a's buffer on the way.
    const int n = b.length();
    if (n <= 0)
        return a;
    const int m = a.length();
    eString::StringBuffer* r = eString::makeStringBuffer(m + n + 1);
    std::memcpy(r->chars(), a.c_str(), size_t(m));
    std::memcpy(r->chars() + m, b.c_str(), size_t(n) + 1);
    r->length = m + n;
    return eString::adopt(r);
}

eString operator+(const eString& a, const char* b)
{
    return joined(a, b);
}

eString operator+(const char* a, const eString& b)
{
    return joined(eString(a), b);
}

eString operator+(const eString& a, char c)
{
    return joined(a, c);
}

eString operator+(char c, const eString& a)
{
    return joined(eString(c, 1), a);
}

std::ostream& operator<<(std::ostream& os, const eString& s)
{
    return os.write(s.c_str(), s.length());
}

// ---------------------------------------------------------------------------
// eStringW

eStringW::eStringW(const eString& s) : m_buf(nullptr)
{
    int n = s.length();
    if (n == 0)
    {
        m_buf = sharedEmpty<char16_t>();
        return;
    }
    m_buf = StringBuffer::make(n + 1);
    wcscpystr(m_buf->chars(), s.c_str());
    m_buf->length = n;
}

eStringW::eStringW(const char* text) : eStringW(eString(text)) {}

eStringW::eStringW(const char16_t* text) : m_buf(bufferOfText(text)) {}

eStringW::eStringW(int n) : eStringW(eString(n)) {}

eStringW& eStringW::operator=(const char16_t* text)
{
    create(text);
    return *this;
}

void eStringW::create(const char16_t* text)
{
    create(text ? text : u"", text ? int(wcslen16(text)) : 0);
}

void eStringW::create(const char16_t* text, int n)
{
    setText(m_buf, text, n);
}

void eStringW::empty()
{
    m_buf->unRef();
    m_buf = sharedEmpty<char16_t>();
}

void eStringW::copy(int extra)
{
    m_buf = makeRoom(m_buf, extra);
}

void eStringW::append(const char16_t* text, int n)
{
    appendText(m_buf, text, n);
}

eStringW& eStringW::operator+=(const eStringW& s)
{
    append(s.m_buf->chars(), s.m_buf->length);
    return *this;
}

eStringW& eStringW::operator+=(char16_t c)
{
    append(&c, 1);
    return *this;
}

void eStringW::printf(const char* format, ...)
{
    char tmp[kPrintfBuffer];
    va_list ap;
    va_start(ap, format);
    int n = formatText(tmp, format, ap);
    va_end(ap);
    tmp[n] = 0;
    char16_t wide[kPrintfBuffer];
    wcscpystr(wide, tmp);
    create(wide, n);
}

void eStringW::makeUpper()
{
    shiftLetters(m_buf, u'a', u'z', u'A' - u'a');
}

int eStringW::replace(char16_t from, char16_t to)
{
    return replaceChars(m_buf, from, to);
}

eStringW eStringW::left(int n) const
{
    return leftOf(*this, n);
}

eStringW eStringW::mid(int start, int n) const
{
    return midOf(*this, start, n);
}

eStringW eStringW::right(int n) const
{
    return rightOf(*this, n);
}

int eStringW::findChar(char16_t c, int from) const
{
    return findCharIn(m_buf, c, from);
}

int eStringW::findSubString(const char16_t* s) const
{
    return findSubIn(m_buf, s);
}

eString eStringW::toString() const
{
    int n = length();
    if (n == 0)
        return eString();
    eString::StringBuffer* b = eString::makeStringBuffer(n + 1);
    strcpywcs(b->chars(), m_buf->chars());
    b->length = n;
    return eString::adopt(b);
}

bool eStringW::operator==(const eStringW& s) const
{
    return sameText(m_buf, s.m_buf);
}

bool eStringW::operator<(const eStringW& s) const
{
    return wcscmp16(c_str(), s.c_str()) < 0;
}

eStringW operator+(const eStringW& a, const eStringW& b)
{
    return joined(a, b);
}

eStringW operator+(const eStringW& a, char16_t c)
{
    return joined(a, c);
}

eStringW operator+(char16_t c, const eStringW& a)
{
    eStringW r;
    r.create(&c, 1);
    r += a;
    return r;
}

// ---------------------------------------------------------------------------
// Utilities

namespace {
inline int lowerAscii(int c)
{
    return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c;
}
} // namespace

bool isWhiteSpace(int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool strstarts(const char* s, const char* p)
{
    return std::strncmp(s, p, std::strlen(p)) == 0;
}

bool stristarts(const char* s, const char* p)
{
    for (; *p; ++s, ++p)
        if (lowerAscii(static_cast<unsigned char>(*s)) != lowerAscii(static_cast<unsigned char>(*p)))
            return false;
    return true;
}

bool striends(const char* s, const char* q)
{
    size_t ls = std::strlen(s), lq = std::strlen(q);
    if (lq > ls)
        return false;
    return stristarts(s + ls - lq, q);
}

const char* stristr(const char* s, const char* p)
{
    if (!*s)
        return nullptr;
    for (; *s; ++s)
        if (stristarts(s, p))
            return s;
    return nullptr;
}

char* strrtrim(char* s)
{
    size_t n = std::strlen(s);
    while (n > 0 && isWhiteSpace(static_cast<unsigned char>(s[n - 1])))
        --n;
    s[n] = 0;
    return s;
}

const char* strltrim(const char* s)
{
    while (*s && isWhiteSpace(static_cast<unsigned char>(*s)))
        ++s;
    return s;
}

char* strtrim(char* s)
{
    strrtrim(s);
    return const_cast<char*>(strltrim(s));
}

char16_t* wcstrim(char16_t* s)
{
    size_t n = wcslen16(s);
    while (n > 0 && isWhiteSpace(s[n - 1]))
        --n;
    s[n] = 0;
    while (*s && isWhiteSpace(*s))
        ++s;
    return s;
}

eString trimString(const eString& s, int n)
{
    eString part = n < 0 ? s : s.left(n);
    const char* begin = strltrim(part.c_str());
    int len = int(std::strlen(begin));
    while (len > 0 && isWhiteSpace(static_cast<unsigned char>(begin[len - 1])))
        --len;
    eString r;
    r.create(begin, len);
    return r;
}

eString replaceSubstr(eString s, eString what, eString with)
{
    int at = s.findSubString(what);
    if (at < 0 || what.isEmpty())
        return s;
    return s.left(at) + with + s.mid(at + what.length(), s.length() - at - what.length());
}

eString concatByToken(const eArray<eString>& parts, char sep)
{
    // Room for the whole result first: appending part by part would copy
    // the text built so far each time.
    int text = 0;
    for (const eString& p : parts)
        text += p.length();
    eString r;
    if (text > 0)
        r.copy(text + 2 * parts.count);
    for (const eString& p : parts)
    {
        if (!r.isEmpty())
        {
            r += sep;
            r += ' ';
        }
        r += p;
    }
    return r;
}

eArray<eString> splitByToken(eString s, char sep)
{
    eArray<eString> parts;
    int start = 0;
    for (;;)
    {
        int at = s.findChar(sep, start);
        if (at < 0)
        {
            eString piece;
            piece.create(s.c_str() + start, s.length() - start);
            parts.add(piece);
            return parts;
        }
        eString piece;
        piece.create(s.c_str() + start, at - start);
        parts.add(piece);
        start = at + 1;
    }
}

// The plain recursive reading of the rule (each '*' tries every later
// position of the text) takes exponential time on patterns with many stars,
// and patterns come from data files. This walk keeps only the latest star:
// when the text between two stars is fixed, a later star that fails at every
// position cannot be helped by an earlier star taking more, so its results
// are the recursive ones, in time bounded by text length times pattern length.
// As in that reading, a star followed by more pattern tries the rest only at
// positions before the end of the text (so "ab**" does not match "ab").
bool strmatch(const char* s, const char* pattern)
{
    const char* starRest = nullptr; // the pattern after the latest star
    const char* starText = nullptr; // where the text last tried it
    for (;;)
    {
        char c = *pattern;
        if (c == '*')
        {
            if (pattern[1] == 0)
                return true;
            if (*s != 0)
            {
                starRest = ++pattern;
                starText = s;
                continue;
            }
        }
        else if (c == 0 && *s == 0)
            return true;
        else if (*s != 0 && (c == '?' || c == *s))
        {
            ++s;
            ++pattern;
            continue;
        }
        if (!starRest || *++starText == 0)
            return false;
        s = starText;
        pattern = starRest;
    }
}

bool strimatch(const char* s, const char* pattern)
{
    return strmatch(s, pattern);
}

bool strmatch(const char* s, const char* pattern, bool)
{
    return strmatch(s, pattern);
}

char16_t* wcscpystr(char16_t* dst, const char* src)
{
    size_t i = 0;
    for (; src[i]; ++i)
        dst[i] = char16_t(static_cast<unsigned char>(src[i]));
    dst[i] = 0;
    return dst;
}

char16_t* wcsncpystr(char16_t* dst, const char* src, unsigned long n)
{
    for (unsigned long i = 0; i < n; ++i)
    {
        dst[i] = char16_t(static_cast<signed char>(src[i]));
        if (src[i] == 0)
            break;
    }
    return dst;
}

char* strcpywcs(char* dst, const char16_t* src)
{
    size_t i = 0;
    for (; src[i]; ++i)
        dst[i] = src[i] == 0x2019 ? '\'' : char(src[i] & 0xFF);
    dst[i] = 0;
    return dst;
}

int wcsncmpstr(const char16_t* a, const char* b, unsigned long n)
{
    for (unsigned long i = 0; i < n; ++i)
    {
        char16_t cb = char16_t(static_cast<signed char>(b[i]));
        if (a[i] != cb)
            return int(a[i]) - int(cb);
        if (a[i] == 0)
            return 0;
    }
    return 0;
}

size_t wcslen16(const char16_t* s)
{
    return textLength(s);
}

int wcscmp16(const char16_t* a, const char16_t* b)
{
    while (*a && *a == *b)
    {
        ++a;
        ++b;
    }
    return int(*a) - int(*b);
}
