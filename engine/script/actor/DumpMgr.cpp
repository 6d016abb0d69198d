/*
 * Picks actors by wildcard masks for message, state and animation reports, and prints actors as
 * text. parseOption only fills the mask sets and switches; the masks reach the actors when visit
 * turns the matches into bits of actorFlags, so masks changed after beginAll need another
 * retraverseScene. An actor newly marked for animation also gets a gadget in animDumpers, which
 * visit removes again when the mark goes. Actor::dump writes one actor to a stream, while
 * dumpTheActors logs a grouped listing of all live ones.
 */
#include "engine/script/actor/DumpMgr.h"
#include "engine/core/ScriptCounters.h"

#include "engine/core/EnumMsg.h"
#include "engine/core/FS.h"
#include "engine/core/Log.h"
#include "engine/scene/Scene.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/actor/ActorModels.h"
#include "engine/script/classes/Script.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

E_TYPE_IMPL(AnimDumper, Gadget, 0x20007, TYPE_CLASS, AnimDumper::handler, nullptr, 0)

#pragma GCC diagnostic ignored "-Winvalid-offsetof"

const char* const theDumpMaskAsString[3] = {"ACTOR_NAME", "SCRIPT_NAME", "CLASS_NAME"};
eDumpMgr theDumpMgr;

namespace {
const char* const kSeparator = "// ----------------------------------------------------------------------------";

std::string lower(const char* s)
{
    std::string r(s);
    // The cast matters: tolower is undefined for a negative char other than EOF.
    for (char& c : r)
        c = char(std::tolower((unsigned char)c));
    return r;
}

std::string trim(const std::string& s)
{
    size_t a = 0, b = s.size();
    while (a < b && std::isspace((unsigned char)s[a]))
        ++a;
    while (b > a && std::isspace((unsigned char)s[b - 1]))
        --b;
    return s.substr(a, b - a);
}

// Walks the tree depth first and calls fn on an actor before its children. An actor that is also
// an eGroup is descended into as well. A null node is simply skipped, so callers may pass a
// missing scene.
template <class Fn>
void forEachActor(eNode* node, Fn&& fn)
{
    if (!node)
        return;
    if (node->instanceOf(&Actor::_TypeInfo))
        fn(static_cast<Actor*>(node));
    if (!node->instanceOf(&eGroup::_TypeInfo))
        return;
    eGroup* g = static_cast<eGroup*>(node);
    for (int i = 0; i < g->children.count; ++i)
        forEachActor(g->children[i], fn);
}
} // namespace

// ---------------------------------------------------------------------------
// Masks

void eDumpMaskSet::reparse(const char* text)
{
    masks.empty();
    std::string all(text ? text : "");
    size_t from = 0;
    // The test is <= so that the piece after the last ';' is handled too. For "a;b" from goes 0,
    // 2, 4 and the loop ends; for "a;" the last piece is empty and is dropped below.
    while (from <= all.size())
    {
        size_t to = all.find(';', from);
        if (to == std::string::npos)
            to = all.size();
        std::string piece = trim(all.substr(from, to - from));
        from = to + 1;
        if (piece.empty())
            continue;
        eDumpMask m;
        // The size test keeps a lone quote from counting as both the opening and the closing one.
        if (piece.size() > 1 && piece.front() == '"' && piece.back() == '"')
        {
            m.kind = eDumpMask::ACTOR_NAME;
            piece = piece.substr(1, piece.size() - 2);
        }
        else if (piece.find(".def") != std::string::npos)
        {
            m.kind = eDumpMask::SCRIPT_NAME;
            // The leading '*' lets a bare file name match whatever path comes before it:
            // "door.def" becomes "*door.def".
            if (piece[0] != '*')
                piece = "*" + piece;
        }
        else
            m.kind = eDumpMask::CLASS_NAME;
        m.pattern = eString(lower(piece.c_str()).c_str());
        dprintf("%s: '%s'\n", theDumpMaskAsString[m.kind], m.pattern.c_str());
        masks.add(m);
    }
}

// True as soon as one mask fits; an empty set matches no actor. Script and class masks are tried
// along the superScript chain, so a mask for a base script also catches actors of scripts derived
// from it. An actor without a script can match by name only.
bool eDumpMaskSet::match(Actor* actor) const
{
    for (const eDumpMask& m : masks)
    {
        if (m.kind == eDumpMask::ACTOR_NAME)
        {
            if (strmatch(lower(actor->getName().c_str()).c_str(), m.pattern.c_str()))
                return true;
            continue;
        }
        for (Script* s = actor->script; s; s = s->superScript)
        {
            const eString& what = m.kind == eDumpMask::SCRIPT_NAME ? s->sourceName : s->getName();
            if (strmatch(lower(what.c_str()).c_str(), m.pattern.c_str()))
                return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------
// The manager

void eDumpMgr::setMDMask(const char* text)
{
    // "door*:tick;touch" selects actors by "door*" and hides the messages "tick" and "touch".
    // Without a colon the earlier hidden names are cleared, so each call replaces the whole
    // setting.
    const char* colon = std::strchr(text, ':');
    if (!colon)
    {
        hiddenMessages.empty();
        messageMasks.reparse(text);
        return;
    }
    messageMasks.reparse(std::string(text, size_t(colon - text)).c_str());
    hiddenMessages.empty();
    std::string rest(colon + 1);
    size_t from = 0;
    while (from <= rest.size())
    {
        size_t to = rest.find(';', from);
        if (to == std::string::npos)
            to = rest.size();
        // Names are stored as written, without the trimming that masks get, so spaces count in the
        // comparison.
        hiddenMessages.add(eString(rest.substr(from, to - from).c_str()));
        from = to + 1;
    }
}

bool eDumpMgr::canShowMDMessage(const char* name) const
{
    for (const eString& h : hiddenMessages)
    {
        ++g_scriptCounters.caseFreeNameTests;
        if (lower(h.c_str()) == lower(name))
            return false;
    }
    return true;
}

bool eDumpMgr::parseOption(const eString& option)
{
    const char* o = option.c_str();
    if (!std::strncmp(o, "-md=", 4))
        setMDMask(o + 4);
    else if (!std::strncmp(o, "-sd=", 4))
        setSDMask(o + 4);
    else if (!std::strncmp(o, "-ad=", 4))
        setADMask(o + 4);
    else if (option == "-eds" || option == "-dds")
        Actor::_IsDumpSubtreeEnabled = option == "-eds";
    else if (option == "-edn" || option == "-ddn")
        Actor::_IsDumpScriptEnabled = option == "-edn";
    else
        return false;
    return true;
}

void eDumpMgr::beginAll(eGroup* r)
{
    root = r;
    retraverseScene();
}

void eDumpMgr::visit(Actor* a)
{
    const auto set = [a](unsigned int bit, bool on) {
        if (on)
            a->actorFlags |= bit;
        else
            a->actorFlags &= ~bit;
    };
    // The old bit is read before the masks overwrite it. Only a change creates or removes a
    // dumper, so visiting an actor again does not add a second one.
    const bool hadAnim = (a->actorFlags & Actor::DUMP_ANIM) != 0;
    set(Actor::DUMP_MESSAGES, messageMasks.match(a));
    set(Actor::DUMP_STATES, stateMasks.match(a));
    set(Actor::DUMP_ANIM, animMasks.match(a));
    const bool hasAnim = (a->actorFlags & Actor::DUMP_ANIM) != 0;
    if (hasAnim && !hadAnim)
    {
        eRef<Gadget> d(factoryAnimDumper());
        d->begin(a, a->script);
        d->restart();
        animDumpers.add(d);
    }
    else if (!hasAnim && hadAnim)
        for (int i = 0; i < animDumpers.length(); ++i)
            if (animDumpers[i]->getActor() == a)
            {
                animDumpers[i]->end(a, a->script);
                // The last entry fills the gap and the array is then shortened, so the order of
                // animDumpers is not kept. The loop must stop here because the length has changed.
                animDumpers[i] = animDumpers[animDumpers.length() - 1];
                animDumpers.cutByIndex(animDumpers.length() - 1);
                break;
            }
    // Reports the present state at once, since the actor may have entered it before the bit was
    // set. It is repeated on each visit while the bit is on.
    if ((a->actorFlags & Actor::DUMP_STATES) && a->script && a->activeStateCount > 0 && State::_Hooks.enterState)
        State::_Hooks.enterState(a, a->getCurrentState());
}

void eDumpMgr::retraverseScene()
{
    dprintf("%s\neDumpMgr.\n", std::string(78, '-').c_str());
    eScene* current = eScene::current();
    forEachActor(current, [this](Actor* a) { visit(a); });
    // The stored root is walked separately only when it is not the current scene, which has just
    // been visited.
    if (root && root != current)
        forEachActor(root, [this](Actor* a) { visit(a); });
}

void eDumpMgr::restartAll()
{
    for (eRef<Gadget>& d : animDumpers)
        d->restart();
}

void eDumpMgr::endAll()
{
    // A dumper that no longer has an actor gets no end call, but its reference is dropped with the
    // rest.
    for (eRef<Gadget>& d : animDumpers)
        if (Actor* a = d->getActor())
            d->end(a, a->script);
    animDumpers.empty();
}

// ---------------------------------------------------------------------------
// The animation dumper

int AnimDumper::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum"))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        // Both properties are described by their byte offset in the object, so they must remain
        // direct members of AnimDumper.
        e->enumAutoSProp3("name", int(offsetof(AnimDumper, dumperName)), "");
        e->enumAutoBProp3("perFrameLog", int(offsetof(AnimDumper, perFrameLog)), false);
    }
    return Gadget::handler(self, msg);
}

Gadget* factoryAnimDumper()
{
    return new AnimDumper();
}

// ---------------------------------------------------------------------------
// Dumps and the listing

bool Actor::_IsDumpSubtreeEnabled = true;
// With these defaults a dump shows the subtree part and stops before the states and scripts.
bool Actor::_IsDumpScriptEnabled = false;

void Actor::dump(std::ostream& out, int indent)
{
    const std::string pad(size_t(indent > 0 ? indent : 0), ' ');
    out << pad << "& Actor[" << getType()->getName() << "]: " << getName().c_str()
        << ", script: " << scriptPath.c_str() << "\n";
    if (_IsDumpSubtreeEnabled)
    {
        ePivot::dump(out, indent);
        getAnimate()->dumpState(out);
    }
    else
        out << pad << "   ---- dump subtree is disabled ----  \n";
    if (!script)
    {
        out << pad << std::string(10, ' ') << "empty actor, no namespace, no states.\n";
        return;
    }
    if (!_IsDumpScriptEnabled)
    {
        out << pad << "   ---- dump script is disabled ----  \n";
        return;
    }
    out << pad << "  ";
    if (activeStateCount > 0)
    {
        out << "activePath( " << activeStateCount << " item(s) ): ";
        // The second bound keeps the loop inside activeStates even if the count is larger than the
        // array.
        for (int i = 0; i < activeStateCount && i < MAX_ACTIVE_STATES; ++i)
            out << (i ? "::" : "") << (activeStates[i] ? activeStates[i]->name.c_str() : "");
        out << "\n\n";
    }
    else
        out << "activePath is empty.\n";
    for (Script* s = script; s; s = s->superScript)
    {
        if (s != script)
            out << pad << "--- super ---\n";
        out << pad << "script " << s->getName().c_str() << ": " << s->states.length() << " state(s), "
            << s->fields.length() << " field(s)\n";
    }
}

void dumpTheActors()
{
    dprintf("%s\n", kSeparator);
    dprintf("theActors.length() = %i\n", Actor::theActors.length());
    std::vector<std::string> lines;
    for (Actor* a : Actor::theActors)
    {
        const eString script = eFS::standardizeFilePath(a->getSimplifiedScriptName(true), eFS::LCO_KEEP);
        std::string mesh;
        if (a->script)
        {
            const char* model = a->script->getMiscTextProp("model", nullptr);
            // "model" takes precedence; "mesh" is asked for only when there is no model.
            const char* m = model ? model : a->script->getMiscTextProp("mesh", nullptr);
            mesh = m ? m : "";
        }
        std::string prefix;
        if (a->gadgets.length() > 0 && a->gadgets[0] && theActorModelHooks.animPrefix)
            prefix = theActorModelHooks.animPrefix(a->gadgets[0].get()).c_str();
        if (prefix == "Enm_Jet_Pak_")
            prefix = "jet_";
        // %15s only pads and never cuts, so a longer name would push the columns out of line. The
        // end of the name is kept: one of 20 characters loses its first 5.
        if (mesh.size() > 15)
            mesh = mesh.substr(mesh.size() - 15);
        char line[1024];
        std::snprintf(line, sizeof line, "%15s|%-4s - %s", mesh.c_str(), prefix.c_str(), script.c_str());
        lines.push_back(line);
    }
    // Sorting puts equal lines next to each other, which the counting below depends on. Three
    // actors with the same line are printed once, with 3 in front.
    std::sort(lines.begin(), lines.end());
    for (size_t i = 0; i < lines.size();)
    {
        size_t j = i;
        while (j < lines.size() && lines[j] == lines[i])
            ++j;
        dprintf("%3i x %s\n", int(j - i), lines[i].c_str());
        i = j;
    }
    dprintf("%s\n", kSeparator);
    eLogf_Sync();
}

void finishDumpFrame() {}
