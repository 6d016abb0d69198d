/*
 * Fills and drives a list of five mission slots. show(true) picks a look from missionType and has
 * fillList copy the matching missions; entry n of that copy belongs to slot n of the layout, and
 * processAction relies on this when it turns a name such as "depressed3" into a slot and then a
 * mission. The list is filled nowhere else, so a changed missionType, result or unlock reaches the
 * screen with a later show(true).
 */
#include "game/career/UIMissionSelect.h"

#include "engine/app/InputManager.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Log.h"
#include "engine/core/Msg.h"
#include "game/career/LayoutNodes.h"
#include "engine/script/actor/Actor.h"
#include "engine/ui/UIDrawer.h"
#include "engine/ui/UINode.h"
#include "engine/ui/UITextArea.h"

#include <cctype>
#include <cstddef>
#include <cstring>

E_TYPE_IMPL(eUIMissionSelect, eUIRoot, 0xc138408, TYPE_CLASS, eUIMissionSelect::handler, nullptr, 0)

eUIMissionSelect::eUIMissionSelect() = default;
eUIMissionSelect::~eUIMissionSelect() = default;

int eUIMissionSelect::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        const eTypeInfo* t = &_TypeInfo;
        e->enumAutoIProp3("missionType", int(offsetof(eUIMissionSelect, missionType)), 1);
        enumMethod<&eUIMissionSelect::show>(e, "show", t);
        enumMethod<&eUIMissionSelect::getSelection>(e, "getSelection", t);
        e->enumEvent("missionSelected", nullptr);
    }
    return eUIRoot::handler(self, msg);
}

// Takes any n, including the -1 that slotOf returns, so callers need only test for null. The
// pointer leads into missions and must not be kept across fillList, which rebuilds that array.
const eMissionManager::MissionData* eUIMissionSelect::listed(int n) const
{
    return n >= 0 && n < missions.count ? &missions[n] : nullptr;
}

void eUIMissionSelect::show(bool on)
{
    playLayoutEffect(this, "show", on);
    if (on)
    {
        // Types 3 and 4 share a look, but fillList compares the type exactly, so type 3 lists no
        // mission of type 4. Any other value has no look and skips fillList, which leaves the
        // previous list in place.
        const char* look = missionType == 3 || missionType == 4 ? "switch_to_cross"
                           : missionType == 2                   ? "switch_to_jumping"
                           : missionType == 1                   ? "switch_to_dressage"
                                                                : nullptr;
        if (look)
        {
            playLayoutEffect(this, look, true);
            fillList();
        }
    }
    playLayoutEffect(this, "show_missions", on);
    if (!on)
        playLayoutEffect(this, "show_scroll", false);
}

void eUIMissionSelect::fillList()
{
    // Blanked first because the loop over the listed missions writes a result only when it is not
    // 0; otherwise a number from the previous list would stay.
    for (int n = 0; n < NUM_SLOTS; ++n)
    {
        if (eUITextArea* name = layoutText(this, numberedName("name", n)))
            name->setTag(eString(""));
        if (eUITextArea* result = layoutText(this, numberedName("result", n)))
            result->setText(eStringW());
    }
    missions.empty();
    for (int k = 0; k < eMissionManager::NUM_MISSIONS; ++k)
    {
        const eMissionManager::MissionData m = theMissionManager.getMissionData(k);
        if (m.type == missionType)
            missions.add(m);
    }
    // More missions of one type than slots: the first five are shown.
    for (int n = 0; n < missions.count && n < NUM_SLOTS; ++n)
    {
        const eMissionManager::MissionData& m = missions[n];
        // The node goes by slot number, the tag by mission id: id 12 in slot 0 gives "name0" the
        // tag "mission12".
        if (eUITextArea* name = layoutText(this, numberedName("name", n)))
            name->setTag(numberedName("mission", m.id));
        if (m.result != 0)
            if (eUITextArea* result = layoutText(this, numberedName("result", n)))
            {
                eStringW text;
                text.printf("%d", m.result);
                result->setText(text);
            }
        playLayoutEffect(this, numberedName("unlock", n), m.unlocked);
    }
    // With 3 missions this fades slots 3 and 4; with 5 or more it does nothing.
    for (int n = missions.count; n < NUM_SLOTS; ++n)
        if (eUINode* slot = layoutNode(this, numberedName("mission", n)))
            slot->setBlendMod(0.0f);
}

// "selected3" gives 3. "selected12" reaches 12 after two digits and is rejected, as is a name
// without digits, where n stays -1.
int eUIMissionSelect::slotOf(const eString& action) const
{
    const char* s = action.c_str();
    while (*s && !std::isdigit((unsigned char)*s))
        ++s;
    long n = -1;
    if (*s)
    {
        n = 0;
        // Digits past the fifth cannot name a slot: stop before they overflow.
        for (int i = 0; std::isdigit((unsigned char)s[i]) && n <= NUM_SLOTS; ++i)
            n = n * 10 + (s[i] - '0');
    }
    if (n < 0 || n >= NUM_SLOTS)
    {
        warningf("WARNING: index out of range");
        return -1;
    }
    return int(n);
}

void eUIMissionSelect::processAction(const eString& name)
{
    auto startsWith = [&name](const char* prefix) {
        return std::strncmp(name.c_str(), prefix, std::strlen(prefix)) == 0;
    };
    if (startsWith("selected"))
    {
        const int n = slotOf(name);
        const eMissionManager::MissionData* m = listed(n);
        if (m && m->unlocked)
            playLayoutEffect(this, numberedName("selected", n), true);
    }
    else if (startsWith("deselected"))
    {
        const int n = slotOf(name);
        if (n >= 0)
            playLayoutEffect(this, numberedName("selected", n), false);
    }
    else if (startsWith("depressed"))
    {
        const int n = slotOf(name);
        const eMissionManager::MissionData* m = listed(n);
        if (m && m->unlocked)
        {
            // Stored before the event goes out, so a receiver that calls getSelection gets the new
            // choice.
            selection = m->id;
            if (actor)
                sendv(actor, "missionSelected");
            show(false);
            eInputManager::resetVibration();
            theUIDrawer.updateVibration(4.0f);
        }
    }
    else if (name == "back")
        show(false);
    eUIRoot::processAction(name);
}
