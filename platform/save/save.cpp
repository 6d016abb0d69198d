#include "platform/save/save.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
std::string g_root;

std::string defaultRoot()
{
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && x[0])
        return std::string(x) + "/morlakin2";
    if (const char* h = std::getenv("HOME"); h && h[0])
        return std::string(h) + "/.local/share/morlakin2";
    return "morlakin2-save";
}

// Game names use "\" or "/" between folders.
bool hostPath(const char* name, std::string& out)
{
    if (!name || !name[0] || name[0] == '/' || name[0] == '\\')
        return false;
    std::string rel(name);
    for (char& c : rel)
        if (c == '\\')
            c = '/';
    size_t from = 0;
    for (;;)
    {
        const size_t slash = rel.find('/', from);
        const std::string part = rel.substr(from, slash == std::string::npos ? std::string::npos : slash - from);
        if (part == "..")
            return false;
        if (slash == std::string::npos)
            break;
        from = slash + 1;
    }
    out = std::string(saveGetRoot()) + "/" + rel;
    return true;
}

void makeFoldersFor(const std::string& file)
{
    for (size_t i = 1; i < file.size(); ++i)
        if (file[i] == '/')
            ::mkdir(file.substr(0, i).c_str(), 0777);
}
} // namespace

void saveSetRoot(const char* dir)
{
    g_root = dir ? dir : "";
}

const char* saveGetRoot()
{
    if (g_root.empty())
        g_root = defaultRoot();
    return g_root.c_str();
}

bool saveParseOption(const char* arg)
{
    if (std::strncmp(arg, "-savedir=", 9) != 0)
        return false;
    saveSetRoot(arg + 9);
    return true;
}

bool saveWriteFile(const char* name, const void* data, size_t n)
{
    std::string path;
    if (!hostPath(name, path))
    {
        errno = EINVAL;
        return false;
    }
    makeFoldersFor(path);
    const std::string temp = path + ".tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (fd < 0)
        return false;
    const unsigned char* p = static_cast<const unsigned char*>(data);
    size_t done = 0;
    while (done < n)
    {
        const ssize_t w = ::write(fd, p + done, n - done);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
        {
            const int e = errno;
            ::close(fd);
            ::unlink(temp.c_str());
            errno = e;
            return false;
        }
        done += size_t(w);
    }
    bool ok = ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (!ok || ::rename(temp.c_str(), path.c_str()) != 0)
    {
        const int e = errno;
        ::unlink(temp.c_str());
        errno = e;
        return false;
    }
    return true;
}

bool saveReadFile(const char* name, std::vector<unsigned char>& out)
{
    out.clear();
    std::string path;
    if (!hostPath(name, path))
        return false;
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    unsigned char buf[4096];
    size_t got;
    while ((got = std::fread(buf, 1, sizeof buf, f)) > 0)
        out.insert(out.end(), buf, buf + got);
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}
