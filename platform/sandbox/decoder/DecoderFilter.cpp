#include "platform/sandbox/decoder/DecoderFilter.h"
#include <seccomp.h>
#include <csignal>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <grp.h>
#include <linux/capability.h>
#include <malloc.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <type_traits>
#include <ucontext.h>
#include <unistd.h>

#if !defined(__x86_64__) && !defined(__aarch64__)
#error "the trap handler reads the system call's registers: add this architecture's"
#endif

namespace decoderfilter {
namespace {

constexpr uid_t kNobody = 65534;

// The flags glibc's pthread_create gives clone: a thread shares memory, files, signal handlers and the
// process. The optional ones only say where the thread's id and TLS go; anything else (another exit
// signal, a namespace, vfork, ptrace) makes it a new process and is refused.
constexpr uint32_t kThreadFlags = CLONE_VM | CLONE_FS | CLONE_FILES | CLONE_SIGHAND | CLONE_THREAD | CLONE_SYSVSEM;
constexpr uint32_t kThreadOptionalFlags =
    CLONE_SETTLS | CLONE_PARENT_SETTID | CLONE_CHILD_CLEARTID | CLONE_CHILD_SETTID;

// One comparison of a system call's argument (all 64 bits of it, masked for SCMP_CMP_MASKED_EQ).
scmp_arg_cmp arg(unsigned index, scmp_compare op, uint64_t a, uint64_t b = 0) { return scmp_arg_cmp{index, op, a, b}; }

bool capabilitiesOf(__user_cap_data_struct (&data)[2])
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return syscall(SYS_capget, &header, data) == 0;
}

bool hasCapability()
{
    __user_cap_data_struct data[2] = {};
    if (!capabilitiesOf(data))
        return true;
    for (const auto& d : data)
        if (d.effective || d.permitted || d.inheritable)
            return true;
    return false;
}

// fstat is newfstatat(fd, "", buf, AT_EMPTY_PATH) in glibc, and a filter cannot read the path a pointer
// points to. So the kernel never sees newfstatat: it traps here, and only the form with an empty path
// goes on, as the fstat system call, which takes a descriptor and nothing else.
void onTrappedCall(int, siginfo_t* info, void* context)
{
    const int savedErrno = errno;
    auto* uc = static_cast<ucontext_t*>(context);
#if defined(__x86_64__)
    greg_t* regs = uc->uc_mcontext.gregs;
    const long fd = regs[REG_RDI], path = regs[REG_RSI], buf = regs[REG_RDX], flags = regs[REG_R10];
    greg_t& result = regs[REG_RAX];
#elif defined(__aarch64__)
    auto* regs = uc->uc_mcontext.regs;
    const long fd = long(regs[0]), path = long(regs[1]), buf = long(regs[2]), flags = long(regs[3]);
    auto& result = regs[0];
#endif
    long r = -ENOSYS;
    if (info->si_syscall == SYS_newfstatat) {
        const char* name = reinterpret_cast<const char*>(path);
        if (flags == AT_EMPTY_PATH && name && name[0] == 0) {
            r = syscall(SYS_fstat, fd, buf);
            if (r < 0)
                r = -errno;
        } else {
            r = -EACCES;
        }
    }
    result = static_cast<std::remove_reference_t<decltype(result)>>(r);
    errno = savedErrno;
}

bool trapStatCalls()
{
    struct sigaction sa {};
    sa.sa_sigaction = onTrappedCall;
    sa.sa_flags = SA_SIGINFO;
    sigemptyset(&sa.sa_mask);
    return sigaction(SIGSYS, &sa, nullptr) == 0;
}

}  // namespace

void preloadLazyState()
{
    setenv("TZ", "UTC0", 1);
    tzset();
    const time_t now = time(nullptr);
    tm parts{};
    localtime_r(&now, &parts);
    // One malloc arena for every thread. More arenas would make glibc read /sys (to count processors)
    // and /proc (before shrinking one), and each reserves 64 MB of the limited address space.
    mallopt(M_ARENA_MAX, 1);
    // qsort of more than 1 KB asks once how much memory the machine has (sysinfo) and keeps the answer;
    // libtiff sorts a file's tags with it.
    int values[512];
    for (int i = 0; i < 512; ++i)
        values[i] = 511 - i;
    qsort(values, 512, sizeof values[0],
          [](const void* a, const void* b) { return *static_cast<const int*>(a) - *static_cast<const int*>(b); });
}

bool dropPrivileges()
{
    if (getuid() == 0 || geteuid() == 0 || hasCapability()) {
        // The bounding set first: dropping it needs CAP_SETPCAP, which goes with the uid.
        for (int cap = 0; prctl(PR_CAPBSET_READ, cap, 0, 0, 0) >= 0; ++cap)
            prctl(PR_CAPBSET_DROP, cap, 0, 0, 0);
        if (getuid() == 0 || geteuid() == 0) {
            // Where nobody cannot be mapped (some user namespaces) the process stays uid 0 without capabilities.
            if (setgroups(0, nullptr) == 0 && setresgid(kNobody, kNobody, kNobody) == 0)
                (void)setresuid(kNobody, kNobody, kNobody);
        }
    }
    prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0);
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct none[2] = {};
    if (syscall(SYS_capset, &header, none) != 0)
        return false;
    return !hasCapability();
}

bool dieWithParent(int parentPid)
{
    if (prctl(PR_SET_PDEATHSIG, SIGKILL, 0, 0, 0) != 0)
        return false;
    return parentPid <= 0 || getppid() == parentPid;
}

bool installFilter(int channelFd)
{
    if (!trapStatCalls() || prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
        return false;
    scmp_filter_ctx ctx = seccomp_init(SCMP_ACT_KILL_PROCESS);
    if (!ctx)
        return false;
    // Reading the descriptors it holds, memory, waiting, exiting, signal handling, clocks and limits;
    // set_robust_list and rseq are what a new thread does for itself before it runs its function.
    const int allowed[] = {
        SCMP_SYS(read),         SCMP_SYS(readv),         SCMP_SYS(pread64),      SCMP_SYS(lseek),
        SCMP_SYS(fstat),        SCMP_SYS(close),         SCMP_SYS(recvmsg),      SCMP_SYS(munmap),
        SCMP_SYS(mremap),       SCMP_SYS(brk),           SCMP_SYS(madvise),      SCMP_SYS(futex),
        SCMP_SYS(exit),         SCMP_SYS(exit_group),    SCMP_SYS(rt_sigreturn), SCMP_SYS(rt_sigprocmask),
        SCMP_SYS(rt_sigaction), SCMP_SYS(clock_gettime), SCMP_SYS(getrlimit),    SCMP_SYS(gettimeofday),
        SCMP_SYS(time),         SCMP_SYS(getpid),        SCMP_SYS(gettid),       SCMP_SYS(set_robust_list),
        SCMP_SYS(rseq),
    };
    int rc = 0;
    for (int s : allowed)
        rc |= seccomp_rule_add(ctx, SCMP_ACT_ALLOW, s, 0);
    // Replies go to the channel only; other writes (a library's diagnostics) fail quietly.
    rc |= seccomp_rule_add(ctx, SCMP_ACT_ALLOW, SCMP_SYS(write), 1, arg(0, SCMP_CMP_EQ, uint64_t(channelFd)));
    rc |= seccomp_rule_add(ctx, SCMP_ACT_ERRNO(EBADF), SCMP_SYS(write), 1, arg(0, SCMP_CMP_NE, uint64_t(channelFd)));
    // Memory may be mapped and change protection but never become executable.
    rc |= seccomp_rule_add(ctx, SCMP_ACT_ALLOW, SCMP_SYS(mmap), 1, arg(2, SCMP_CMP_MASKED_EQ, PROT_EXEC, 0));
    rc |= seccomp_rule_add(ctx, SCMP_ACT_ALLOW, SCMP_SYS(mprotect), 1, arg(2, SCMP_CMP_MASKED_EQ, PROT_EXEC, 0));
    // The per-request CPU limit moves within the hard limit set before the lock-down.
    rc |= seccomp_rule_add(ctx, SCMP_ACT_ALLOW, SCMP_SYS(setrlimit), 1, arg(0, SCMP_CMP_EQ, RLIMIT_CPU));
    rc |= seccomp_rule_add(ctx, SCMP_ACT_ALLOW, SCMP_SYS(prlimit64), 2, arg(0, SCMP_CMP_EQ, 0),
                           arg(1, SCMP_CMP_EQ, RLIMIT_CPU));
    // Threads, never processes. glibc tries clone3 first, whose flags sit in memory a filter cannot
    // read: ENOSYS sends it back to clone, whose flags are checked here. The kernel takes only their low
    // 32 bits, so the mask leaves the high ones out.
    rc |= seccomp_rule_add(ctx, SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(clone3), 0);
    rc |= seccomp_rule_add(ctx, SCMP_ACT_ALLOW, SCMP_SYS(clone), 1,
                           arg(0, SCMP_CMP_MASKED_EQ, uint32_t(~kThreadOptionalFlags), kThreadFlags));
    // abort(), raise() and pthread_kill() signal this process only (glibc never uses tkill).
    const auto self = static_cast<uint64_t>(getpid());
    rc |= seccomp_rule_add(ctx, SCMP_ACT_ALLOW, SCMP_SYS(tgkill), 1, arg(0, SCMP_CMP_EQ, self));
    // fstat by its glibc name: handled by onTrappedCall.
    rc |= seccomp_rule_add(ctx, SCMP_ACT_TRAP, SCMP_SYS(newfstatat), 0);
    if (rc == 0)
        rc = seccomp_load(ctx);
    seccomp_release(ctx);
    return rc == 0;
}

}
