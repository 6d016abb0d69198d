// The code generator: turns the checked syntax tree of one script into the
// bytecode of its functions. One ConvertToCode serves every function of a
// script in turn; each function is generated into one fixed buffer and
// copied into its Fnct once done. The generating operations are split over
// files by family: the core here (emission, dispatch, blocks, the driver),
// data access, statements, operators, calls and object creation / actor
// control.
#pragma once

#include "engine/core/Array.h"
#include "engine/script/codegen/Context.h"

class ExtType;
class Fnct;
class Script;
class State;
class StxNode;
struct eTypeInfo;

class ConvertToCode : public ICodeGenerator
{
public:
    enum : int
    {
        BUF_SZ = 16384,
        MAX_JUMP = 32767
    };

    explicit ConvertToCode(Context* ctx);
    virtual ~ConvertToCode();
    ConvertToCode(const ConvertToCode&) = delete;
    ConvertToCode& operator=(const ConvertToCode&) = delete;

    // --- Emission primitives -------------------------------------------------
    // Every byte goes through putB, which grows the buffer up to BUF_SZ
    // bytes and stops the program when that is full.
    void putB(unsigned char b) override;
    // `cast` with the index of the class type: the reference cast checked at
    // run time.
    void emitCast(ExtType* to) override;
    void putX(int x);             // compact index, 0..32767
    void putS(unsigned short s);  // two bytes, least significant first
    void putI(int i);             // four bytes, least significant first
    void putBx(unsigned char op, int x);
    void NputBx(int n, unsigned char op, int x);
    void putBxxB(unsigned char op, int x1, int x2, unsigned char b);
    // op (unless 0) and a two-byte hole; returns the hole's position.
    int beginJmp(unsigned char op);
    // Makes the jump whose hole is at pos land at the current end.
    void fixupJmp(int pos);
    // `bk` back to target (the distance counts from the byte behind it).
    void putJmpBack(int target);
    // v at pos in the two-byte jump-distance form.
    void fixUS(unsigned pos, unsigned short v);
    int getAddr() const { return length; }
    static int getTypeWidth(ExtType* t);
    // Pushes the zero value of t (the empty text for str and wstr).
    void pushZero(ExtType* t);
    // Drops values of the types ts, in order, cell by cell.
    void putNPop(const eArray<ExtType*>& ts);
    static unsigned char getTopStoreOp(ExtType* t);
    void putNTopLoadX(const eArray<ExtType*>& ts, int x);
    static bool isRefable(ExtType* t);
    static bool isStrable(ExtType* t);

    // --- Dispatch ------------------------------------------------------------
    // Emits n's code; returns the type of the value it leaves on the data
    // stack, void when it leaves none.
    ExtType* processTree(StxNode* n);
    ExtType* processNode(StxNode* n);
    // A statement chain: drops what each statement leaves and clears the
    // counted locals declared in it at its end.
    ExtType* processBlock(StxNode* list);

    // --- Data access ---------------------------------------------------------
    ExtType* getDataFromVar(StxNode* n);
    ExtType* processVariable(StxNode* n);
    ExtType* processAccess(StxNode* n);
    ExtType* processArrayAccess(StxNode* n);
    void putGetOpcodeUsingDataSource(StxNode* n, int width, int offset);
    void emitPutLocal(ExtType* t, int width, int cell);
    void emitPutField(ExtType* t, int width, int cell);
    // Stores the value on the stack into the variable, member or element n.
    void putDataToVar(StxNode* n);
    ExtType* processLiteral(StxNode* n);
    ExtType* processLocal(StxNode* n);
    ExtType* processCast(StxNode* n);
    ExtType* makeCast(StxNode* target, StxNode* expr);
    bool convertTo0(ExtType* from, ExtType* to, StxNode* n, bool explicitCast);
    bool convertTo(ExtType* from, ExtType* to, StxNode* n, const char* what, bool explicitCast);
    ExtType* processTreeAndConvertTo(StxNode* n, ExtType* to, const char* what, bool unused = false);
    ExtType* compileInitializerR(StxNode* n, ExtType* t);
    ExtType* processPostfix(StxNode* n);

    // --- Statements ----------------------------------------------------------
    ExtType* processAssign(StxNode* n);
    ExtType* processIfThenElse(StxNode* n);
    ExtType* processWhile(StxNode* n);
    ExtType* processReturn(StxNode* n);

    // --- Operators -----------------------------------------------------------
    ExtType* processBinOp(StxNode* n);
    ExtType* processUnOp(StxNode* n);

    // --- Calls ---------------------------------------------------------------
    ExtType* processFnInvoke(StxNode* n, bool unused);
    ExtType* processFnInvoke0(StxNode* n, bool multi);
    void putPST(unsigned char op, const eTypeInfo* valueClass, const char* name, StxNode* member, StxNode* args,
                bool multi, ExtType* resultType);
    // The two halves of a multi-invocation loop around the call instruction:
    // RefArgs with the array below the argument cells (script functions,
    // statuses and messages with a value), ArgsRef with the argument cells
    // below the array (native member functions).
    void beginRefArgsMultiInvoke(const eArray<ExtType*>& argTypes, int argCells, ExtType* resultType);
    void endRefArgsMultiInvoke(const eArray<ExtType*>& argTypes, int argCells, ExtType* resultType);
    void beginArgsRefMultiInvoke(const eArray<ExtType*>& argTypes, int argCells, ExtType* resultType);
    void endArgsRefMultiInvoke(const eArray<ExtType*>& argTypes, int argCells, ExtType* resultType);

    // --- Object creation and actor control -----------------------------------
    ExtType* processCtor(StxNode* n);
    ExtType* processShift(StxNode* n);
    ExtType* processYield(StxNode* n);
    ExtType* processOwner(StxNode* n);
    ExtType* processSuper(StxNode* n);
    ExtType* processAfter(StxNode* n);
    ExtType* processSignal(StxNode* n);
    ExtType* processNew(StxNode* n);
    ExtType* processNewArray(StxNode* n);

    // The standard void type.
    static ExtType* voidType();

    Context* context;
    unsigned char* code = nullptr; // the function being emitted: length bytes
    int length = 0;
    int capacity = 0;
    State* state = nullptr;
    Script* script = nullptr;
    ExtType* retType = nullptr;
    int fnctIndex = 0;
    // Links between the two halves of a multi-invocation loop.
    int multiLoopStart = 0;
    int multiLoopExitJmp = 0;
    int multiNullExitJmp = 0;
};

// --- The compile driver --------------------------------------------------------
// Pass 1 over a parsed script: makes the Script (a copy of base when it
// extends one) named after decl and declares what the tree defines.
Script* check1Semantic(Context* ctx, StxNode* root, StxNode* decl, Script* base);
// Pass 2: types the tree, resolves names and links the shifts to states.
void check2Semantic(Context* ctx, StxNode* root);
// Gives every shift node of the tree the entry of its target in the
// shift-target table of the state whose code holds it.
void linkShifts(Context* ctx, StxNode* root);
// Generates the code of every function the passes declared.
void compile(Context* ctx, StxNode* root);
void compileFnct(ConvertToCode& g, Context::FnctDecl& fn, Script* s);
void compile(ConvertToCode& g, Fnct* f, StxNode* body, State* s, Script* sc);
