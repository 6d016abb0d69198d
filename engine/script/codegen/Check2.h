// The second semantic pass: gives every expression node its type and every
// name its meaning (parameters, locals, fields, gadgets, nodes, calls of
// script, built-in and native functions, messages and statuses), lays out the
// frame cells of parameters and locals, makes the function records of `when`
// and `handle` blocks, and writes into each node what code generation needs:
// the type, the linked callee (`resolved`) and the code word (`code`).
#pragma once

class Context;
class ExtType;
class StxNode;

// Code-word tags (top byte of StxNode::code).
enum : int
{
    CW_FIELD = 0x11,
    CW_GADGET = 0x12,
    CW_NODE = 0x13,
    CW_DT = 0x14,
    CW_GLOBAL_GADGET = 0x15,
    CW_GLOBAL_NODE = 0x16,
    CW_MODEL_NODE = 0x17,
    CW_PARAM = 0x18,
    CW_LOCAL = 0x19,
    CW_CALL_SCRIPT = 0x21,
    CW_CALL_BUILTIN = 0x22,
    CW_CALL_NATIVE = 0x23,
    CW_CAST = 0x24,
    CW_SEND = 0x25
};

// The frame cells parameters may occupy; locals start behind them.
constexpr int MAX_PARAM_CELLS = 16;

void check2(StxNode* tree, Context* ctx);
void check2R(StxNode* list);
void setupBinOp(StxNode* node);
void setupUnOp(StxNode* node);
StxNode* findVarOnStack(StxNode* identifier);
void processVar(StxNode* node);
bool processAccess(StxNode* node);
void processSuper(StxNode* node);
void processFnInvoke(StxNode* node);
void resolveMethodInvocation(ExtType* target, StxNode* call, StxNode* targetExpr, StxNode* name, StxNode* args);
// The marker placed on the local stack at every `after` statement.
extern StxNode* const SPECIAL_AFTER_STACK_NODE;
