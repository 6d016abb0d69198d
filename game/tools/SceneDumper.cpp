/*
 * Writes a node tree as indented text. For a scene, a header and a table of flag counts come first
 * and a tally of node classes last; other roots get only the tree. The recursive walk prints nodes
 * and fills the class tally on the way, so the tally can be printed only after it and reflects
 * what the options let through. Installing the hooks makes the entry function reachable from the
 * model and AR classes.
 */
#include "game/tools/SceneDumper.h"

#include "engine/core/KeyToggles.h"
#include "game/shell/AR.h"
#include "engine/scene/Group.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Traverse.h"
#include "engine/scene/XRef.h"
#include "engine/script/models/Model.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <iomanip>
#include <ostream>
#include <vector>

bool SORT_CHILDREN_ALPHABETICALLY = false;

bool isDisplayBitOn(int bit)
{
    return bit < 13;
}

void dumpScene(eNode* root, std::ostream& os)
{
    // Most options follow key toggles read at this moment, so a dump reflects the keys as they
    // stand when it starts.
    eSceneDumper d(os);
    d.skipHidden = eisKeyToggled('A');
    d.passDisabled = eisKeyToggled('v');
    d.lightingConnections = true;
    d.dumpTransformations = eisKeyToggled('g');
    d.dumpActionsOn = true;
    d.alBoxInfo = eisKeyToggled('J');
    // Bit 2 is below 13, so this yields false and proxies are walked.
    d.skipProxies = !isDisplayBitOn(2);
    d.root = root;
    d.dump(root);
}

namespace
{
class CountNodes : public eTraverseAction
{
public:
    explicit CountNodes(unsigned int m) : mask(m) {}

    int action(eNode* node) override
    {
        // All bits of the mask must be set, not just one: under 0x408 a node with only 0x400 is
        // rejected. A mask of 0 accepts every node, which is how the "total" row works.
        if ((node->flags & mask) == mask)
        {
            ++accepted;
            return CONTINUE;
        }
        ++rejected;
        // A rejected group's descendants are counted neither way.
        return node->instanceOf(&eGroup::_TypeInfo) ? SKIP : CONTINUE;
    }

    int accepted = 0;
    int rejected = 0;
    unsigned int mask;
};

bool isScene(eNode* node)
{
    return node && node->instanceOf(&eScene::_TypeInfo);
}
} // namespace

void eSceneDumper::dump(eNode* top)
{
    root = top;
    if (!top)
        return;
    const bool scene = isScene(top);
    if (scene)
    {
        dumpInfo();
        // The longer masks are sums of the single-bit rows: "update" is U + E (0x400 + 0x8), and
        // "pass1" is D1 + V + E (0x10000000 + 0x1 + 0x8). Each row costs its own walk of the tree.
        static const struct
        {
            const char* label;
            unsigned int mask;
            bool gapAfter;
        } stats[] = {
            {"total", 0, true},           {"update", 0x408, false},     {"pass1", 0x10000009, false},
            {"pass2", 0x20000009, true},  {"pass3", 0x40000009, false}, {"D1", 0x10000000, false},
            {"D2", 0x20000000, false},    {"D3", 0x40000000, false},    {"DA", 0x800000, false},
            {"U", 0x400, false},          {"V", 0x1, false},            {"E", 0x8, true},
        };
        for (const auto& s : stats)
        {
            countNodes(top, s.mask, s.label);
            if (s.gapAfter)
                out << std::endl;
        }
        out.line();
        out << std::endl;
    }
    recursiveDump(top);
    if (scene)
    {
        // Rarest class first; classes of equal counts in the order met.
        std::stable_sort(typeCounts.items, typeCounts.items + typeCounts.count,
                         [](const TypeCountItem& a, const TypeCountItem& b) { return a.count < b.count; });
        int total = 0;
        for (int i = 0; i < typeCounts.count; ++i)
            total += typeCounts[i].count;
        out << std::endl;
        out.line();
        out << std::endl;
        out << total << " nodes, " << typeCounts.count << " kinds" << std::endl;
        out << std::endl;
        for (int i = 0; i < typeCounts.count; ++i)
            out << std::setw(20) << typeCounts[i].type->getName() << " - " << typeCounts[i].count << std::endl;
        out << std::endl;
        out.line();
        out << std::endl;
    }
    // Emptied for other roots as well, so a second dump with this object starts from zero.
    typeCounts.empty();
}

void eSceneDumper::dumpInfo()
{
    out << ".esd." << std::endl;
    out << std::endl;
    // The classic timestamp: "Wed Jun 30 21:49:08 1993".
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[64] = {};
    asctime_r(&local, stamp);
    // asctime_r writes 24 characters and then a newline; cutting there keeps the stamp on one
    // line.
    stamp[24] = 0; // the line end
    out << "created: " << stamp << std::endl;
    if (passDisabled || skipHidden || lightingConnections || dumpTransformations || skipProxies)
    {
        out << "options:";
        const struct
        {
            bool on;
            const char* name;
        } options[] = {{passDisabled, " passDisabled"},
                       {skipHidden, " skipHidden"},
                       {lightingConnections, " lightingConnections"},
                       {dumpActionsOn, " dumpActions"},
                       {dumpTransformations, " dumpTransformations"},
                       {alBoxInfo, " alBoxInfo"},
                       {skipProxies, " skipProxies"}};
        for (const auto& o : options)
            if (o.on)
                out << o.name;
        out << std::endl;
    }
    if (isScene(root))
    {
        eScene* scene = static_cast<eScene*>(root);
        out << "source:  \"" << scene->sourceName.c_str() << "\"" << std::endl;
        out << std::endl;
        out << "/*" << std::endl;
        // Must be matched by the -= 4 after the loop, or the rest of the dump stays shifted.
        out += 4;
        // Carriage returns go; runs of line ends give one line break.
        bool lastWasBreak = false;
        bool afterNewline = false;
        // The text "a\r\n\r\nb" comes out as a, one line break, b: the second newline finds
        // afterNewline still set, because the carriage return is skipped without clearing it.
        for (const char* p = scene->auxName.c_str(); *p; ++p)
        {
            if (*p == '\r')
                continue;
            if (*p == '\n')
            {
                if (!afterNewline)
                {
                    out << std::endl;
                    lastWasBreak = true;
                }
                afterNewline = true;
                continue;
            }
            out << *p;
            lastWasBreak = false;
            afterNewline = false;
        }
        // Closes the last line unless the text already ended in a newline, so the end mark starts
        // on its own line; an empty text gives one blank line.
        if (!lastWasBreak)
            out << std::endl;
        out -= 4;
        out << "*/" << std::endl;
    }
    out << std::endl;
    out.line();
    out << std::endl;
}

// The counter is new for each call. As rejected groups are not entered, a row's own total can be
// smaller than that of the "total" row.
void eSceneDumper::countNodes(eNode* top, unsigned int mask, const char* label)
{
    CountNodes action(mask);
    top->traverse(action);
    out << std::setw(7) << label << ": " << std::setw(4) << action.accepted << " accepted, " << std::setw(4)
        << action.rejected << " rejected, " << std::setw(4) << action.accepted + action.rejected << " total."
        << std::endl;
}

// New classes go to the end, so the list keeps the order of first meeting, which the stable sort
// relies on for ties.
void eSceneDumper::countType(const eTypeInfo* type)
{
    for (int i = 0; i < typeCounts.count; ++i)
        if (typeCounts[i].type == type)
        {
            ++typeCounts[i].count;
            return;
        }
    typeCounts.add(TypeCountItem{type, 1});
}

// Hidden nodes, when skipped, leave no trace and are not tallied. Disabled nodes and skipped
// proxies are still named and tallied, but their children are not visited.
void eSceneDumper::recursiveDump(eNode* node)
{
    if (!node)
        return;
    if (skipHidden && isHidden(node))
        return;
    countType(node->getType());
    out << node->getType()->getName();
    writeNodeInfo(out.getRawOs(), node);
    const bool group = node->instanceOf(&eGroup::_TypeInfo);
    if (!node->isEnabled() && !passDisabled)
    {
        // The empty braces mark a group whose contents were left out because it is disabled.
        if (group)
            out << "{ }" << std::endl;
        return;
    }
    if (skipProxies && node->instanceOf(&eProxy::_TypeInfo))
        return;
    if (group)
    {
        eGroup* g = static_cast<eGroup*>(node);
        const int n = g->numChildren();
        // Not counted: the reference counts the records show stay the tree's.
        std::vector<eNode*> children;
        for (int i = 0; i < n; ++i)
            children.push_back(g->getIthChild(i));
        // Sorting works on the copied list, so the group's own child order does not change;
        // children with equal names keep their relative order.
        if (SORT_CHILDREN_ALPHABETICALLY)
            std::stable_sort(children.begin(), children.end(), [](const eNode* a, const eNode* b) {
                return std::strcmp(a->name.c_str(), b->name.c_str()) < 0;
            });
        // Braces appear only for two or more children; a single child is shown by its indentation
        // alone.
        if (n > 1)
            out << "{" << std::endl;
        out += 4;
        for (eNode* c : children)
            recursiveDump(c);
        out -= 4;
        if (n > 1)
            out << "}" << std::endl;
    }
    // The scenes of a manager's targets are not among its children, so they are walked separately.
    // A target without a scene is dropped by the null check at the top, and the nodes of these
    // scenes join the same tally.
    if (node->instanceOf(&eXRefManager::_TypeInfo))
    {
        eXRefManager* m = static_cast<eXRefManager*>(node);
        out << "{" << std::endl;
        out += 4;
        for (int i = 0; i < m->numTargets(); ++i)
            if (eXRefTarget* t = m->getTarget(i))
                recursiveDump(t->getScene());
        out -= 4;
        out << "}" << std::endl;
    }
}

void installSceneDumper()
{
    eModel::_Hooks.dumpScene = dumpScene;
    eAR::_Hooks.dumpScene = dumpScene;
}
