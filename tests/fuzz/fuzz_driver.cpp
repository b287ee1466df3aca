// Stand-in for libFuzzer's driver where the compiler has none. Runs the seeds named on the command line
// (files, or folders of files), then random and mutated inputs until -max_total_time=N seconds have
// passed. Every input that crashes (a signal, a sanitizer report) or runs longer than -timeout=N seconds
// is saved as crash-<hash> or timeout-<hash> under -artifact_prefix= (default: the working folder)
// before the process ends, so it can become a regression fixture.
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
// Weak: the address is null when the linked target defines no initialiser, so main tests it before
// calling. The sanitizer callback below works the same way in a build without a sanitizer.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) __attribute__((weak));
extern "C" void __sanitizer_set_death_callback(void (*callback)(void)) __attribute__((weak));

namespace {

// The input being run, kept where a signal handler can reach it. The bytes are borrowed from the
// vector given to run(), which must outlive the call.
const uint8_t* volatile g_input = nullptr;
volatile size_t g_size = 0;
char g_prefix[1024] = "./";
std::atomic<bool> g_saving{false};

// Async-signal-safe: only open, write and close, and a name made by hand.
void saveInput(const char* kind)
{
    // The first caller wins. A sanitizer's death callback may be followed by SIGABRT, and the
    // second arrival must not write the file again.
    if (g_saving.exchange(true))
        return;
    const uint8_t* data = g_input;
    const size_t size = g_size;
    // The name depends on the bytes alone, so the same input found again overwrites its own file
    // instead of adding another.
    uint64_t h = 1469598103934665603ull;
    for (size_t i = 0; i < size; ++i)
        h = (h ^ data[i]) * 1099511628211ull;
    char name[1200];
    size_t n = 0;
    // The prefix holds at most 1023 characters; with "timeout", the dash and 16 hex digits that
    // makes 1047, which fits in name with its terminator.
    for (const char* p = g_prefix; *p && n < 1100; ++p)
        name[n++] = *p;
    for (const char* p = kind; *p; ++p)
        name[n++] = *p;
    name[n++] = '-';
    for (int i = 15; i >= 0; --i)
        name[n++] = "0123456789abcdef"[(h >> (i * 4)) & 15];
    name[n] = 0;
    const int fd = open(name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
        size_t done = 0;
        // write() may take fewer bytes than asked, so it goes on from where it stopped.
        while (done < size) {
            const ssize_t w = write(fd, data + done, size - done);
            if (w <= 0)
                break;
            done += static_cast<size_t>(w);
        }
        close(fd);
        const char msg[] = "\n==fuzz_driver== input saved as ";
        (void)!write(2, msg, sizeof msg - 1);
        (void)!write(2, name, n);
        (void)!write(2, "\n", 1);
    }
}

void onDeath() { saveInput("crash"); }

void onSignal(int sig)
{
    saveInput(sig == SIGALRM ? "timeout" : "crash");
    // With the default action back, raise() ends the process by the original signal, which the
    // caller can see, instead of entering this handler again. A timeout exits with 70 instead.
    signal(sig, SIG_DFL);
    if (sig == SIGALRM)
        _exit(70);
    raise(sig);
}

void run(const std::vector<uint8_t>& input, unsigned timeoutSeconds)
{
    // The globals are set before the alarm starts, so a timeout finds the right input. Cancelling
    // the alarm afterwards keeps the time between inputs out of the limit. A timeout of 0 sets no
    // alarm, and so no limit.
    g_input = input.data();
    g_size = input.size();
    alarm(timeoutSeconds);
    LLVMFuzzerTestOneInput(input.data(), input.size());
    alarm(0);
}

void addSeeds(const std::string& path, std::vector<std::vector<uint8_t>>& corpus)
{
    struct stat st {};
    if (stat(path.c_str(), &st) != 0)
        return;
    if (S_ISDIR(st.st_mode)) {
        DIR* d = opendir(path.c_str());
        if (!d)
            return;
        // Skipping names that begin with a dot also skips "." and "..", without which the
        // recursion would not end.
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.')
                addSeeds(path + "/" + e->d_name, corpus);
        closedir(d);
        return;
    }
    std::ifstream in(path, std::ios::binary);
    corpus.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

int main(int argc, char** argv)
{
    // Runs before the options are read, because it receives argc and argv by address and may
    // change them.
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);
    int seconds = 10;
    unsigned timeout = 25;
    std::vector<std::vector<uint8_t>> corpus;
    std::vector<std::string> seedPaths;
    // Other options that begin with a dash are ignored, so a command line written for libFuzzer
    // still works.
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "-max_total_time=", 16) == 0)
            seconds = std::atoi(argv[i] + 16);
        else if (std::strncmp(argv[i], "-timeout=", 9) == 0)
            timeout = static_cast<unsigned>(std::atoi(argv[i] + 9));
        else if (std::strncmp(argv[i], "-artifact_prefix=", 17) == 0)
            std::snprintf(g_prefix, sizeof g_prefix, "%s", argv[i] + 17);
        else if (argv[i][0] != '-')
            seedPaths.emplace_back(argv[i]);
    }
    if (__sanitizer_set_death_callback)
        __sanitizer_set_death_callback(onDeath);
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGALRM})
        signal(sig, onSignal);

    for (const std::string& p : seedPaths)
        addSeeds(p, corpus);
    // The given inputs run unchanged and before the clock starts, so all of them are tried however
    // short the time limit is.
    for (const auto& input : corpus)
        run(input, timeout);
    const size_t given = corpus.size();
    // Seeds that reach the interesting paths when no real files were given.
    const std::string seeds[] = {"\"Make\",\"Canon\"\r\n",
                                 std::string("\xff\x01"
                                             "Exiv2\xff\xd9",
                                             9),
                                 std::string("\x1c\x02\x05\x00\x03"
                                             "abc",
                                             8),
                                 std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16),
                                 std::string("\xff\xd8\xff\xe0", 4),
                                 std::string("II*\0\x08\0\0\0", 8),
                                 std::string("MM\0*\0\0\0\x08", 8),
                                 std::string("BM"),
                                 std::string("8BPS\0\x01"),
                                 std::string("%PDF-1.4\n")};
    // The built-in seeds join after the given inputs have run and serve as material for mutation.
    // They also ensure that the corpus is not empty, which the modulo below relies on.
    for (const auto& s : seeds)
        corpus.emplace_back(s.begin(), s.end());
    // Seeded differently on each start, so a run cannot be repeated; the saved input is what
    // reproduces a crash.
    std::mt19937 rng(static_cast<unsigned>(std::random_device{}()));
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    long runs = 0;
    std::vector<uint8_t> input;
    while (std::chrono::steady_clock::now() < end) {
        input = corpus[rng() % corpus.size()];
        const int edits = 1 + static_cast<int>(rng() % 8);
        for (int e = 0; e < edits; ++e) {
            const unsigned op = rng() % 5;
            // An empty input gets an insertion whatever the draw, because the other edits take a
            // remainder by its size or index into it.
            if (op == 0 || input.empty()) {
                input.insert(input.begin() + static_cast<long>(input.empty() ? 0 : rng() % input.size()),
                             static_cast<uint8_t>(rng()));
            } else if (op == 1) {
                input[rng() % input.size()] = static_cast<uint8_t>(rng());
            } else if (op == 2) {
                input.erase(input.begin() + static_cast<long>(rng() % input.size()));
            } else if (op == 3) {
                // An interesting value over a few bytes: sizes and counts are where parsers break.
                static const uint32_t values[] = {0, 1, 0x7F, 0x80, 0xFF, 0x7FFF, 0xFFFF, 0x7FFFFFFF, 0xFFFFFFFF, 9};
                const uint32_t v = values[rng() % 10];
                const size_t at = rng() % input.size();
                // Low byte first, cut off at the end of the input: 0x7FFF writes FF 7F 00 00, or
                // just FF at the last byte.
                for (size_t k = 0; k < 4 && at + k < input.size(); ++k)
                    input[at + k] = static_cast<uint8_t>(v >> (8 * k));
            } else {
                // A piece of another input spliced in.
                const auto& other = corpus[rng() % corpus.size()];
                if (!other.empty()) {
                    const size_t from = rng() % other.size();
                    // Between 1 and 64 bytes, but no more than the other input has left: from 10
                    // in a 12-byte input gives at most 2. The insertion point may be the very end,
                    // hence size() + 1.
                    const size_t len = std::min<size_t>(1 + rng() % 64, other.size() - from);
                    input.insert(input.begin() + static_cast<long>(rng() % (input.size() + 1)),
                                 other.begin() + static_cast<long>(from),
                                 other.begin() + static_cast<long>(from + len));
                }
            }
        }
        if (input.size() > (1u << 20))
            input.resize(1u << 20);
        run(input, timeout);
        // There is no coverage feedback, so about one small input in 16 is kept by chance. Edits
        // can then build on earlier edits, while the limits on size and number bound the memory.
        if (input.size() < 65536 && rng() % 16 == 0 && corpus.size() < 20000)
            corpus.push_back(input);
        ++runs;
    }
    std::printf("%zu inputs given, then %ld runs in %d s, without a crash\n", given, runs, seconds);
    return 0;
}
