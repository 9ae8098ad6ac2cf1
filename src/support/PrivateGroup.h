#pragma once

namespace tarnwick {

// Whether `groupID` is the private group of `userID`, as OpenSSH judges a group-writable file of
// its own: it is the user's primary group, no other account has it as primary group and no other
// account is a member of it. Distributions that give every user such a group and the umask 002
// create the user's files group-writable, which lets nobody else write them.
bool isPrivateGroupOf(unsigned int groupID, unsigned int userID);

} // namespace tarnwick
