// eXmlSerializer: writes a reflected object graph as an XML object file, the
// inverse of eXmlDeserializer, so that data built in code (the demo disc's
// layouts) and files read back round-trip. The root element's "type" names
// the class; every value-carrying field becomes a "property" child with its
// name, type and value: enumerations by their names, floats with enough
// digits to read back the same number, objects nested by class, objects of
// asset classes (theNgCustomFileMgr) by their file names, weak pointers by
// their reference paths from the root. Fields whose values live outside the
// object (editable masters) are not written.
#pragma once

#include <string>

class eRefCounter;

class eXmlSerializer
{
public:
    // The "windows-1250" document of root.
    static std::string toText(eRefCounter* root);
};
