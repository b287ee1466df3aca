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

// No new privileges, then the filter. Allowed:
//   read, readv, pread64, lseek, fstat, close, recvmsg; brk, munmap, mremap, madvise; mmap and mprotect
//   without PROT_EXEC; futex, set_robust_list, rseq; exit, exit_group; rt_sigaction, rt_sigprocmask,
//   rt_sigreturn; clock_gettime, gettimeofday, time, getrlimit, getpid, gettid;
//   write to channelFd only (to any other descriptor: EBADF);
//   setrlimit and prlimit64 (pid 0) of RLIMIT_CPU only, within the hard limit;
//   clone with exactly the thread flags (CLONE_VM|FS|FILES|SIGHAND|THREAD|SYSVSEM, plus SETTLS and the
//   tid flags; no exit signal); clone3 answers ENOSYS, so glibc falls back to clone;
//   tgkill to this process (argument 0 its pid) only;
//   newfstatat traps (SIGSYS) into a handler that runs fstat for an empty path with AT_EMPTY_PATH and
//   answers EACCES for anything else: no path is ever looked up.
// Anything else ends the process (SECCOMP_RET_KILL_PROCESS, an audit line with the call's number).
bool installFilter(int channelFd);

}
