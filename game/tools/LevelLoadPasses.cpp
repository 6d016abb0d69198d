/*
 * Adapts a loaded scene in separate passes, most of them a walk over the node tree in which an
 * action's return value decides whether the walk goes on into a node, passes over it or detaches
 * it. Proxy conversion first turns text lines into an ordered list of commands, then lets the
 * first matching command decide each proxy. The visibility pass collects instances before it marks
 * them, and the material passes share one mesh walker. The passes keep no state between calls; the
 * installer at the end hands them to the game shell through function pointers.
 */
#include "game/tools/LevelLoadPasses.h"

#include "engine/app/GlobalSettings.h"
#include "engine/core/FS.h"
#include "engine/core/Log.h"
#include "engine/core/TextFileReader.h"
#include "game/shell/Gamelet.h"
#include "engine/render/Bitmap.h"
#include "engine/render/Material.h"
#include "engine/render/MaterialState.h"
#include "engine/render/Texture.h"
#include "engine/scene/NodeUtil.h"
#include "engine/scene/Pivot.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/Scene.h"
#include "engine/scene/ScenePasses.h"
#include "engine/scene/Traverse.h"
#include "engine/scene/TriMesh.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <strings.h>
#include <vector>

// ----------------------------------------------------------------- action files

namespace
{
// A line may hold 1024 characters; the reader reports a longer one.
constexpr unsigned int kMaxLine = 1024 + 1;

void readConvertOps(eArray<eConvertLn>& ops, eTextFileReader& reader)
{
    // Each word includes its space, so "killer x" is no command, and neither is a bare "kill",
    // whose trailing space the reader has trimmed away. Letter case does not matter.
    static const struct
    {
        const char* word;
        int kind;
    } commands[] = {{"kill ", eConvertLn::KILL}, {"low ", eConvertLn::LOW}, {"skip ", eConvertLn::SKIP}};
    char line[kMaxLine];
    while (reader.getLine(line, sizeof line))
    {
        int kind = -1;
        const char* rest = nullptr;
        for (const auto& c : commands)
            if (strncasecmp(line, c.word, std::strlen(c.word)) == 0)
            {
                kind = c.kind;
                rest = line + std::strlen(c.word);
                break;
            }
        // The report is fatal, which keeps a null rest from reaching strltrim below.
        if (kind < 0)
            reader.error("Unrecognized command '%s'.\nExpected one of: kill, skip, low\n", line);
        // The reader trimmed the line's ends; the pattern's front is left.
        eConvertLn ln;
        ln.kind = kind;
        // Spaces between command and pattern are dropped: "LOW    objects\tree" gives kind LOW and
        // pattern "objects\tree".
        ln.pattern = eString(strltrim(rest));
        ops.add(ln);
    }
}
} // namespace

void appendConvertOpsFromFile(eArray<eConvertLn>& ops, const char* fileName)
{
    // A disc without the file has no commands for this platform.
    if (!eFS::fileExists(fileName))
        return;
    eTextFileReader reader(eString(fileName), false);
    readConvertOps(ops, reader);
}

void appendConvertOpsFromText(eArray<eConvertLn>& ops, const char* name, const char* text, unsigned int size)
{
    eTextFileReader reader(eString(name), text, size, false);
    readConvertOps(ops, reader);
}

// ------------------------------------------------------------- proxy conversion

namespace
{
// Holds both arrays by reference, so they must outlive the walk; seen grows while it runs.
class eConvertProxiesToSpecificPlatform : public eTraverseAction
{
public:
    eConvertProxiesToSpecificPlatform(const eArray<eConvertLn>& l, eArray<eString>& s) : lines(l), seen(s) {}

    int action(eNode* node) override
    {
        // Nodes named "+..." are the console's own: never converted.
        if (wii && node->name.c_str()[0] == '+')
            return SKIP;
        if (!node->instanceOf(&eProxy::_TypeInfo))
            return CONTINUE;
        eProxy* proxy = static_cast<eProxy*>(node);
        // A proxy whose content is already in the tree is treated like a plain group: the walk
        // goes on to the proxies inside it, and it is neither recorded nor matched itself.
        if (proxy->numChildren() > 0 && proxy->isLoaded())
            return CONTINUE;
        const eString target = eFS::standardizeFilePath(proxy->getTargetName(), eFS::LCO_KEEP);
        // Recorded before any command is tried, so the report lists killed and unmatched targets
        // too.
        addSeen(target);
        // The first matching line wins, so order in the file matters: a skip line for one target
        // protects it only when it stands before a broader kill line.
        for (int i = 0; i < lines.count; ++i)
        {
            if (!strimatch(target.c_str(), lines[i].pattern.c_str()))
                continue;
            switch (lines[i].kind)
            {
            case eConvertLn::KILL:
                ++killed;
                // The walk does the detaching; this action only counts and asks for it.
                return DETACH;
            case eConvertLn::LOW:
                // The suffix goes on the proxy's own target name, not on the standardised copy
                // used for matching: "objects\tree" becomes "objects\tree.low".
                proxy->setTargetName(proxy->getTargetName() + ".low");
                return SKIP;
            default:
                return SKIP;
            }
        }
        return SKIP;
    }

    void addSeen(const eString& target)
    {
        // Targets that differ only in letter case count as one, and the spelling met first is
        // kept.
        for (int i = 0; i < seen.count; ++i)
            if (strcasecmp(seen[i].c_str(), target.c_str()) == 0)
                return;
        seen.add(target);
    }

    const eArray<eConvertLn>& lines;
    eArray<eString>& seen;
    bool wii = theGlobalSettings.isWiiOrSim();
    int killed = 0;
};
} // namespace

int convertProxies(eNode* scene, const eArray<eConvertLn>& ops, eArray<eString>& seen)
{
    if (!scene)
        return 0;
    eConvertProxiesToSpecificPlatform action(ops, seen);
    scene->traverse(action);
    return action.killed;
}

void convertProxiesToSpecificPlatform(eNode* scene)
{
    eArray<eConvertLn> ops;
    // Both files may apply. The PS2 lines are added first, so they win over the low-detail lines
    // where both match a target.
    if (theGlobalSettings.isPS2OrSim())
        appendConvertOpsFromFile(ops, "misc\\ps2Actions.txt");
    if (theGlobalSettings.isLow())
        appendConvertOpsFromFile(ops, "misc\\lowActions.txt");
    if (ops.count == 0)
        return;
    eArray<eString> seen;
    const int killed = convertProxies(scene, ops, seen);
    // These pointers borrow the strings held in seen, which must not change until the list has
    // been printed.
    std::vector<const char*> sorted;
    for (int i = 0; i < seen.count; ++i)
        sorted.push_back(seen[i].c_str());
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const char* a, const char* b) { return std::strcmp(a, b) < 0; });
    dprintf("removeProxiesFromList: %i killed\n", killed);
    dprintf("list of all proxies: \n");
    for (const char* t : sorted)
        dprintf("           - %s\n", t);
}

// ------------------------------------------------------------ visibility cells

namespace
{
// Proxies without a controller and actors without an outer controller are
// instances; nothing inside a transform is.
class CollectProxiesFromGroups : public eTraverseAction
{
public:
    explicit CollectProxiesFromGroups(eNode* r) : root(r) {}

    int action(eNode* node) override
    {
        // The walk starts inside its root, whatever kind of group it is.
        if (node == root)
            return CONTINUE;
        if (std::strncmp(node->name.c_str(), "$hero", 5) == 0)
            return SKIP;
        // Without an actor type no node is taken for an actor, and the tests below decide alone.
        const eTypeInfo* actorType = eActorType();
        if (actorType && node->instanceOf(actorType))
        {
            if (!node->instanceOf(&ePivot::_TypeInfo) || !static_cast<ePivot*>(node)->outerSRPCtrl)
                found.add(node);
            // Collected or not, an actor ends the walk here, so nothing inside it becomes an
            // instance of its own. The same holds for proxies below.
            return SKIP;
        }
        if (node->instanceOf(&eProxy::_TypeInfo))
        {
            if (!static_cast<eProxy*>(node)->getSRPCtrl())
                found.add(node);
            return SKIP;
        }
        // Tested last, so that an actor or proxy that is also a transform has already been judged
        // by its own rule.
        if (node->instanceOf(&eTransform::_TypeInfo))
            return SKIP;
        return CONTINUE;
    }

    eNode* root;
    eArray<eNode*> found;
};

// Gives 2 for a mask of 12 (bits 2 and 3). An empty mask gives 0, the same as bit 0, so the result
// is a valid index into a table of 32.
int lowestBit(unsigned int mask)
{
    for (int i = 0; i < 32; ++i)
        if (mask & (1u << i))
            return i;
    return 0;
}
} // namespace

void buildVis3_computeVisMasksForInstances()
{
    eScene* scene = eScene::current();
    if (!scene || scene->visSets.count == 0 || (scene->flags & 0x01000000u))
        return;
    const auto start = std::chrono::steady_clock::now();
    eNode* root = findGlobalEnvIfPresentOrGetScene();
    CollectProxiesFromGroups collect(root);
    if (root)
        root->traverse(collect);
    int trisPerCell[32] = {};
    const eTypeInfo* actorType = eActorType();
    for (int i = 0; i < collect.found.count; ++i)
    {
        eNode* node = collect.found[i];
        // The masks are worked out from the sphere, so an outdated one is rebuilt first and its
        // dirty flag cleared.
        if (node->flags & eNode::SPH_DIRTY)
        {
            node->recomputeSphBound();
            node->flags &= ~unsigned(eNode::SPH_DIRTY);
        }
        const eSphere& s = node->getSphBound();
        // A negative radius leaves the instance out altogether, and its visibility mask stays as
        // it was.
        if (s.radius < 0.0f)
            continue;
        const unsigned int mask = scene->evalSphVisMask(s);
        const int cell = lowestBit(scene->evalPtVisMask(s.centre));
        trisPerCell[cell] += computeNumTrisInSubScene(node);
        if (!mask)
            continue;
        // Only an actor that is also a group passes the mask on to its children; any other
        // instance takes it itself.
        if (actorType && node->instanceOf(actorType) && node->instanceOf(&eGroup::_TypeInfo))
        {
            eGroup* g = static_cast<eGroup*>(node);
            for (int c = 0; c < g->numChildren(); ++c)
                if (eNode* child = g->getIthChild(c))
                    enableVisMaskBit(child, mask);
        }
        else
            enableVisMaskBit(node, mask);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    dprintf("buildVis3_computeVisMasksForInstances: %.1fs\n", seconds);
    // Messages for the level's artists, in their code page (windows-1250).
    if (scene->visBuildError >= 0.0f)
        dprintf("Wczytany level zawiera celk\xea/celki, kt\xf3ra/kt\xf3re nie s\xb9 wypuk\xb3" "e.\n"
                "System widoczno\x9c" "ci nie b\xea" "dzie dzia\xb3" "a\xb3 poprawnie.\n"
                "B\xea" "dziesz jednak m\xf3g\xb3 zobaczy\xe6 gdzie s\xb9 te celki.\n"
                "Zaznaczono jest kolorem R\xd3\xaf" "OWYM kolorem.\n\n"
                "NIE WOLNO Ci odda\xe6 tego levelu w tym stanie do Systemu Kontroli Wersji.\n");
    // The literals are split after some hex escapes because an escape swallows every hex digit
    // that follows: "\xea" run together with "dy" would be read as \xead and "y". Keep the splits
    // when editing the text.
    if (scene->badPortals.count > 0)
        dprintf("Wczytany level zawiera nieprzekonwerotwane portale, kt\xf3re zawiera\xb3y b\xb3\xea" "dy.\n"
                "System widoczno\x9c" "ci nie b\xea" "dzie dzia\xb3" "a\xb3 poprawnie.\n"
                "B\xea" "dziesz jednak m\xf3g\xb3 zobaczy\xe6 gdzie s\xb9 te \x9fr\xf3" "d\xb3oweportale.\n"
                "Zaznaczone je POMARA\xd1" "CZOWYM obwolut\xb9.\n\n"
                "NIE WOLNO Ci odda\xe6 tego levelu w tym stanie do Systemu Kontroli Wersji.\n");
}

// ------------------------------------------------------------------ materials

namespace
{
// Calls fn on every mesh of the tree.
template <class Fn>
void forEachTriMesh(eNode* root, Fn fn)
{
    struct Walk : eTraverseAction
    {
        explicit Walk(Fn& f) : fn(f) {}
        int action(eNode* node) override
        {
            if (node->instanceOf(&eTriMesh::_TypeInfo))
                fn(static_cast<eTriMesh*>(node));
            // Meshes may have children, so the walk goes on below them as well.
            return CONTINUE;
        }
        // A reference is enough, since the walk finishes before forEachTriMesh returns.
        Fn& fn;
    } walk(fn);
    if (root)
        root->traverse(walk);
}

constexpr unsigned int kWaterSurface = 0x10000000u;
} // namespace

void attachWaterModifiers(eNode* scene)
{
    forEachTriMesh(scene, [](eTriMesh* mesh) {
        eMaterial* m = mesh->getMaterial();
        if (!m || !(m->physicProp.surface & kWaterSurface))
            return;
        // The warning stops nothing: a material with too few maps is still set to blend.
        if (m->getNumMaps() < 2)
            warningf("Materia\xb3 wody musi mie\xe6 w 3dsMax 2 kana\xb3y - teraz ma %i.\n\nMesh '%s'.", m->getNumMaps(),
                     mesh->getFullName().c_str());
        m->setTranspMode(eMaterial::TM_BLEND);
        // Set again, the mesh moves to the transparent pass.
        eRef<eMaterial> keep(m);
        // The mesh is given the material it already holds; keep makes sure that releasing the old
        // reference cannot destroy it midway.
        mesh->setMaterial(m);
    });
}

void applyGrayMaterialToCollisionOnlyMeshes(eNode* scene)
{
    forEachTriMesh(scene, [](eTriMesh* mesh) {
        eMaterial* m = mesh->getMaterial();
        // A collision-only mesh without a material is left as it is, draw pass included.
        if (!mesh->isCollisionOnly() || !m)
            return;
        m->setNumMaps(0);
        mesh->setDrawPassMask(0);
        // With the pass fixed by hand, a later setMaterial cannot bring the mesh back into a draw
        // pass.
        mesh->setManualDrawPass(true);
    });
}

void convertNoMaterialToDiffuseTexture(eNode* root)
{
    forEachTriMesh(root, [](eTriMesh* mesh) {
        if (mesh->getMaterial())
            return;
        const unsigned int c = mesh->overallColor;
        eBitmap* bitmap = new eBitmap(4, 4, eBitmap::RGBA8);
        // The lowest byte comes first and the top byte is ignored: 0x00FF8040 passes 0x40, 0x80
        // and 0xFF, with 255 as the last value.
        bitmap->clear((unsigned char)(c & 0xFF), (unsigned char)((c >> 8) & 0xFF), (unsigned char)((c >> 16) & 0xFF),
                      255);
        eMaterialState* state = new eMaterialState();
        state->specular = ePoint4(0.0f, 0.0f, 0.0f, 0.0f);
        state->setA3DEnabled(true);
        eRef<eMaterial> m(new eMaterial(new eTexture(bitmap)));
        m->setMaterialState(state);
        m->flags &= ~unsigned(eMaterial::ALPHA_TEST);
        m->setTranspMode(eMaterial::TM_OPAQUE);
        // A mesh whose draw pass is fixed by hand ignores setMaterial; it
        // gets its material all the same and keeps its pass.
        if (mesh->flags & eNode::MANUAL_DRAW_PASS)
            mesh->material = m;
        else
            mesh->setMaterial(m);
        // The colour now lives in the texture, so the word is cleared; c was read before this.
        mesh->overallColor = 0;
        mesh->setVisible(true);
        eGeoSet* g = mesh->getGeoSet();
        // The texture needs coordinates to be sampled. It has one colour throughout, so the same
        // point serves for each vertex. Coordinates already present are kept, also when another
        // mesh sharing this set has just added them.
        if (g && !g->getTexCoordArray(0))
        {
            const int n = g->getNumVerts() > 0 ? g->getNumVerts() : 0;
            eTexCoordArray* uv = new eTexCoordArray(n);
            for (int i = 0; i < n; ++i)
                uv->items[i] = ePoint2(0.0f, 0.0f);
            g->setTexCoordArray(0, uv);
            // Raised only from below 1, so a set that already counts more arrays keeps its number.
            if (g->numTexCoordArrays < 1)
                g->numTexCoordArrays = 1;
        }
    });
}

// ----------------------------------------------------------------- asset names

eString generateAssetName(const eString& path)
{
    // Roots are compared without regard to letter case but with backslashes, so a path written
    // with forward slashes matches none and gives an empty name.
    static const char* const roots[] = {"levels\\",     "objects\\", "fx\\",     "characters\\",
                                        "gpobjects\\", "powerup\\", "bullets\\"};
    const char* p = path.c_str();
    const size_t len = std::strlen(p);
    for (const char* root : roots)
    {
        const size_t n = std::strlen(root);
        if (len < n || strncasecmp(p, root, n) != 0)
            continue;
        // The search starts behind the root, so the root's own separator does not count:
        // "objects\tree\a.ar" gives "objects\tree", while "objects\a.ar" lies in no asset folder
        // and gives an empty name.
        const char* last = std::strrchr(p + n, '\\');
        if (!last)
            return eString();
        std::string out(p, size_t(last - p));
        static const char kAnims[] = "\\_animations";
        const size_t a = sizeof kAnims - 1;
        // Only a trailing animations folder is cut. For "fx\fire\_animations\old\x.ani" the folder
        // is "fx\fire\_animations\old", which stays whole.
        if (out.size() >= a && strcasecmp(out.c_str() + out.size() - a, kAnims) == 0)
            out.erase(out.size() - a);
        return eString(out.c_str());
    }
    return eString();
}

// ---------------------------------------------------------------------- install

void installLevelLoadPasses()
{
    eDod2Gamelet::_Hooks.convertProxies = convertProxiesToSpecificPlatform;
    eDod2Gamelet::_Hooks.computeVisMasks = buildVis3_computeVisMasksForInstances;
    eDod2Gamelet::_Hooks.attachWaterModifiers = attachWaterModifiers;
    eDod2Gamelet::_Hooks.assetNameOf = generateAssetName;
    // The wrapper is needed because the hook passes an eScene pointer while the pass takes any
    // eNode.
    eDod2Gamelet::_Hooks.grayCollisionOnlyMeshes = [](eScene* scene) { applyGrayMaterialToCollisionOnlyMeshes(scene); };
    _ConvertNoMaterialToDiffuseTexture = convertNoMaterialToDiffuseTexture;
}
