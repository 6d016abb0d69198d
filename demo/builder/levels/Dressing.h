// The demo disc's dressing level ("levels/dressing", started by folder): the
// builder's rider beside the builder's horse, each a model of named boxes
// that the customisation banks know, dressed by an eCustomizator whose
// selection lives in the save game ("My_Avatar", "My_Horse"). A dresses the
// rider in the blue jacket and the horse in the chestnut coat of their
// banks' records; B in the records' second looks.
#pragma once

class eDiscWriter;

void buildDressingLevel(eDiscWriter& disc);
