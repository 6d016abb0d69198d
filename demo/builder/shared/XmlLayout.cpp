/*
 * Composes layout files by joining strings: prop and pair make the smallest pieces, node wraps
 * them into an item, and image, text, area and xref are nodes of a fixed class with their own
 * properties put in front of or around the caller's. The items are joined by the caller, nested
 * through area or handed to doc, and writeText puts the result on the disc. Nothing here parses or
 * checks the XML.
 */
#include "shared/XmlLayout.h"
#include "shared/DiscWriter.h"

#include <cstdio>

namespace xmlLayout
{
// Name, type and value go in as given, so a quote, & or < in a value must already be escaped by
// the caller.
std::string prop(const char* name, const char* type, const std::string& value)
{
    return std::string("<property name=\"") + name + "\" type=\"" + type + "\" value=\"" + value + "\"/>";
}

std::string pair(float x, float y)
{
    // %g writes six significant digits at most and drops trailing zeros: 0.5 and 240 give
    // "0.5,240". Two such numbers and a comma fit well within 48 bytes.
    char text[48];
    std::snprintf(text, sizeof text, "%g,%g", double(x), double(y));
    return text;
}

// The header declares windows-1250, so text outside ASCII must be passed in that encoding, not in
// UTF-8.
std::string doc(const std::string& nodes, const std::string& effects, const std::string& head)
{
    return "<?xml version=\"1.0\" encoding=\"windows-1250\"?>\n<object type=\"eUIAsset\">" + head +
           "<property name=\"_nodes\" type=\"objectRef[]\">" + nodes +
           "</property><property name=\"_effects\" type=\"objectRef[]\">" + effects + "</property></object>\n";
}

// A node: its class, name, place (left top, or from the screen's middle when
// centred) and further properties.
std::string node(const char* type, const std::string& name, const ePoint2& at, const std::string& more,
                 bool centred)
{
    return std::string("<item value=\"") + type + "\">" + prop("_name", "string", name) +
           prop("_leftTop", "float2", pair(at.x, at.y)) +
           (centred ? prop("_alignment", "enum", "CENTER") : std::string()) + more + "</item>";
}

// Uses the same _nodes property as the document itself, so items nest to any depth.
std::string children(const std::string& cells)
{
    return "<property name=\"_nodes\" type=\"objectRef[]\">" + cells + "</property>";
}

// The search is for the bare word _maxSpace anywhere in `more`, so the property is not written
// twice.
std::string image(const std::string& name, const char* picture, const ePoint2& at, const ePoint2& size,
                  const std::string& more, bool centred)
{
    // A node's box (where the pointer selects it) is its maximum space.
    const std::string space =
        more.find("_maxSpace") == std::string::npos ? prop("_maxSpace", "float2", pair(size.x, size.y)) : "";
    return node("eUIImage", name, at,
                prop("_size", "float2", pair(size.x, size.y)) + space + prop("_bitmap", "objectRef", picture) + more,
                centred);
}

// Takes no centred flag: a text's place is its left top, unless `more` sets an alignment.
std::string text(const std::string& name, const ePoint2& at, float size, const std::string& more,
                 const ePoint2& space, const char* align)
{
    return node("eUITextArea", name, at,
                prop("_maxSpace", "float2", pair(space.x, space.y)) + prop("_fontSize", "float", std::to_string(size)) +
                    prop("_align", "enum", align) + more);
}

std::string area(const std::string& name, const ePoint2& at, const std::string& cells, const std::string& more,
                 bool centred)
{
    return node("eUIArrayArea", name, at, more + children(cells), centred);
}

std::string xref(const std::string& name, const ePoint2& at, const std::string& file, const std::string& more,
                 bool centred)
{
    return node("eUIXrefNode", name, at, prop("_asset", "objectRef", file) + more, centred);
}

// Passed as `more`, or as part of it. It is built during static initialisation, so static
// initialisers in other source files must not rely on it.
const std::string kHidden = "<property name=\"_startInvisible\" type=\"bool\" value=\"1\"/>";

// The four actions of a button the pointer selects and presses.
std::string button(const std::string& name)
{
    // button("play") names playPressed, playDepressed, playSelected and playDeselected.
    return prop("_pressedAction", "string", name + "Pressed") +
           prop("_depressedAction", "string", name + "Depressed") + prop("_selectAction", "string", name + "Selected") +
           prop("_deselectAction", "string", name + "Deselected");
}

// A tab or button whose press is the action itself.
std::string pressed(const std::string& action)
{
    return prop("_pressedAction", "string", action);
}

// The target is the _name of the node to blend. The item belongs in doc's effects, not among its
// nodes.
std::string blend(const std::string& name, const std::string& target, int frames)
{
    return "<item value=\"eUIBlendEffect\">" + prop("_name", "string", name) + prop("_node", "weakPtr", target) +
           prop("_duration", "float", std::to_string(frames)) + prop("_start", "float", "0") +
           prop("_end", "float", "1") + "</item>";
}

void writeText(eDiscWriter& disc, const std::string& name, const std::string& text)
{
    // Writes exactly the string's bytes, with no terminating zero.
    disc.write(name.c_str(), text.data(), text.size());
}

} // namespace xmlLayout
