/*
 * Resolves a path inside a tree with a queue of components still to walk and a stack of those
 * already resolved. Split pushes a path's non-empty components onto either end of the queue, and
 * Join turns the stack back into an absolute path. Each resolved prefix goes to the LinkReader. A
 * link's target replaces the link's component at the queue's front, so the target is walked before
 * the rest of the path.
 */
#include "platform/RootedPath.h"

#include <cerrno>
#include <deque>
#include <utility>
#include <vector>

#include "platform/FileSystem.h"

namespace platform {

namespace {

void Split(const std::string& path, std::deque<std::string>* into, bool atFront) {
    std::vector<std::string> parts;
    size_t start = 0;
    // The <= lets the text after the last '/' count; empty parts from "//" or from a leading or
    // trailing '/' are dropped.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        if (end > start)
            parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    if (atFront) {
        into->insert(into->begin(), parts.begin(), parts.end());
    } else {
        into->insert(into->end(), parts.begin(), parts.end());
    }
}

std::string Join(const std::vector<std::string>& parts) {
    if (parts.empty())
        return "/";
    std::string out;
    for (const std::string& p : parts) {
        out += '/';
        out += p;
    }
    return out;
}

}  // namespace

RootedPath::LinkReader RootedPath::LinksIn(std::string top) {
    return [top = std::move(top)](const std::string& path, std::string* target) {
        char link[4096];
        const ssize_t n = ReadLink(top + path, link, sizeof(link));
        if (n <= 0)
            return false;
        target->assign(link, static_cast<size_t>(n));
        return true;
    };
}

bool RootedPath::Resolve(const std::string& path, bool followFinal, const LinkReader& readLink,
                         std::string* out) {
    // A trailing separator names the directory a link points to, as the kernel reads it.
    if (!path.empty() && path.back() == '/')
        followFinal = true;
    std::deque<std::string> pending;
    Split(path, &pending, false);
    std::vector<std::string> done;
    int links = 0;
    while (!pending.empty()) {
        std::string part = pending.front();
        pending.pop_front();
        if (part == ".")
            continue;
        if (part == "..") {
            // ".." at the top stays at the top, as in a chroot.
            if (!done.empty())
                done.pop_back();
            continue;
        }
        done.push_back(part);
        const bool last = pending.empty();
        // The final component is kept unresolved; the queue is already empty, so nothing else is
        // skipped.
        if (last && !followFinal)
            break;
        std::string target;
        if (!readLink(Join(done), &target))
            continue;
        if (++links > kMaxLinks) {
            errno = ELOOP;
            return false;
        }
        // The link's own name is dropped, and an absolute target also drops everything before it.
        // For "/a/b/c" where b links to "/x", done [a, b] with pending [c] becomes done [] with
        // pending [x, c].
        done.pop_back();
        if (!target.empty() && target[0] == '/')
            done.clear();
        Split(target, &pending, true);
    }
    *out = Join(done);
    return true;
}

}  // namespace platform
