// Context: the compiler's working state. The front end's tables (ParseContext)
// and the type model's shared registries (TypeRegistry) are its bases; this
// part adds what the passes and the code generator fill in: imports, scopes,
// states, fields, gadgets, handlers and property settings.
#pragma once

#include "engine/core/String.h"
#include "engine/compiler/FeatureList.h"
#include "engine/compiler/ParseContext.h"
#include "engine/compiler/SymbolTable.h"
#include "engine/compiler/TypeRegistry.h"

class ExtType;
enum Type : int;
class StxNode;
struct eTypeInfo;
class eRefCounter;
struct yyltype;
class FeatureList;
typedef FeatureList ClassInfo;
class Script;
class State;
class Scope;
class Fnct;
struct InstanceInfo;
class eCloner;
class When;
class Property;

// How the conversion rules emit code: the code generator implements it; a
// null generator prices a conversion without emitting anything.
class ICodeGenerator
{
public:
    virtual void putB(unsigned char opcode) = 0;
    // A cast to a class type, checked at run time.
    virtual void emitCast(ExtType* to) = 0;

protected:
    ~ICodeGenerator() = default;
};

// The record of an overload search; the silent search fills it and the
// reporting search reads its flags to explain the failure.
struct FindFunctionResult
{
    int minCost = 2147483647;
    int index = -1; // the chosen method-table slot
    bool ambiguous = false;
    bool nameFound = false;
    bool argCountMatched = false;
};

enum : int
{
    CONVERT_IMPOSSIBLE = 2147483647
};

class Context : public ParseContext, public TypeRegistry
{
public:
    Context();
    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    // --- Conversions and overloads ------------------------------------------
    // The cost of converting a value of code from (made by expr) to code to:
    // 0 free, CONVERT_IMPOSSIBLE when it cannot be done; gen receives the
    // conversion instructions.
    static int computeConvertTypeToTypeCost(Type from, Type to, StxNode* expr, bool explicitCast,
                                            ICodeGenerator* gen);
    // Whether a reference or array of type from may be used as type to; gen
    // receives the run-time cast where one is needed.
    static bool canConvertRefType(ExtType* from, ExtType* to, bool explicitCast, ICodeGenerator* gen);
    // The slot of st's method table holding the cheapest function name for
    // the arguments args, or -1. With report set, explains on at why none
    // fits (res must come from the silent search).
    static int findFunction(FindFunctionResult& res, Script* s, State* st, const char* name, StxNode* args,
                            StxNode* at, bool report, ExtType* ownerType);
    static void notifyPossibleConversionViaCast(StxNode* at);

    // --- Imports and type names --------------------------------------------
    struct ImportDesc
    {
        eString path;
        eString shortName;
        ExtType* type;
    };
    void setSourceName(const eString& name) { sourceName = name; }
    // An import a.b.c: the class reference named by the normalised path,
    // known by its short name c from here on.
    void importType(StxNode* qname);
    // The first import of that short name, or null.
    ExtType* findImportedType(const char* shortName) const;
    // A registered native class first, then an import; null when neither.
    ExtType* findNativeOrImportedType(const char* name);
    // Makes the script's class and its base classes known by their names.
    void addScriptAndSuperBasesToImportList(Script* s);
    // Gives a field, parameter, local or function declaration its type from
    // the written type name (or, for a base type, its dimensions).
    void resolveType(StxNode* node, StxNode* typeName);
    // The names of a qualified name joined with "/"; a single name lies in
    // the folder of the source, unless that source is inline ("?...").
    static eString expandQualifiedName(StxNode* qname, const eString& source);

    eString sourceName;
    eArray<ImportDesc> imports;

    // --- The script being compiled: scopes, states, fields -----------------
    // They fill the runtime's records (Context_script.cpp, Context_states.cpp).
    void begin(Script* s);
    void end();
    void beginScope(State* st);
    void endScope();
    // The outermost scope of pass 2: the static pool's global gadgets and
    // nodes, by name, so that every script can use them; ended after pass 2.
    void beginGlobalScope();
    void endGlobalScope();
    // Pass 1: declares or reopens the state decl names inside currentState
    // and enters it; pass 2 enters the state pass 1 recorded in decl.
    State* beginState1(StxNode* decl);
    void beginState2(StxNode* decl);
    void endState();
    void cloneStateTreeR(eCloner& cloner, State& dst, State& src, int depth);

    InstanceInfo* addEtInstance(FeatureKind k, ExtType* t, const char* name, int index);
    InstanceInfo* addCiInstance(FeatureKind k, const eTypeInfo* ti, Script* s, const char* name, int index, int dims);
    InstanceInfo* addTiInstance(FeatureKind k, const eTypeInfo* ti, const char* name, int index);
    InstanceInfo* addField(const char* name, ExtType* t, unsigned short flags);
    void copyFieldsToScope();
    void copyStateContentToScope(bool withNodes);
    // The position of the innermost field of that name (scopes inside out).
    int findFieldUpwords(const char* name) const;
    // The position of the first field of that name declared by that state.
    int findFieldLinear(const char* name, int stateIndex) const;
    // Whether the innermost scope already has that name.
    bool checkIfNameIsUsed(const char* name) const;
    void clearNewFromCheck1Elements();

    // --- Gadgets and handlers ------------------------------------------------
    // A new gadget slot of class ti under name in the current state and scope.
    InstanceInfo* addGadget(const eTypeInfo* ti, const char* name);
    // The innermost instance of that name, of any kind, or null.
    InstanceInfo* findGadgetUpwords(StxNode* nameNode) const;
    // The registered class name, which should derive from base (reported
    // at at when it does not, or when there is no such class).
    const eTypeInfo* lookupClassType(const char* name, StxNode* at, const eTypeInfo* base);
    void notifyInstatiateErrorIfAbstract(StxNode* at, const eTypeInfo* ti);
    // Enters a handler into the current state; one equal to an inherited
    // handler replaces it. False when w was refused (a second one in the
    // same state, reported at decl): the state holds no reference to it.
    bool addWhen(When* w, StxNode* decl);

    // Declares a node or actor reference, or overrides an inherited one.
    void addNormalNode(StxNode* decl);
    void addModelNode(StxNode* decl);

    // --- Property settings ---------------------------------------------------
    // A setting of a property of every gadget instance named gadgetName in
    // scope ("misc": the actor's own properties).
    void createProp(StxNode* propDecl, StxNode* gadgetName);
    // A setting of a property of one known instance.
    void createProp(StxNode* propDecl, InstanceInfo* inst);
    // The property for one setting of member f, or null after a report.
    Property* factoryProp(Feature* f, ClassInfo* ci, const char* gadgetName, StxNode* propName, StxNode* value);
    Property* createPropFromLiteralConstOrField(int pt, Type t, unsigned literalMask, int nameIndex,
                                                const char* gadgetName, StxNode* propName, StxNode* value,
                                                ClassInfo* ci, int memberOffset);
    static int getPropValueStringTableIndex(const char* s) { return addPropValueString(s ? s : ""); }

    struct FnctDecl
    {
        State* state; // where it was declared
        StxNode* body;
        Fnct* fn;
    };

    Script* script = nullptr;
    eArray<Scope*> scopes; // counted references, outermost first
    Scope* currentScope = nullptr;
    Scope* globalScope = nullptr; // pass 2's scope of the global gadgets and nodes
    State* currentState = nullptr;
    int nextGadgetIndex = 0;
    eArray<State*> states;
    eArray<StxNode*> stateDecls;
    eArray<FnctDecl> fncts;
    bool initialSeen = false; // pass 1 met an initial block
    // Pass 2: the parameter and local declarations visible at the current
    // point (innermost last, with a marker at each enclosing `after`), and
    // the function, `when` or `handle` declaration being checked.
    eArray<StxNode*> localStack;
    StxNode* currentFnDecl = nullptr;
};

template <>
struct eIsRelocatable<Context::ImportDesc> : std::true_type
{
};
template <>
struct eIsRelocatable<Context::FnctDecl> : std::true_type
{
};
