// The photo album's layout for tests: nine cells, each its own small
// document (a frame with a back and a photo image, a tilt, a turning
// effect), a grid, a centre holder, the node "images" and the album's
// effects, among them a move for each cell's way to the centre.
#pragma once

#include <string>

namespace
{
// The value is pasted in as it is, with no escaping, so a caller must keep quotes, ampersands and
// angle brackets out of it. Both this layout and the backpack's are put together from this one
// helper.
std::string prop(const char* name, const char* type, const std::string& value)
{
    return std::string("<property name=\"") + name + "\" type=\"" + type + "\" value=\"" + value + "\"/>";
}

// The frame is the document's only top node, so the effect's path "$._nodes[0]" means the frame,
// and turning it takes the back and the photo along. Inside the frame the back is child 0 and the
// photo child 1.
std::string cellLayout(int k)
{
    return "<?xml version=\"1.0\" encoding=\"windows-1250\"?>\n<object type=\"eUIAsset\">"
           "<property name=\"_nodes\" type=\"objectRef[]\"><item value=\"eUIArrayArea\">" +
           prop("_name", "string", "frame" + std::to_string(k)) + prop("_selectArea", "float2", "100,80") +
           "<property name=\"_nodes\" type=\"objectRef[]\">"
           "<item value=\"eUIImage\">" +
           prop("_name", "string", "back" + std::to_string(k)) + "</item><item value=\"eUIImage\">" +
           prop("_name", "string", "photo" + std::to_string(k)) +
           "</item></property></item></property>"
           "<property name=\"_effects\" type=\"objectRef[]\"><item value=\"eUIRotateEffect\">" +
           prop("_name", "string", "turn") + prop("_node", "weakPtr", "$._nodes[0]") +
           prop("_duration", "float", "5") + prop("_startDegrees", "float", "0") +
           prop("_endDegrees", "float", "8") + "</item></property></object>\n";
}

// Effects name their nodes by position, not by name: under the album, child 0 is "ok", 1 the grid,
// 2 the holder and 3 "images". Inserting or reordering a child here silently retargets the
// effects, so the paths must change with it.
std::string albumLayout()
{
    std::string cells;
    // Each cell refers to its own file, so ui/cell0.exui to ui/cell8.exui must exist before the
    // album is loaded. Even cells tilt by 6 degrees and odd ones by -6.
    for (int k = 0; k < 9; ++k)
        cells += "<item value=\"eUIXrefNode\">" + prop("_name", "string", "cell" + std::to_string(k)) +
                 prop("_rotationDegrees", "float", k % 2 ? "-6" : "6") +
                 prop("_asset", "objectRef", "ui/cell" + std::to_string(k) + ".exui") + "</item>";
    // No start or end value is written, so these blends run with whatever the effect class has by
    // default.
    auto blend = [](const std::string& name, const std::string& node) {
        return "<item value=\"eUIBlendEffect\">" + prop("_name", "string", name) + prop("_node", "weakPtr", node) +
               prop("_duration", "float", "4") + "</item>";
    };
    // Only "show_photos" acts on the grid and "prep_cam" on "images"; the other three share the
    // "ok" image as their target.
    std::string effects = blend("show_photos", "$._nodes[0]._nodes[1]") + blend("show_ok", "$._nodes[0]._nodes[0]") +
                          blend("show_all", "$._nodes[0]._nodes[0]") + blend("show_bg", "$._nodes[0]._nodes[0]") +
                          blend("prep_cam", "$._nodes[0]._nodes[3]");
    // Effect "center3" holds one move whose path ends in "_nodes[1]._nodes[3]", the fourth cell of
    // the grid. Start and end are both 0,0 in the document, so as written the move covers no
    // distance.
    for (int k = 0; k < 9; ++k)
        effects += "<item value=\"eUIParallelEffect\">" + prop("_name", "string", "center" + std::to_string(k)) +
                   "<property name=\"_effects\" type=\"objectRef[]\"><item value=\"eUIMoveEffect\">" +
                   prop("_node", "weakPtr", "$._nodes[0]._nodes[1]._nodes[" + std::to_string(k) + "]") +
                   prop("_duration", "float", "6") + prop("_start", "float2", "0,0") + prop("_end", "float2", "0,0") +
                   "</item></property></item>";
    return "<?xml version=\"1.0\" encoding=\"windows-1250\"?>\n<object type=\"eUIAsset\">"
           "<property name=\"_nodes\" type=\"objectRef[]\"><item value=\"eUIArrayArea\">" +
           prop("_name", "string", "album") +
           "<property name=\"_nodes\" type=\"objectRef[]\">"
           "<item value=\"eUIImage\">" +
           prop("_name", "string", "ok") + "</item><item value=\"eUIArrayArea\">" + prop("_name", "string", "grid") +
           "<property name=\"_nodes\" type=\"objectRef[]\">" + cells +
           "</property></item><item value=\"eUIArrayArea\">" + prop("_name", "string", "holder") +
           "</item><item value=\"eUIArrayArea\">" + prop("_name", "string", "images") +
           "</item></property></item></property><property name=\"_effects\" type=\"objectRef[]\">" + effects +
           "</property></object>\n";
}

} // namespace
