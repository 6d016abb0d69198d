// XML documents over arbitrary bytes: the input description's reader and the
// element tree, walked to the end. Seeds: fuzz/corpus/xml_document.
#include "FuzzSupport.h"

#include "engine/app/InputMapper.h"
#include "engine/core/Ref.h"
#include "engine/core/XmlDocument.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzRun([&] {
        eRef<eXmlDocument> doc = new eXmlDocument();
        doc->load("fuzz.xml", data, size, "windows-1250");
        // Depth first over the tree, by the sibling and parent links alone.
        size_t seen = 0;
        eXmlNode* n = doc->getRoot();
        while (n)
        {
            for (eXmlProp* p = n->getFirstProp(); p; p = p->next)
                seen += size_t(p->getValue().length());
            if (n->getFirstChild())
            {
                n = n->getFirstChild();
                continue;
            }
            while (n && !n->getNextSibling())
                n = n->getParent();
            if (n)
                n = n->getNextSibling();
        }
        eInputMapper mapper;
        mapper.loadInputXml("input.xml", reinterpret_cast<const char*>(data), unsigned(size));
        (void)seen;
    });
    return 0;
}
