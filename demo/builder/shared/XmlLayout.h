// Layouts written as the engine's XML object files, piece by piece: a
// node's class, name and place, its children and properties, effects, and
// the document round them. For layouts whose effects and cross-references
// are easier to state as the file than as objects.
#pragma once

#include "engine/core/Point.h"

#include <string>

class eDiscWriter;

namespace xmlLayout
{
std::string prop(const char* name, const char* type, const std::string& value);
std::string pair(float x, float y);
// The document: its nodes, effects and what goes before them (editable
// points).
std::string doc(const std::string& nodes, const std::string& effects = "", const std::string& head = "");
// A node: its class, name, place (left top, or from the screen's middle when
// centred) and further properties.
std::string node(const char* type, const std::string& name, const ePoint2& at, const std::string& more = "",
                 bool centred = false);
std::string children(const std::string& cells);
// An image of a picture at its size; its box (where the pointer selects it)
// is its size unless `more` gives a maximum space.
std::string image(const std::string& name, const char* picture, const ePoint2& at, const ePoint2& size,
                  const std::string& more = "", bool centred = false);
std::string text(const std::string& name, const ePoint2& at, float size, const std::string& more = "",
                 const ePoint2& space = ePoint2(240.0f, 40.0f), const char* align = "LEFT");
std::string area(const std::string& name, const ePoint2& at, const std::string& cells, const std::string& more = "",
                 bool centred = false);
std::string xref(const std::string& name, const ePoint2& at, const std::string& file, const std::string& more = "",
                 bool centred = false);
// Starts invisible.
extern const std::string kHidden;
// The four actions of a node the pointer selects and presses: name +
// "Pressed", "Depressed", "Selected", "Deselected".
std::string button(const std::string& name);
// A node whose press is the action itself.
std::string pressed(const std::string& action);
// A blend from 0 to 1 of the node at `target` over `frames`.
std::string blend(const std::string& name, const std::string& target, int frames = 8);
void writeText(eDiscWriter& disc, const std::string& name, const std::string& text);
} // namespace xmlLayout
