// Tokens of the script language, as the scanner and the preprocessor deliver
// them to the parser and to the INI-style data readers.
#pragma once

#include "engine/core/String.h"

class StxNode;

// An entry of a symbol table (SymbolTable): keyword, type name, identifier or
// interned text.
struct Symbol
{
    char* name;   // owned by the table
    int token;    // what the scanner returns for the name
    int code;     // the owner's word: the type code of TYPE entries
    Symbol* next; // the next entry of the hash chain
    unsigned hash; // of the name, compared before the characters
};

// The semantic value of a token, and of a grammar symbol in the parser: one
// word as wide as a pointer.
union YYSTYPE
{
    float f;        // F_LTRL
    int i;          // I_LTRL; modifier masks and dimension counts
    const char* s;  // S_LTRL: the interned characters
    Symbol* symbol; // keywords, TYPE and VAR
    StxNode* node;  // syntax nodes and chains of them
};
static_assert(sizeof(YYSTYPE) == sizeof(void*), "a token's value is one pointer-sized word");

struct yyltype
{
    int first_line;
    int first_column;
    int last_line;
    int last_column;
    const char* source; // the name the reader was opened with
    const char* text;   // the token's first character in the source buffer
};

// Token numbers. Single characters are their own codes (1..255); 0 is the end
// of the input.
enum TokenNumber : int
{
    ERROR_TK = 256,
    IMPORT_TK = 258,
    ACTOR_TK = 259,
    EXTENDS_TK = 260,
    STATE_TK = 261,
    AUTO_TK = 262,
    CLASS_TK = 263,
    GADGET_TK = 264,
    PROP_TK = 265,
    ENTER_TK = 266,
    UPDATE_TK = 267,
    LEAVE_TK = 268,
    BEGIN_TK = 269,
    END_TK = 270,
    RESTART_TK = 271,
    VOID_RETURN_TK = 272,
    ARG_RETURN_TK = 273,
    L_AND_TK = 274,
    L_OR_TK = 275,
    SAL_TK = 276,
    SAR_TK = 277,
    SHR_TK = 278,
    EQ_TK = 279,
    NE_TK = 280,
    LE_TK = 281,
    GE_TK = 282,
    LT_TK = 283,
    GT_TK = 284,
    IF_TK = 285,
    ELSE_TK = 286,
    TRUE_TK = 287,
    FALSE_TK = 288,
    NULL_TK = 289,
    VOID_TK = 290,
    WHILE_TK = 291,
    FOR_TK = 292,
    DEFAULT_TK = 293,
    TERMINAL_TK = 294,
    PERSISTENT_TK = 295,
    SIMULATED_TK = 296,
    EDITABLE_TK = 297,
    OVERRIDDEN_TK = 298,
    FINAL_TK = 299,
    LATENT_TK = 300,
    SESSION_TK = 301,
    SHIFT_TK = 302,
    SUCC_OF_TK = 303,
    PRED_OF_TK = 304,
    YIELD_TK = 305,
    OWNER_TK = 306,
    NODE_TK = 307,
    MODEL_NODE_TK = 308,
    AFTER_TK = 309,
    SUPER_TK = 310,
    WHEN_TK = 311,
    HANDLE_TK = 312,
    SIGNAL_TK = 313,
    SEND_TK = 314,
    INITIAL_TK = 315,
    DECR_TK = 316,
    INCR_TK = 317,
    NEW_TK = 318,
    FUNCTION_TK = 319,
    CONSTRUCTOR_TK = 320,
    F_LTRL = 321,
    I_LTRL = 322,
    S_LTRL = 323,
    VAR = 324,
    TYPE = 325,
    UNARY = 326,
    CAST = 327
};

struct Token
{
    YYSTYPE value;
    yyltype loc;
    int token;

    // Same token number and the same place in the same source.
    bool equals(const Token& t) const;
    // "%s(%i,%i)." with the source name, first line and first column.
    eString toString() const;
    // The token's text as the INI readers take it.
    eString getContent() const;
};

// Names of the modifier bits of declarations; bit 5 has no keyword.
extern const char* const _ModifierDescriptions[10];

struct KeywordEntry
{
    const char* word;
    int token;
};
extern const KeywordEntry _Keywords[];
const char* getKeywordNameByToken(int token);
