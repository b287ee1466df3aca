// Applies the decoder's own lock-down (platform/sandbox/decoder/DecoderFilter.h) and then tries the one
// thing named on its command line, writing what came of it to standard output, the one descriptor the
// filter lets it write to. A call the filter forbids ends the process with SIGSYS instead.
//   filter_probe <what> [argument]
// "parent <decoder>" is no filter test: it starts the decoder as the program does, prints its pid and
// waits to be killed.
#include "platform/sandbox/decoder/DecoderFilter.h"
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

void say(const std::string& text)
{
    const std::string line = text + "\n";
    (void)!write(1, line.data(), line.size());
}

std::string outcome(long rc) { return rc == 0 ? std::string("ok") : std::string(strerrorname_np(errno)); }

int startDecoder(const char* decoder)
{
    int sv[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, sv) != 0)
        return 1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, sv[1], 3);
    const std::string self = std::to_string(getpid());
    char* argv[] = {const_cast<char*>(decoder), const_cast<char*>("--parent"), const_cast<char*>(self.c_str()),
                    nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, decoder, &actions, nullptr, argv, environ) != 0)
        return 1;
    say(std::to_string(pid));
    for (;;)
        pause();
}

}

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    const std::string what = argv[1];
    const long arg = argc > 2 ? std::atol(argv[2]) : 0;
    if (what == "parent")
        return startDecoder(argv[2]);

    decoderfilter::preloadLazyState();
    if (!decoderfilter::dropPrivileges())
        return 3;
    if (!decoderfilter::installFilter(1))
        return 4;

    if (what == "tgkill") {
        say(outcome(syscall(SYS_tgkill, arg, arg, SIGTERM)));
    } else if (what == "tkill") {
        say(outcome(syscall(SYS_tkill, arg, SIGTERM)));
    } else if (what == "raise") {
        signal(SIGUSR1, SIG_IGN);
        say(outcome(raise(SIGUSR1)));
    } else if (what == "thread") {
        int value = 0;
        std::thread t([&value] { value = 42; });
        t.join();
        say(value == 42 ? "joined" : "not run");
    } else if (what == "fork") {
        const pid_t pid = fork();
        if (pid == 0)
            _exit(0);
        say(pid > 0 ? "forked" : outcome(-1));
    } else if (what == "clone3") {
        say(outcome(syscall(SYS_clone3, nullptr, 0)));
    } else if (what == "fstat") {
        struct stat st {};
        say(outcome(fstat(1, &st)));
    } else if (what == "stat") {
        struct stat st {};
        say(outcome(stat("/etc/passwd", &st)));
    } else if (what == "fstatat-path") {
        // AT_EMPTY_PATH with a path that is not empty reaches the file system.
        struct stat st {};
        say(outcome(fstatat(AT_FDCWD, "/etc/passwd", &st, AT_EMPTY_PATH)));
    } else if (what == "open") {
        say(open("/etc/passwd", O_RDONLY) >= 0 ? "opened" : outcome(-1));
    } else if (what == "localtime") {
        const time_t t = 1700000000;
        char text[64] = {};
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", std::localtime(&t));
        say(text);
    } else {
        return 2;
    }
    return 0;
}
