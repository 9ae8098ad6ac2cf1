/*
 * Decides from the system's account and group databases whether a group belongs to one user alone.
 * isPrivateGroupOf() makes two single lookups through lookUp(), compares the member list, and only
 * when those pass walks the accounts in isPrimaryGroupOfAnother(). A failed single lookup counts
 * as not private. The walk moves a position shared by the whole process, so a mutex lets one
 * caller at a time use it.
 */
#include "support/PrivateGroup.h"

#include <QMutex>

#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

#include <grp.h>
#include <pwd.h>

namespace tarnwick {
namespace {

// Calls a reentrant account lookup with a buffer that grows until the entry fits.
template <typename Entry, typename Lookup> std::optional<std::pair<Entry, std::vector<char>>> lookUp(Lookup lookup)
{
    std::pair<Entry, std::vector<char>> found {Entry {}, std::vector<char>(16 * 1024)};
    for (;;) {
        Entry* result = nullptr;
        const int error = lookup(&found.first, found.second.data(), found.second.size(), &result);
        // The buffer doubles from 16 KiB to 1 MiB, six times at most; ERANGE at 1 MiB falls
        // through to the failure below.
        if (error == ERANGE && found.second.size() < 1024 * 1024) {
            found.second.resize(found.second.size() * 2);
            continue;
        }
        if (error != 0 || !result)
            return std::nullopt;
        // The entry's strings point into the buffer, so both are returned together; moving a
        // vector keeps its storage in place.
        return found;
    }
}

// Whether an account other than `userID` has `groupID` as its primary group.
bool isPrimaryGroupOfAnother(gid_t groupID, uid_t userID)
{
    // The account walk has one position per process.
    static QMutex walk;
    const QMutexLocker locker(&walk);
    ::setpwent();
    bool shared = false;
    std::vector<char> buffer(16 * 1024);
    for (;;) {
        struct passwd entry { };
        struct passwd* result = nullptr;
        const int error = ::getpwent_r(&entry, buffer.data(), buffer.size(), &result);
        if (error == ERANGE && buffer.size() < 1024 * 1024) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (error != 0 || !result)
            break;
        if (entry.pw_gid == groupID && entry.pw_uid != userID) {
            shared = true;
            break;
        }
    }
    ::endpwent();
    return shared;
}

} // namespace

bool isPrivateGroupOf(unsigned int groupID, unsigned int userID)
{
    const auto user
        = lookUp<struct passwd>([userID](struct passwd* entry, char* buffer, size_t size, struct passwd** result) {
              return ::getpwuid_r(userID, entry, buffer, size, result);
          });
    if (!user || user->first.pw_gid != groupID)
        return false;
    const auto group
        = lookUp<struct group>([groupID](struct group* entry, char* buffer, size_t size, struct group** result) {
              return ::getgrgid_r(groupID, entry, buffer, size, result);
          });
    if (!group)
        return false;
    // The list may name the user too, which is allowed. It need not name accounts that have the
    // group as primary group, hence the walk afterwards.
    for (char** member = group->first.gr_mem; member && *member; ++member)
        if (std::strcmp(*member, user->first.pw_name) != 0)
            return false;
    return !isPrimaryGroupOfAnother(groupID, userID);
}

} // namespace tarnwick
