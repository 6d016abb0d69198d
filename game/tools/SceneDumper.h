// The scene dumper: a human-readable text picture of a node tree, one record
// line per node indented by depth, braces around groups with more than one
// child, and for a scene root a header, node statistics and a table of node
// classes. A diagnostic: the model loader writes the requesting actor's tree
// with it before a missing mesh stops the program, and "-d" writes the level
// scene. It changes nothing the program relies on, except that the dirty
// bounds of the nodes it describes are refreshed.
//
// eSceneDumperBase writes the record of one node (its attributes by class)
// and the lines under lights, environments, zones and touch sensors;
// eSceneDumper walks the tree and lays out the whole text.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/String.h"
#include "game/tools/DumpAction.h"

#include <iosfwd>

class eNode;
class eLight;
class eActionTable;
class eTypeInfo;

class eSceneDumperBase
{
public:
    virtual ~eSceneDumperBase() = default;

    // The indentation of the following lines; the start and the end of a
    // line written below a record.
    virtual void indent(int delta) = 0;
    virtual void beginLine() = 0;
    virtual void endLine() = 0;

    // Not enabled, not visible, or drawn in neither the first nor the second
    // pass.
    static bool isHidden(const eNode* node);
    // "." for the node itself; the path below from for a descendant ("a/b");
    // otherwise to's full path.
    static eString findRelativeAddrOfNode(eNode* from, eNode* to);

    // The rest of the record line after the class name, and the lines below
    // it.
    void writeNodeInfo(std::ostream& os, eNode* node);
    void dumpLightColor(std::ostream& os, eLight* light);
    void dumpActions(std::ostream& os, const char* name, eActionTable& table);

    // The options of one dump.
    bool skipHidden = false;          // hidden nodes and their subtrees are left out
    bool passDisabled = false;        // disabled nodes' subtrees are dumped too
    bool lightingConnections = false; // the lights of environments and the environments of lights
    bool dumpTransformations = false; // scale, rotation and position of transforms
    bool dumpActionsOn = false;       // the action tables of zones and touch sensors
    bool alBoxInfo = false;           // the id and extents of axis-list boxes
    bool skipProxies = false;         // proxies and their subtrees are left out
    eNode* root = nullptr;            // the tree dumped, searched for environments

private:
    // The parts of writeNodeInfo that read the dump's options.
    void writeNameAndBounds(std::ostream& os, eNode* node);
    void writeTransformInfo(std::ostream& os, eNode* node);
    void writeLinesBelow(std::ostream& os, eNode* node);
};

class eSceneDumper : public eSceneDumperBase
{
public:
    explicit eSceneDumper(std::ostream& os) : out(&os) {}

    void indent(int delta) override { out += delta; }
    void beginLine() override { out.flushLineBegining(); }
    void endLine() override { out.endLine(); }

    void dump(eNode* root);
    void dumpInfo();
    void countNodes(eNode* root, unsigned int mask, const char* label);
    void countType(const eTypeInfo* type);
    void recursiveDump(eNode* node);

    struct TypeCountItem
    {
        const eTypeInfo* type;
        int count;
    };

    eDumpAction out;
    eArray<TypeCountItem> typeCounts;
};

// Children of each group in name order instead of child order (off; nothing
// in the program sets it).
extern bool SORT_CHILDREN_ALPHABETICALLY;

// Which debug displays are on: every bit below 13.
bool isDisplayBitOn(int bit);

// The whole dump of the tree to the stream, with the options of the debug
// key toggles.
void dumpScene(eNode* root, std::ostream& os);
