// The canonical form of file names and the script-relative path helpers.
#include "engine/core/FS.h"

#include <string>
#include <vector>

// Used by the relative-path helpers below; normalize writes a backslash between segments instead.
const char SEPARATOR = '/';

namespace {

// Never destroyed, so that files can still be named while the program exits.
eString& localCommonPath()
{
    // Made on the first call, so a constructor of another global can already use it.
    static eString* path = new eString("media/");
    return *path;
}

eString& remoteCommonPath()
{
    static eString* path = new eString("media/");
    return *path;
}

inline char convertCase(char c, eFS::LetterCaseOp op)
{
    // Only ASCII letters change; bytes 0x80 to 0xFF never do.
    if (op == eFS::LCO_LOWER && c >= 'A' && c <= 'Z')
        return char(c - 'A' + 'a');
    if (op == eFS::LCO_UPPER && c >= 'a' && c <= 'z')
        return char(c - 'a' + 'A');
    return c;
}

eString makeString(const std::string& s)
{
    eString r;
    r.create(s.data(), int(s.size()));
    return r;
}

// Normalises text[0, n) into path and name. Each segment is written straight
// into path as it is read (it starts at segmentAt), so nothing is copied
// twice.
void normalize(std::string& path, std::string& name, const char* text, int n, eFS::LetterCaseOp op)
{
    int begin = 0, end = n;
    while (begin < end && isWhiteSpace(static_cast<unsigned char>(text[begin])))
        ++begin;
    while (end > begin && isWhiteSpace(static_cast<unsigned char>(text[end - 1])))
        --end;

    path.clear();
    path.reserve(size_t(end - begin) + 1);
    size_t segmentAt = 0;
    // Lengths of path before each ordinary segment, so that ".." can cut the
    // path back to where the segment it refers to began. Kept between calls
    // so that the common case allocates nothing.
    thread_local std::vector<size_t> cuts;
    cuts.clear();
    bool segmentStart = true;
    bool dot = false;

    auto takeOrdinary = [&](char c) {
        // A segment that opens with a dot records no cut, as it may turn out to be "..". With a
        // cut, "../a" would erase its own first dot and end up as "a".
        if (path.size() == segmentAt && !dot)
            cuts.push_back(segmentAt);
        path += convertCase(c, op);
    };

    // With LCO_LOWER, "Media//Levels/../X.PAK" gives the path "media\x.pak" and the name "x.pak":
    // the second slash is skipped, "levels" starts at 6, and the two dots cut the path back to 6.
    for (int i = begin; i < end; ++i)
    {
        char c = text[i];
        if (c == '/' || c == '\\')
        {
            if (!segmentStart)
            {
                segmentStart = true;
                // After ".." has cut the path back, it is empty or already ends in a separator, so
                // none is added.
                if (path.size() != segmentAt)
                {
                    path += '\\';
                    segmentAt = path.size();
                }
            }
            dot = false;
            continue;
        }
        segmentStart = false;
        if (c == '.')
        {
            if (!dot)
            {
                dot = true;
                takeOrdinary(c);
            }
            else if (!cuts.empty())
            {
                path.resize(cuts.back());
                cuts.pop_back();
                segmentAt = path.size();
            }
            else
            {
                // Nothing to go up from: leading ".." segments stay.
                takeOrdinary(c);
            }
            continue;
        }
        // Only dots next to each other go up, so "a.b.c" keeps both of its dots.
        dot = false;
        takeOrdinary(c);
    }
    name.assign(path, segmentAt, std::string::npos);
}

} // namespace

// The common path and the local common path are one string, so setting either changes both; the
// remote one is separate.
eString eFS::getCommonPath()
{
    return localCommonPath();
}

eString eFS::getLocalCommonPath()
{
    return localCommonPath();
}

void eFS::setCommonPath(eString path)
{
    localCommonPath() = fixupPath(path);
}

void eFS::setLocalCommonPath(eString path)
{
    localCommonPath() = fixupPath(path);
}

void eFS::setRemoteCommonPath(eString path)
{
    remoteCommonPath() = fixupPath(path);
}

eString eFS::getRemoteCommonPath()
{
    return remoteCommonPath();
}

// Lets a file name be appended directly: "media" becomes "media/". An empty path stays empty, as a
// lone "/" would turn relative names into rooted ones.
eString eFS::fixupPath(eString path)
{
    int n = path.length();
    if (n == 0 || path[n - 1] == '/' || path[n - 1] == '\\')
        return path;
    return path + "/";
}

// path receives the whole normalised path, last segment included; name receives that segment
// alone, empty if src ends in a separator.
void eFS::normalizeFilePath(eString& path, eString& name, eString src, LetterCaseOp op)
{
    std::string p, n;
    normalize(p, n, src.c_str(), src.length(), op);
    path = makeString(p);
    name = makeString(n);
}

// False means upper case, not "leave as is"; that needs LCO_KEEP.
void eFS::normalizeFilePath(eString& path, eString& name, eString src, bool lower)
{
    normalizeFilePath(path, name, src, lower ? LCO_LOWER : LCO_UPPER);
}

// Builds the keys eFactory compares, so "Gfx/A.tga" and "gfx\a.tga" share one entry under
// LCO_LOWER. Text from the first '?' on is appended untouched, and a name starting with '?' is
// returned unchanged.
eString eFS::standardizeFilePath(eString s, LetterCaseOp op)
{
    if (s.length() > 0 && s[0] == '?')
        return s;
    int q = s.findChar('?');
    std::string path, name;
    normalize(path, name, s.c_str(), q < 0 ? s.length() : q, op);
    if (q >= 0)
        path.append(s.c_str() + q, size_t(s.length() - q));
    return makeString(path);
}

// "C:/Game/Data/x.pak" splits into "C:\Game\" and "Data\x.pak" and gives 1. Without that prefix,
// or with no separator after it, both outputs are emptied and the result is 0.
int eFS::splitFilePath(eString& root, eString& rest, eString s)
{
    eString std = standardizeFilePath(s, LCO_KEEP);
    int sep = std.istartsWith("c:\\game") ? std.findChar('\\', 7) : -1;
    if (sep < 0)
    {
        root = eString();
        rest = eString();
        return 0;
    }
    root = std.left(sep + 1);
    rest = std.mid(sep + 1, std.length() - sep - 1);
    return 1;
}

eString addExt(eString name, eString ext)
{
    int dot = name.findLastChar('.');
    if (dot < 0)
        return name + "." + ext;
    return name.left(dot + 1) + ext;
}

// Expects forward slashes. "a/_scripts/x.txt" leaves "a"; with no scripts folder the last segment
// goes, and a bare file name leaves an empty string.
void removeScriptPart(eString& s)
{
    const char sepUnderscoreScripts[] = {SEPARATOR, '_', 's', 'c', 'r', 'i', 'p', 't', 's', 0};
    const char sepScripts[] = {SEPARATOR, 's', 'c', 'r', 'i', 'p', 't', 's', 0};
    int at = s.findSubString(sepUnderscoreScripts);
    if (at < 0)
        at = s.findSubString(sepScripts);
    if (at < 0)
        at = s.findLastChar(SEPARATOR);
    s = at < 0 ? eString() : s.left(at);
}

// Base "levels/one/_scripts/door.txt", rel "../b.tga" and middle "gfx" give "levels/gfx/b.tga":
// each leading "../" shortens the base before middle is added. A rel starting with a separator
// ignores both base and middle.
eString eFS::expandRelativePath(const eString& baseIn, const eString& relIn, const eString& middleIn)
{
    eString base = baseIn, rel = relIn, middle = middleIn;
    base.replace('\\', SEPARATOR);
    rel.replace('\\', SEPARATOR);
    middle.replace('\\', SEPARATOR);

    eString result;
    if (rel.length() > 0 && rel[0] == SEPARATOR)
    {
        result = rel;
    }
    else
    {
        const char up[] = {'.', '.', SEPARATOR, 0};
        int ups = 0;
        while (rel.length() > 3 && rel.startsWith(up))
        {
            rel = rel.mid(3, rel.length() - 3);
            ++ups;
        }
        removeScriptPart(base);
        for (int i = 0; i < ups; ++i)
        {
            int at = base.findLastChar(SEPARATOR);
            base = at < 0 ? eString() : base.left(at);
        }
        result = base;
        if (!middle.isEmpty())
            result = result + SEPARATOR + middle;
        if (!rel.isEmpty())
            result = result + SEPARATOR + rel;
    }
    // An emptied base leaves a separator in front, which would otherwise make the result look
    // rooted.
    if (result.length() > 0 && result[0] == SEPARATOR)
        result = result.mid(1, result.length() - 1);
    return result;
}
