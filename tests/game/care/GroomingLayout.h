// A grooming layout with every node the screen looks up: the three
// activities, their item lists and dragged copies, the hearts, the meter
// fills, four brush spots and the apple's drop target. Treats are layouts
// of their own holding their count text.
#pragma once

#include <string>

namespace
{

// Builds one node as an item element. The name is written first, then extra, then the children, so
// extra must hold whole property elements and cells whole items. Nothing is escaped: a quote or an
// angle bracket in a name would break the XML.
inline std::string uiNode(const char* type, const std::string& name, const std::string& extra = "",
                          const std::string& cells = "")
{
    std::string s = "<item value=\"" + std::string(type) + "\"><property name=\"_name\" type=\"string\" value=\"" +
                    name + "\"/>" + extra;
    // A leaf gets no _nodes property at all, rather than an empty list.
    if (!cells.empty())
        s += "<property name=\"_nodes\" type=\"objectRef[]\">" + cells + "</property>";
    return s + "</item>";
}

// Only for string properties. Floats, weak pointers and object references need another type
// attribute and are written out where they are used.
inline std::string prop(const char* name, const std::string& value)
{
    return "<property name=\"" + std::string(name) + "\" type=\"string\" value=\"" + value + "\"/>";
}

// The children come before the extra properties here, the reverse of uiNode, so a childless area
// with properties must pass an empty string for cells, as item does.
inline std::string area(const std::string& name, const std::string& cells = "", const std::string& extra = "")
{
    return uiNode("eUIArrayArea", name, extra, cells);
}

// An item: pressed "<name>Pressed", released "<name>Released"; treats are
// references to the treat layout.
inline std::string item(const std::string& name, bool treat = false)
{
    const std::string actions = prop("_pressedAction", name + "Pressed") + prop("_depressedAction", name + "Released");
    // Every treat refers to the same asset file, so a test using this layout also has to write
    // treatLayout() to ui/treat.exui before the screen begins.
    if (treat)
        return uiNode("eUIXrefNode", name,
                      actions + "<property name=\"_asset\" type=\"objectRef\" value=\"ui/treat.exui\"/>");
    return area(name, "", actions);
}

// The node is a path of child indexes from the asset, not a name: "$._nodes[0]._nodes[4]" is the
// fifth child of the first top node. Moving a node in the layout therefore silently retargets its
// effects.
inline std::string blendEffect(const std::string& name, const std::string& node)
{
    return "<item value=\"eUIBlendEffect\">" + prop("_name", name) +
           "<property name=\"_node\" type=\"weakPtr\" value=\"" + node + "\"/>" +
           "<property name=\"_duration\" type=\"float\" value=\"10\"/>"
           "<property name=\"_start\" type=\"float\" value=\"0\"/><property name=\"_end\" type=\"float\" value=\"1\"/>"
           "</item>";
}

inline std::string layout(const std::string& nodes, const std::string& effects)
{
    return "<?xml version=\"1.0\" encoding=\"windows-1250\"?>\n<object type=\"eUIAsset\">"
           "<property name=\"_nodes\" type=\"objectRef[]\">" +
           nodes + "</property><property name=\"_effects\" type=\"objectRef[]\">" + effects + "</property></object>\n";
}

inline std::string treatLayout()
{
    // All three effects blend the treat's area; the count text inside it would be
    // "$._nodes[0]._nodes[0]".
    return layout(area("treat", uiNode("eUITextArea", "count")),
                  blendEffect("fade", "$._nodes[0]") + blendEffect("activate", "$._nodes[0]") +
                      blendEffect("targeteff", "$._nodes[0]"));
}

// The order of the root's children matters, because the effects below find them by index:
// activities is 0, small_hearts 4 and arrow 8. Add new nodes at the end, or correct the paths.
inline std::string groomingLayout()
{
    std::string spots;
    // Spots count from 1. The select action has an underscore before its last word and the
    // deselect action has none: "brush1_target2_selected", but "brush1_target2deselected".
    for (int i = 1; i <= 4; ++i)
        spots += uiNode("eUIImage", "spot" + std::to_string(i),
                        prop("_selectAction", "brush1_target" + std::to_string(i) + "_selected") +
                            prop("_deselectAction", "brush1_target" + std::to_string(i) + "deselected"));
    // Each moving list holds its copies in the order of the matching action list, with back last.
    // The list empty_spots has no children on purpose: a test deals spots from it and expects none
    // shown.
    const std::string root = area(
        "root",
        area("activities", area("brush") + area("feed") + area("stroke")) + area("target") +
            area("actions", area("brushing_actions", item("brush1") + item("back")) +
                                area("feeding_actions", item("apple", true) + item("carrot", true) +
                                                            item("oats", true) + item("back")) +
                                area("petting_actions", item("petting_1") + item("petting_2") + item("petting_3") +
                                                            item("sugar", true) + item("back"))) +
            area("actionsMoving", area("brushing_moving", item("brush1m") + item("backm")) +
                                      area("feeding_moving", item("applem") + item("carrotm") + item("oatsm") +
                                                                 item("backm")) +
                                      area("petting_moving", item("p1m") + item("p2m") + item("p3m") +
                                                                 item("sugarm") + item("backm"))) +
            area("small_hearts", area("small_heart0", uiNode("eUIImage", "mark"))) + uiNode("eUIImage", "heart1.fill") +
            uiNode("eUIImage", "heart2.fill") + uiNode("eUIImage", "heart3.fill") + uiNode("eUIImage", "arrow") +
            area("targets_brushing", spots) + area("empty_spots") +
            uiNode("eUIImage", "apple_target",
                   prop("_selectAction", "apple_target_selected") + prop("_deselectAction", "apple_targetdeselected")) +
            uiNode("eUIImage", "brush1_target") + uiNode("eUIImage", "exclamationIcon") +
            uiNode("eUIImage", "postExclamation"));
    std::string effects = blendEffect("show_small_heart0", "$._nodes[0]._nodes[4]._nodes[0]");
    // These effects only have to exist under their names, so they all share the arrow as their
    // node.
    for (const char* e : {"show_all", "show_menu", "show_icon", "highlightExclamation", "show_small_hearts",
                          "heart_bonus", "disable_actions", "show_targets_feeding", "place_heart_brushing",
                          "show_heart_brushing", "place_heart_feeding", "show_heart_feeding", "place_heart_stroking",
                          "show_heart_stroking"})
        effects += blendEffect(e, "$._nodes[0]._nodes[8]");
    return layout(root, effects);
}

} // namespace
