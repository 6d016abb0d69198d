// Scanner: the hand-written, one-character-lookahead scanner of script
// sources and INI-style data files. It never works alone: a Preprocessor owns
// one for the main file and one per included file.
#pragma once

#include "engine/core/String.h"
#include "engine/compiler/Token.h"

#include <iosfwd>

class ParseContext;

// What the parser and the readers pull tokens from.
class Tokenizer
{
public:
    virtual ~Tokenizer() = default;
    // The next token number (0 at the end), with its value and location.
    virtual int getToken(YYSTYPE& value, yyltype& loc) = 0;
    virtual const char* getName() = 0;
    virtual int getLine() = 0;
    virtual void dumpInfo(std::ostream& os) = 0;
    virtual void restart() = 0;
};

class Scanner : public Tokenizer
{
public:
    // A path beginning with "?" is the source text itself (not copied);
    // otherwise the file is loaded whole through the file system.
    Scanner(ParseContext* context, const char* path);
    // Text already in memory (not copied); name is used in locations.
    Scanner(ParseContext* context, const char* name, const char* text, long long size);
    ~Scanner() override;
    Scanner(const Scanner&) = delete;
    Scanner& operator=(const Scanner&) = delete;

    int getToken(YYSTYPE& value, yyltype& loc) override { return getToken0(value, loc); }
    const char* getName() override { return name; }
    int getLine() override { return line; }
    void dumpInfo(std::ostream& os) override;
    void restart() override;

    Symbol* getSymbol(const char* text);
    Symbol* putSymbol(const char* text, int token);
    const char* putString(const char* text);

private:
    int getToken0(YYSTYPE& value, yyltype& loc);
    // The next character (-1 at the end), keeping line and column; inline:
    // the scanner calls it for every character of a source.
    int readChar()
    {
        int c;
        if (pushBack >= 0)
        {
            c = pushBack;
            pushBack = -1;
        }
        else if (pos < size)
            c = static_cast<unsigned char>(buffer[pos++]);
        else
            return -1;
        prevColumn = column;
        if (c == '\n')
        {
            ++line;
            column = 0;
        }
        else
            ++column;
        return c;
    }
    void unreadChar(int c);
    // Reads up to and including the next line end: false at the end of the
    // text, as reading it character by character would have found it.
    bool skipLine();
    // After a blank or line end just read: the first character that is
    // neither (-1 at the end).
    int skipBlanks();
    // After a name's first character: appends the rest of the name to the
    // text.
    void readIdentifierRest();
    int peekByte(long long at) const; // -1 past the end
    int scanNumber(int first, YYSTYPE& value, yyltype& loc);
    int identifier(YYSTYPE& value, yyltype& loc);

    long long size;
    long long pos;
    const char* buffer;
    bool owned;
    const char* name; // interned in the context's string table
    int line;
    int column;
    int prevColumn;
    ParseContext* context;
    int pushBack; // -1 when empty
    // The characters of the identifier or string being read.
    char* textBuf;
    int textLen;
    int textCap;
    // Appends c to the text; 0 terminates without counting.
    void textPut(int c)
    {
        if (textLen + 1 > textCap)
            growText();
        textBuf[textLen] = char(c);
        if (c)
            ++textLen;
    }
    void growText();
};
