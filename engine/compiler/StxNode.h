// StxNode: the one node type of the script compiler's syntax tree. The parser
// makes every node; the semantic passes fill in types and what names resolve
// to; the code generator reads them. A node has four children and a sibling
// link, so every list (statements, parameters, a qualified name) is a chain.
#pragma once

#include "engine/compiler/ExtType.h"

#include <cstdint>
#include <iosfwd>

enum Kind : int
{
    K_ENTER_FN,
    K_UPDATE_FN,
    K_LEAVE_FN,
    K_BEGIN_FN,
    K_END_FN,
    K_RESTART_FN,
    K_STATE_FN,
    K_REGULAR_FN,
    K_CONSTRUCTOR,
    K_FN,
    K_IMPORT,
    K_ACTOR,
    K_CLASS,
    K_STATE,
    K_GADGET,
    K_FIELD,
    K_PROP,
    K_PROP_LIST,
    K_NODE,
    K_MODEL_NODE,
    K_WHEN,
    K_HANDLE,
    K_INITIAL_BLOCK,
    K_INITIAL_ENTRY,
    K_CODE, // kinds from here on are code; those before are declarations
    K_IDENTIFIER,
    K_LITERAL,
    K_ASSIGN,
    K_VAR,
    K_BIN_OP,
    K_UN_OP,
    K_BLOCK,
    K_PARAM,
    K_ACCESS,
    K_ARRAY_ACCESS,
    K_DIM,
    K_FN_INVOKE,
    K_CTOR,
    K_RETURN,
    K_IF,
    K_WHILE,
    K_LOCAL,
    K_CAST,
    K_SHIFT,
    K_YIELD,
    K_OWNER,
    K_SUPER,
    K_AFTER,
    K_SIGNAL,
    K_NEW,
    K_NEW_ARRAY,
    K_POSTFIX,
    K_ARRAY_INITIALIZER,
    K_FIELD_INITIALIZER,
    K_TOP,
    NUM_KINDS
};

extern const char* const _KindDescription[NUM_KINDS];

// Modifier bits of declarations as the semantic passes read them; 0x20 never
// comes from source: it marks what the compilation in progress declared.
enum : uint16_t
{
    MF_DEFAULT = 0x1,
    MF_PERSISTENT = 0x4,
    MF_EDITABLE = 0x10,
    MF_META_NEW = 0x20,
    MF_OVERRIDDEN = 0x40,
    MF_FINAL = 0x80,
    MF_LATENT = 0x100
};
// Spellings of the operator bytes of bin_op and un_op nodes.
extern const char* const _BinOpDescription[19];
extern const char* const _UnOpDescription[4];

class StxNode
{
public:
    StxNode(const yyltype& loc, Kind kind, StxNode* a = nullptr, StxNode* b = nullptr, StxNode* c = nullptr,
            StxNode* d = nullptr);
    StxNode(const yyltype& loc, Kind kind, unsigned char op, StxNode* a, StxNode* b);
    StxNode(const yyltype& loc, Kind kind, const char* name);
    StxNode(const yyltype& loc, Kind kind, Type type, const char* text);
    StxNode(const yyltype& loc, Kind kind, Type type, float value);
    StxNode(const yyltype& loc, Kind kind, Type type, int value);
    // Deletes the next chain and the children, each exactly once.
    ~StxNode();
    StxNode(const StxNode&) = delete;
    StxNode& operator=(const StxNode&) = delete;

    // The standard type of a base type code (the null type for ref).
    void setStdType(Type t);
    void setExtType(ExtType* t) { type = t; }
    void setLocation(const yyltype& loc);
    // Array depth; above 255 is reported and kept at 255.
    void setDims(int n);
    ExtType* getExtType() const { return type; }
    Type getType() const { return type ? type->_type : T_ERROR; }

    // A compile error at this node's position.
    void notify(const char* format, ...) const __attribute__((format(printf, 2, 3)));

    // The tree from this node along its next chain, for debugging.
    void dump(std::ostream& os, int indent = 0) const;
    void dump(int indent = 0) const;
    // Bare identifier children print inline with their parent.
    static bool _DumpAsList;

    static int computeListLength(const StxNode* list);

    Kind kind;
    uint16_t modifiers;
    uint8_t op; // bin_op, un_op; postfix: 1 increment, 0 decrement
    uint8_t dims;
    ExtType* type;
    StxNode* next;
    StxNode* A;
    StxNode* B;
    StxNode* C;
    StxNode* D;
    uint16_t line;
    uint16_t column;
    const char* file;
    void* resolved; // what pass 2 resolved a name or call to
    int code;       // pass 2: data source, invocation code or signal index
    char* name;     // interned in the context's tables
    // A literal's value; for a state-name identifier the successor count; for
    // a shift the target index; for new its form flag (first byte).
    union
    {
        int i;
        float f;
        const char* s;
    } value;

private:
    void clearAndInitLKTABCD(const yyltype& loc, Kind k, StxNode* a, StxNode* b, StxNode* c, StxNode* d);
    void dumpOne(std::ostream& os, int indent) const;
};

StxNode* last(StxNode* list);
int length(const StxNode* list);
StxNode* findNodeInList(StxNode* list, Kind kind);
// Nodes of a kind below k to out[0], the others to out[1], in order.
void splitList(StxNode** out, StxNode* list, Kind k);
// b hung after the last node of a; b alone when a is empty.
StxNode* glueChains(StxNode* a, StxNode* b);
