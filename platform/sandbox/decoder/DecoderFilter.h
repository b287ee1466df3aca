#pragma once
// How a decoder process locks itself down, in the order it must happen: the setup that glibc would
// otherwise do lazily behind a filter, the loss of every privilege, then the system-call filter. Kept
// apart from the decoder's main so that a test program can apply exactly the same filter.

namespace decoderfilter {

// What the C library would otherwise look up on first use, behind the filter, done now: the time zone
// (UTC from a POSIX zone string, so localtime() and mktime() never open /etc/localtime), one malloc
// arena for all threads (more would make glibc read /sys and /proc), and qsort's memory size (sysinfo).
void preloadLazyState();

// Gives up every capability for good. As root (or with any capability) the process becomes nobody
// (65534) with no supplementary groups, an empty bounding set and no ambient capabilities; in every case
// it ends with no capability at all. False when that could not be done: the decoder must not run then.
bool dropPrivileges();

// SIGKILL when the process that started this one ends; false when that process is already gone (the
// parent is no longer parentPid). Set after dropPrivileges, which clears it.
bool dieWithParent(int parentPid);

// No new privileges, then the filter: reading descriptors it holds, memory without execute rights,
// threads as threads only, signals to itself only, fstat of open descriptors only, writes to channelFd
// only, and the CPU limit within its hard limit. Anything else ends the process (SIGSYS).
bool installFilter(int channelFd);

}
