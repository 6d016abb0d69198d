// The demo disc's orchard ("levels/orchard", started by its folder): a field
// whose grass and flowers are scattered as the level loads. A "Lightmap2+s"
// terrain carries its lightmap (a shaded strip) and a plant map painted in
// three colours (a grass band, blue and yellow flower patches); the legend
// and the class file name one grass and two flowers. Four trees
// ("drzewo_01".."04") and a bush ("krzaczek_01") under a sun and an omni
// lamp get their lighting baked and a painted shadow bitmap laid over them;
// a windmill switches between three detail levels by the camera's distance;
// the camera flies back from near to far.
#pragma once

class eDiscWriter;

// Writes the level's scene, its pictures, plants, trees and scripts.
void buildOrchardLevel(eDiscWriter& disc);
