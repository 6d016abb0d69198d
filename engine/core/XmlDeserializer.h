// eXmlDeserializer: builds reflected objects from XML object files (UI
// layouts, flow diagrams, level properties). The root element's "type" names
// a class; "property" children set fields by their property names; nested
// elements build the objects those fields hold. Besides plain values it
// handles assets (file names loaded through theNgCustomFileMgr), weak
// pointers written as reference paths (resolved once the whole file is read)
// and editables: masters declared by the root and bound with "$(name)".
//
// Object files are outside data: every fault is reported and skipped or
// fails the object that holds it; nothing here is fatal.
#pragma once

#include "engine/core/Point.h"
#include "engine/core/Quat.h"
#include "engine/core/Ref.h"
#include "engine/core/String.h"

#include <cstddef>

class eXmlNode;
class eINgEnumDesc;
struct eTypeInfo;

class eXmlDeserializer
{
public:
    enum
    {
        MAX_NESTING = 100 // the level at which nested loads stop
    };

    // Reads the file as a "windows-1250" document and builds its root object,
    // which must derive from base. Null on failure. Inside a ParsedFileScope
    // a file read again with the same bytes is not parsed again.
    static eRef<eRefCounter> loadFromFile(eString fileName, const eTypeInfo* base);

    // While one of these lives (a level load), the documents loadFromFile
    // parses are kept with the bytes they were parsed from, and a file whose
    // bytes are the same is built from the kept document: a level that
    // places one layout many times parses it once. The last scope to end
    // drops them.
    class ParsedFileScope
    {
    public:
        ParsedFileScope();
        ~ParsedFileScope();
        ParsedFileScope(const ParsedFileScope&) = delete;
        ParsedFileScope& operator=(const ParsedFileScope&) = delete;
    };
    // Documents kept now, and parses saved so far (for the tests).
    static int parsedFilesKept();
    static long long parsesSaved();
    // The same over a document in memory.
    static eRef<eRefCounter> loadFromText(eString fileName, const void* data, size_t size, const eTypeInfo* base);
    static eRef<eRefCounter> loadFromXml(eXmlNode* node, eString typeName, const eTypeInfo* base);
    // Applies node's children to an existing object.
    static bool loadContentFromXmlNode(eRefCounter* obj, eXmlNode* node);

    static bool checkNode(eXmlNode* node, const char* tag);
    static eString getPropChecked(eXmlNode* node, const char* name);
    static const eTypeInfo* lookupType(const eString& name, const eTypeInfo* base);
    static eINgEnumDesc* lookupEnum(const eString& name);
    // A type name, "[]" appended for an array, to its type; 0 when unknown.
    static int convertStringToPropType(eString text);

    static eString toStr(const eString& v) { return v; }
    static bool toBool(const eString& v);
    static int toInt(const eString& v);
    static float toFloat(const eString& v);
    static ePoint2 toPoint2(const eString& v);
    static ePoint3 toPoint3(const eString& v);
    static ePoint4 toPoint4(const eString& v);
    static eQuat toQuat(const eString& v);

    static int _LoadFromXmlDepth;
    static int _LoadContentDepth;
};
