// Writers of the file-system formats: group streams with their language
// sections, the compressed form of any file, and the random-access package.
// The demo disc's builder and the tests make their files with them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

typedef std::vector<unsigned char> eByteBuffer;

// A group stream: the items of the language-independent section, then one
// section per language. Items are files (path and data) or recorded
// successful existence tests ("*" followed by the path).
class eGroupStreamWriter
{
public:
    explicit eGroupStreamWriter(const char* groupName);

    // Items go to the language-independent section until beginLang names a
    // language section (a code of up to four characters); each later
    // beginLang starts the next section. At most 20 languages.
    void beginLang(const char* code);
    void addFile(const char* path, const void* data, size_t size);
    void addFile(const char* path, const std::string& data) { addFile(path, data.data(), data.size()); }
    void addFile(const char* path, const std::vector<unsigned char>& data)
    {
        addFile(path, data.data(), data.size());
    }
    void addExists(const char* path);

    // The stream's bytes. Each section ends with an end record (128 zero
    // bytes); the independent section is padded so that a reader that fetches
    // its first two blocks before the header stays inside it.
    eByteBuffer build() const;

private:
    struct Section
    {
        char code[4];
        eByteBuffer items;
    };
    std::string m_name;
    Section m_common;
    std::vector<Section> m_langs;

    void addItem(const char* path, const void* data, size_t size);
};

// The compressed form of a file: "zst1", stored length, plain length and one
// zlib stream. trailing extra bytes after the stored data (not part of it).
eByteBuffer eZstrCompress(const void* data, size_t size, int level = 6, size_t trailing = 0);
inline eByteBuffer eZstrCompress(const eByteBuffer& b, int level = 6)
{
    return eZstrCompress(b.data(), b.size(), level);
}

// Writes bytes to a host file; false on failure.
bool eWriteHostFile(const std::string& path, const eByteBuffer& bytes);
