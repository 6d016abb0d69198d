// The "enum" message: how a native class declares its script interface.
//
// A class's static handler is called with a null object and an eEnumMsg; it
// calls one operation of the message for every offering (statuses, messages,
// events, typed properties, constants, callable member functions) and then
// passes the message on to its base class's handler, so that the inherited
// offerings follow. The script compiler's visitor records the calls; in
// eEnumMsg itself every operation does nothing.
#pragma once

#include "engine/core/Msg.h"

#include <cstdint>
#include <type_traits>
#include <utility>

// A script value type: a type code below 26, or the record of a class for a
// reference to an object of that class.
typedef const eTypeInfo* eScriptTypeDesc;

enum : uintptr_t
{
    SCRIPT_TYPE_VOID = 1,
    SCRIPT_TYPE_BOOL = 2,
    SCRIPT_TYPE_INT = 5,
    SCRIPT_TYPE_FLOAT = 6,
    SCRIPT_TYPE_STR = 13,
    SCRIPT_TYPE_WSTR = 14,
    SCRIPT_TYPE_VEC2F = 15,
    SCRIPT_TYPE_VEC4F = 17,
    SCRIPT_TYPE_PT3F = 19,
    SCRIPT_TYPE_QUATF = 22,
    SCRIPT_TYPE_REF = 23,
    SCRIPT_TYPE_CODES = 26
};

inline eScriptTypeDesc eScriptTypeCode(uintptr_t code)
{
    return reinterpret_cast<eScriptTypeDesc>(code);
}
inline bool eIsScriptTypeCode(eScriptTypeDesc d)
{
    return reinterpret_cast<uintptr_t>(d) < SCRIPT_TYPE_CODES;
}

// A script-callable member function, cast to one common form.
typedef void (eObject::*eNativeMethod)(const void*, void*);

// The call thunk of one signature: calls `method` on `self` with the
// arguments (args[i] points at a value of the i-th parameter's type) and
// stores the result in *result (a value of the result type; unused when the
// function returns nothing). The script runtime moves values between its
// stack and these.
typedef void (*eNativeThunk)(eObject* self, eNativeMethod method, void* const* args, void* result);

// The offset argument of the enumAuto*Prop3 calls: the byte offset of the
// member that receives the property's value, or one of these.
enum : int
{
    // The value reaches the object as a message of the property's name.
    ENUM_PROP_MESSAGE = 0,
    // The object asks its state for the value when it needs it.
    ENUM_PROP_QUERIED = 1
};

class eEnumMsg : public eMsg
{
    E_TYPE(eEnumMsg)
public:
    eEnumMsg();

    virtual void enumStatus(const char* name, const eTypeInfo* arg);
    virtual void enumMsg(const char* name, const eTypeInfo* arg);
    virtual void enumEvent(const char* name, const eTypeInfo* arg);
    virtual void enumAutoBProp3(const char* name, int offset, bool def);
    virtual void enumAutoFProp3(const char* name, int offset, float def);
    virtual void enumAutoIProp3(const char* name, int offset, int def);
    // A colour property: declared as an int property with the colour as default.
    virtual void enumAutoCProp3(const char* name, int offset, unsigned int colour);
    virtual void enumAutoSProp3(const char* name, int offset, const char* def);
    virtual void enumAutoNProp3(const char* name, int offset, const eTypeInfo* cls);
    virtual void enumAutoGProp3(const char* name, int offset, const eTypeInfo* cls);
    virtual void enumFConst(const char* name, float v);
    virtual void enumIConst(const char* name, int v);
    // A member function of class cls with n arguments; types holds n + 1
    // descriptors, the result's first.
    virtual void enumStackExProc(const char* name, eNativeMethod method, const eTypeInfo* cls, eNativeThunk thunk,
                                 int n, const eScriptTypeDesc* types);
    virtual void enumListener3(const char* name, int (*listener)(eObject*, eMsg*), const eTypeInfo* cls);
    virtual void beginEditableProps();
    virtual void endEditableProps();
};

extern unsigned int eEnumMsg_ClassID;

// --- Declaring member functions ------------------------------------------------

// The script type of a C++ parameter or result type.
template <class T>
eScriptTypeDesc eScriptTypeOf()
{
    typedef std::remove_cv_t<std::remove_reference_t<T>> U;
    if constexpr (std::is_void_v<U>)
        return eScriptTypeCode(SCRIPT_TYPE_VOID);
    else if constexpr (std::is_same_v<U, bool>)
        return eScriptTypeCode(SCRIPT_TYPE_BOOL);
    else if constexpr (std::is_same_v<U, int>)
        return eScriptTypeCode(SCRIPT_TYPE_INT);
    else if constexpr (std::is_same_v<U, float>)
        return eScriptTypeCode(SCRIPT_TYPE_FLOAT);
    else if constexpr (std::is_same_v<U, eString>)
        return eScriptTypeCode(SCRIPT_TYPE_STR);
    else if constexpr (std::is_same_v<U, eStringW>)
        return eScriptTypeCode(SCRIPT_TYPE_WSTR);
    else if constexpr (std::is_same_v<U, ePoint3>)
        return eScriptTypeCode(SCRIPT_TYPE_PT3F);
    else if constexpr (std::is_same_v<U, eQuat>)
        return eScriptTypeCode(SCRIPT_TYPE_QUATF);
    else if constexpr (std::is_same_v<U, ePoint2>)
        return eScriptTypeCode(SCRIPT_TYPE_VEC2F);
    else if constexpr (std::is_same_v<U, ePoint4>)
        return eScriptTypeCode(SCRIPT_TYPE_VEC4F);
    else
    {
        static_assert(std::is_pointer_v<U>, "script values are bool, int, float, strings, wide strings, points, quaternions and object references");
        return &std::remove_pointer_t<U>::_TypeInfo;
    }
}

// Member functions travel in one common pointer form and are cast back to
// their own type before the call: the casts are meant.
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpragmas"
#pragma GCC diagnostic ignored "-Wunknown-warning-option"
#pragma GCC diagnostic ignored "-Wcast-function-type"
#pragma GCC diagnostic ignored "-Wcast-function-type-mismatch"
#endif

template <class Sig>
struct eNativeCall;

// Argument i of a call as the parameter of type A takes it: a parameter taken
// by value is moved from the caller's value, which the caller only destroys
// afterwards, so that a text or a counted reference is handed over, not
// copied and dropped again on every call.
template <class A>
decltype(auto) eNativeArg(void* p)
{
    typedef std::remove_cv_t<std::remove_reference_t<A>> U;
    if constexpr (std::is_reference_v<A>)
        return *static_cast<U*>(p);
    else
        return std::move(*static_cast<U*>(p));
}

template <class R, class C, class... A>
struct eNativeCallBase
{
    enum
    {
        ARGS = sizeof...(A)
    };

    template <class M, size_t... I>
    static void invoke(C* self, M m, void* const* args, void* result, std::index_sequence<I...>)
    {
        (void)args;
        if constexpr (std::is_void_v<R>)
        {
            (void)result;
            (self->*m)(eNativeArg<A>(args[I])...);
        }
        else
        {
            *static_cast<std::remove_cv_t<std::remove_reference_t<R>>*>(result) =
                (self->*m)(eNativeArg<A>(args[I])...);
        }
    }

    static void types(eScriptTypeDesc* out)
    {
        out[0] = eScriptTypeOf<R>();
        eScriptTypeDesc args[] = {eScriptTypeOf<A>()..., nullptr};
        for (size_t i = 0; i < sizeof...(A); ++i)
            out[i + 1] = args[i];
    }
};

template <class R, class C, class... A>
struct eNativeCall<R (C::*)(A...)> : eNativeCallBase<R, C, A...>
{
    typedef R (C::*Method)(A...);
    static void thunk(eObject* self, eNativeMethod m, void* const* args, void* result)
    {
        eNativeCallBase<R, C, A...>::invoke(static_cast<C*>(self), reinterpret_cast<Method>(m), args, result,
                                            std::index_sequence_for<A...>{});
    }
};

template <class R, class C, class... A>
struct eNativeCall<R (C::*)(A...) const> : eNativeCallBase<R, C, A...>
{
    typedef R (C::*Method)(A...) const;
    static void thunk(eObject* self, eNativeMethod m, void* const* args, void* result)
    {
        eNativeCallBase<R, C, A...>::invoke(static_cast<C*>(self), reinterpret_cast<Method>(m), args, result,
                                            std::index_sequence_for<A...>{});
    }
};

// Declares `Method` of class cls under `name`, with the thunk and the type
// descriptors of its signature.
template <auto Method>
void enumMethod(eEnumMsg* msg, const char* name, const eTypeInfo* cls)
{
    typedef eNativeCall<decltype(Method)> Call;
    eScriptTypeDesc types[Call::ARGS + 1];
    Call::types(types);
    msg->enumStackExProc(name, reinterpret_cast<eNativeMethod>(Method), cls, &Call::thunk, int(Call::ARGS), types);
}

#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
