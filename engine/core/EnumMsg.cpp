/*
 * Gives the declaration operations empty bodies, so a handler can run against a plain eEnumMsg
 * without effect and a visitor overrides just those it needs. The colour operation alone forwards,
 * to the int one.
 */
#include "engine/core/EnumMsg.h"

// Never made from an archive: its factory makes nothing.
E_TYPE_IMPL(eEnumMsg, eMsg, 0x1020F043, TYPE_ABSTRACT, &eObject::handler, nullptr, 0)

eEnumMsg::eEnumMsg() : eMsg(eString("enum")) {}

void eEnumMsg::enumStatus(const char*, const eTypeInfo*) {}
void eEnumMsg::enumMsg(const char*, const eTypeInfo*) {}
void eEnumMsg::enumEvent(const char*, const eTypeInfo*) {}
void eEnumMsg::enumAutoBProp3(const char*, int, bool) {}
void eEnumMsg::enumAutoFProp3(const char*, int, float) {}
void eEnumMsg::enumAutoIProp3(const char*, int, int) {}
// The call is virtual, so an override of enumAutoIProp3 receives colours too. A colour with the
// top bit set arrives negative: 0xFFFFFFFF becomes -1.
void eEnumMsg::enumAutoCProp3(const char* name, int offset, unsigned int colour)
{
    enumAutoIProp3(name, offset, int(colour));
}
void eEnumMsg::enumAutoSProp3(const char*, int, const char*) {}
void eEnumMsg::enumAutoNProp3(const char*, int, const eTypeInfo*) {}
void eEnumMsg::enumAutoGProp3(const char*, int, const eTypeInfo*) {}
void eEnumMsg::enumFConst(const char*, float) {}
void eEnumMsg::enumIConst(const char*, int) {}
void eEnumMsg::enumStackExProc(const char*, eNativeMethod, const eTypeInfo*, eNativeThunk, int, const eScriptTypeDesc*) {}
void eEnumMsg::enumListener3(const char*, int (*)(eObject*, eMsg*), const eTypeInfo*) {}
void eEnumMsg::beginEditableProps() {}
void eEnumMsg::endEditableProps() {}
