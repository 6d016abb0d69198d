/*
 * Turns source text held in memory into tokens, one per getToken0 call, skipping blanks and
 * comments on the way. The first character read chooses the branch for a number, name, string or
 * operator, and a character that turns out not to belong to the token is given back. Reading is
 * driven by pos, line, column, prevColumn and a push-back slot for a single character; the bulk
 * loops that bypass readChar must leave these as it would. Names and strings are gathered in
 * textBuf, which the next one overwrites, and go through the context's tables before they are
 * returned.
 */
#include "engine/compiler/Scanner.h"

#include "engine/core/FS.h"
#include "engine/core/Log.h"
#include "engine/compiler/ParseContext.h"
#include "engine/compiler/errmgr.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>

namespace {
// Takes an int, not a char: the -1 that readChar gives at the end then matches none of these
// tests, which stops the loops over names and digits there.
bool isLetter(int c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isDigit(int c)
{
    return c >= '0' && c <= '9';
}
// Bytes from 128 up start no name: outside strings and comments getToken0 returns each as a token
// with the byte's own value.
bool isIdentStart(int c)
{
    return isLetter(c) || c == '@' || c == '_';
}
bool isIdentChar(int c)
{
    return isIdentStart(c) || isDigit(c);
}

// Locations of tokens and syntax nodes point at the source name: it is kept
// in the context's string table, which outlives this scanner and the trees
// parsed through it.
const char* internName(ParseContext* context, const char* name)
{
    return context ? context->putString(name) : "";
}
} // namespace

// ctx is handed to internName because name is declared before context in the class and so is
// initialised first, when the context member is not set yet.
Scanner::Scanner(ParseContext* ctx, const char* path)
    : size(0), pos(0), buffer(nullptr), owned(false), name(internName(ctx, path)), line(1), column(0), prevColumn(0), context(ctx),
      pushBack(-1), textBuf(nullptr), textLen(0), textCap(0)
{
    if (path[0] == '?')
    {
        // The text is used in place from after the "?", so path must stay valid as long as the
        // scanner reads it; "?a b" gives size 3.
        buffer = path + 1;
        size = (long long)std::strlen(path) - 1;
    }
    else
    {
        unsigned int n = 0;
        buffer = static_cast<const char*>(eFS::loadFile(path, n, 1));
        size = n;
        owned = true;
    }
    restart();
}

Scanner::Scanner(ParseContext* ctx, const char* n, const char* text, long long length)
    : size(length), pos(0), buffer(text), owned(false), name(internName(ctx, n)), line(1), column(0), prevColumn(0), context(ctx),
      pushBack(-1), textBuf(nullptr), textLen(0), textCap(0)
{
    restart();
}

Scanner::~Scanner()
{
    std::free(textBuf);
    // Just a buffer that came from loadFile is given back; text handed in stays the caller's.
    if (owned)
        eFS::freeBuffer(const_cast<char*>(buffer));
}

// May be called with a name or string half gathered: realloc keeps the characters so far, and with
// textBuf still null it allocates the first block.
void Scanner::growText()
{
    // The text buffer starts with room for 40 characters and doubles.
    int cap = textCap ? textCap * 2 : 40;
    char* p = static_cast<char*>(std::realloc(textBuf, size_t(cap)));
    if (!p)
        errorf("Failed to allocate %u bytes (new).", unsigned(cap));
    textBuf = p;
    textCap = cap;
}

// Rewinds to the first character of the same buffer without loading a file again. The push-back
// slot has to be emptied too, or the next token would begin with a character from the old
// position.
void Scanner::restart()
{
    pos = 0;
    line = 1;
    column = 0;
    prevColumn = 0;
    pushBack = -1;
}

void Scanner::dumpInfo(std::ostream& os)
{
    const char* sep = " // ---------------------------------------------------------------------------";
    os << sep << "\nScanner: file: " << name << "(" << line << ").\n" << sep << "\n";
}

// Needs a context, as do putSymbol and putString: with a null one the scanner can be constructed,
// but must not meet a name or a string.
Symbol* Scanner::getSymbol(const char* t)
{
    return context->getSymbol(t);
}

Symbol* Scanner::putSymbol(const char* t, int token)
{
    return context->putSymbol(t, token);
}

const char* Scanner::putString(const char* t)
{
    return context->putString(t);
}

// Undoes the last readChar and no more, as there is a single slot. The end mark -1 is ignored
// because reading it moved nothing.
void Scanner::unreadChar(int c)
{
    if (c < 0)
        return;
    pushBack = c;
    if (c == '\n')
    {
        // Reading the line end zeroed column, so the old value comes from prevColumn: after "ab"
        // at the start of a line, column goes 2, 0 and back to 2.
        --line;
        column = prevColumn;
    }
    else
        --column;
}

// Looks ahead without moving pos, line or column. The cast keeps bytes from 128 up positive, so
// that none of them is mistaken for -1.
int Scanner::peekByte(long long at) const
{
    // The push-back slot holds the character before pos.
    return at < size ? static_cast<unsigned char>(buffer[at]) : -1;
}

// The number returned is the symbol's own, so a text entered in the table earlier with another
// token number comes out as that token; a text not found is entered as VAR.
int Scanner::identifier(YYSTYPE& value, yyltype& loc)
{
    textPut(0);
    Symbol* s = getSymbol(textBuf);
    if (!s)
        s = putSymbol(textBuf, VAR);
    value.symbol = s;
    loc.last_column = column;
    return s->token;
}

// Reads a literal whose first character is already consumed. A suffix multiplies without changing
// the type: 2s gives the integer 60, 1.5s the float 45 and 2m the integer 3600, while 2f remains
// the integer 2.
int Scanner::scanNumber(int first, YYSTYPE& value, yyltype& loc)
{
    char buf[260];
    int n = 0;
    auto put = [&](int c) {
        // Characters past the 256th are still consumed but not stored, so n stops at 256 and the
        // closing zero fits in buf.
        if (n < 256)
            buf[n++] = char(c);
    };
    bool isFloat = false;
    int c = first;
    if (c == '.')
    {
        isFloat = true;
        put('.');
        c = readChar();
        while (isDigit(c))
        {
            put(c);
            c = readChar();
        }
    }
    else
    {
        while (isDigit(c))
        {
            put(c);
            c = readChar();
        }
        // This comes before the suffix test, so 12_a is one name, while 12a is the number 12 with
        // a reported suffix.
        if (c == '_')
        {
            // Digits followed by "_" begin a name.
            textLen = 0;
            for (int i = 0; i < n; ++i)
                textPut(buf[i]);
            while (isIdentChar(c))
            {
                textPut(c);
                c = readChar();
            }
            unreadChar(c);
            return identifier(value, loc);
        }
        if (c == '.')
        {
            isFloat = true;
            put('.');
            c = readChar();
            while (isDigit(c))
            {
                put(c);
                c = readChar();
            }
        }
    }
    int multiplier = 1;
    int lower = (c >= 'A' && c <= 'Z') ? c + 32 : c;
    bool exponent = false;
    // An exponent takes digits without a sign and rules out a suffix: 2e3 is 2000.0, and in 2e3s
    // the s begins the next token.
    if (lower == 'e')
    {
        exponent = true;
        isFloat = true;
        put('e');
        c = readChar();
        while (isDigit(c))
        {
            put(c);
            c = readChar();
        }
    }
    else if (lower == 'f' || lower == 's' || lower == 'm')
    {
        multiplier = lower == 'f' ? 1 : lower == 's' ? 30 : 1800;
        c = readChar();
    }
    // One character is dropped: in 12ab the a is reported, 12 is returned and b begins the next
    // token.
    if (!exponent && isIdentStart(c))
    {
        yyltype at = loc;
        at.first_column = column - 1;
        yyerror2(at, "bad suffix '%c'.", c);
        c = readChar();
    }
    unreadChar(c);
    buf[n] = 0;
    loc.last_column = column;
    // An out-of-range literal is a value, not a failure: errno stays as it
    // was, so that no later fatal report names it as its cause.
    int savedErrno = errno;
    if (isFloat)
    {
        value.f = float(std::strtod(buf, nullptr)) * float(multiplier);
        errno = savedErrno;
        return F_LTRL;
    }
    long long v = std::strtoll(buf, nullptr, 10);
    errno = savedErrno;
    // The product is taken unsigned and cut to its low 32 bits, so no signed overflow can occur;
    // 4294967295 becomes -1.
    value.i = int(uint32_t(uint64_t(v) * uint64_t(multiplier)));
    return I_LTRL;
}

bool Scanner::skipLine()
{
    if (pushBack >= 0)
    {
        int c;
        while ((c = readChar()) >= 0 && c != '\n')
            ;
        return c >= 0;
    }
    // What reading the characters one by one leaves behind, without doing so.
    const char* from = buffer + pos;
    const void* nl = pos < size ? std::memchr(from, '\n', size_t(size - pos)) : nullptr;
    const long long n = nl ? static_cast<const char*>(nl) - from : size - pos;
    // From column 3 with five characters before the line end, column becomes 8 and prevColumn 7;
    // the line end then sets prevColumn to 8 and column to 0.
    if (n > 0)
    {
        column += int(n);
        prevColumn = column - 1;
    }
    pos += n;
    if (!nl)
        return false;
    ++pos;
    prevColumn = column;
    ++line;
    column = 0;
    return true;
}

int Scanner::skipBlanks()
{
    // Blanks and line ends straight from the buffer, keeping line and
    // columns as reading them one by one does; the first other character
    // is read as usual.
    long long p = pos;
    int ln = line;
    int col = column;
    int prev = prevColumn;
    for (; p < size; ++p)
    {
        const char b = buffer[p];
        if (b == '\n')
        {
            prev = col;
            ++ln;
            col = 0;
        }
        else if (b == ' ' || b == '\t' || b == '\r')
            prev = col++;
        else
            break;
    }
    pos = p;
    line = ln;
    column = col;
    prevColumn = prev;
    return readChar();
}

void Scanner::readIdentifierRest()
{
    // The rest of the name straight from the buffer; the character after it
    // stays unread, where reading and putting it back would leave it.
    long long p = pos;
    while (p < size && isIdentChar(static_cast<unsigned char>(buffer[p])))
        ++p;
    const int n = int(p - pos);
    // The extra byte is for the terminator that identifier adds. One doubling may not do: 100
    // characters need 101 bytes, so the capacity goes from 40 to 80 to 160.
    while (textLen + n + 1 > textCap)
        growText();
    std::memcpy(textBuf + textLen, buffer + pos, size_t(n));
    textLen += n;
    column += n;
    pos = p;
    // With a character left, reading it and putting it back would have set prevColumn to column;
    // at the end of the text readChar changes nothing, so prevColumn stays one less.
    prevColumn = column - 1;
    if (p < size)
        prevColumn = column;
}

// Returns 0 at the end of the text. The loop goes round again only after a comment; a character
// with no case of its own is returned as its own value.
int Scanner::getToken0(YYSTYPE& value, yyltype& loc)
{
    for (;;)
    {
        int c = readChar();
        if ((c == ' ' || c == '\t' || c == '\n' || c == '\r') && pushBack < 0)
            c = skipBlanks();
        while (c == ' ' || c == '\t' || c == '\n' || c == '\r')
            c = readChar();
        // The first character has been read already, so column is one past it and the token begins
        // at column - 1, counted from 0.
        loc.first_line = loc.last_line = line;
        loc.first_column = column - 1;
        loc.last_column = column;
        loc.source = name;
        // pos is one past that character even when it came from the push-back slot, so pos - 1 is
        // its place in the buffer.
        loc.text = buffer + (pos > 0 ? pos - 1 : 0);
        if (c < 0)
        {
            loc.first_column = column;
            return 0;
        }
        if (c == '.')
        {
            int next = peekByte(pos);
            if (!isDigit(next))
                return '.';
            // Digits that run into "_" are a name, so the point before them stands alone: a.5_x is
            // a, "." and 5_x, but .5 is a float.
            long long at = pos;
            while (isDigit(peekByte(at)))
                ++at;
            if (peekByte(at) == '_')
                return '.';
            return scanNumber('.', value, loc);
        }
        if (isDigit(c))
            return scanNumber(c, value, loc);
        if (c == '/')
        {
            int next = readChar();
            if (next == '/')
            {
                if (!skipLine())
                    return 0;
                continue;
            }
            if (next == '*')
            {
                int prev = 0;
                for (;;)
                {
                    c = readChar();
                    if (c < 0)
                        return 0;
                    if (prev == '*' && c == '/')
                        break;
                    prev = c;
                }
                continue;
            }
            unreadChar(next);
            return '/';
        }
        // A semicolon opens a comment up to the line end, so it never comes out as a token.
        if (c == ';')
        {
            if (!skipLine())
                return 0;
            continue;
        }
        if (isIdentStart(c))
        {
            textLen = 0;
            textPut(c);
            if (pushBack < 0)
            {
                readIdentifierRest();
                return identifier(value, loc);
            }
            c = readChar();
            while (isIdentChar(c))
            {
                textPut(c);
                c = readChar();
            }
            unreadChar(c);
            return identifier(value, loc);
        }
        // Characters are taken as they stand, a backslash included, so a literal cannot contain a
        // quote. After an unclosed one is reported, the text gathered so far is still returned as
        // the literal.
        if (c == '"')
        {
            textLen = 0;
            for (;;)
            {
                c = readChar();
                if (c < 0)
                {
                    yyerror2(loc, "end-of-file while parsing string literal.");
                    break;
                }
                if (c == '\n' || c == '\r')
                {
                    yyerror2(loc, "end-of-line while parsing string literal.");
                    break;
                }
                if (c == '"')
                    break;
                textPut(c);
            }
            textPut(0);
            value.s = putString(textBuf);
            loc.last_column = column;
            return S_LTRL;
        }
        int next = readChar();
        int token = c;
        switch (c)
        {
        case '!':
            if (next == '=')
                return NE_TK;
            break;
        case '&':
            if (next == '&')
                return L_AND_TK;
            break;
        case '|':
            if (next == '|')
                return L_OR_TK;
            break;
        case '+':
            if (next == '+')
                return INCR_TK;
            break;
        case '-':
            if (next == '-')
                return DECR_TK;
            break;
        case '=':
            if (next == '=')
                return EQ_TK;
            break;
        case '<':
            if (next == '<')
                return SAL_TK;
            if (next == '=')
                return LE_TK;
            token = LT_TK;
            break;
        case '>':
            // The longest operator wins: ">>>" is SHR_TK and ">>" is SAR_TK. The one slot is
            // enough for third, because the second ">" already belongs to the token.
            if (next == '>')
            {
                int third = readChar();
                if (third == '>')
                    return SHR_TK;
                unreadChar(third);
                return SAR_TK;
            }
            if (next == '=')
                return GE_TK;
            token = GT_TK;
            break;
        default:
            break;
        }
        unreadChar(next);
        return token;
    }
}
