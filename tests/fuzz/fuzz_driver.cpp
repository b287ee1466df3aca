// Stand-in for libFuzzer's driver where the compiler has none: runs the inputs named on the command line
// (files), then random and mutated inputs until -max_total_time=N seconds have passed.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv)
{
    int seconds = 10;
    std::vector<std::vector<uint8_t>> corpus;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "-max_total_time=", 16) == 0) {
            seconds = std::atoi(argv[i] + 16);
            continue;
        }
        std::ifstream in(argv[i], std::ios::binary);
        corpus.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        LLVMFuzzerTestOneInput(corpus.back().data(), corpus.back().size());
    }
    // Seeds that reach the interesting paths.
    const std::string seeds[] = {"\"Make\",\"Canon\"\r\n", std::string("\xff\x01" "Exiv2\xff\xd9", 9),
                                 std::string("\x1c\x02\x05\x00\x03" "abc", 8),
                                 std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), std::string("\xff\xd8\xff\xe0", 4),
                                 std::string("II*\0\x08\0\0\0", 8), std::string("MM\0*\0\0\0\x08", 8),
                                 std::string("BM"), std::string("8BPS\0\x01")};
    for (const auto& s : seeds)
        corpus.emplace_back(s.begin(), s.end());
    std::mt19937 rng(12345);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    long runs = 0;
    while (std::chrono::steady_clock::now() < end) {
        std::vector<uint8_t> input = corpus[rng() % corpus.size()];
        const int edits = 1 + static_cast<int>(rng() % 8);
        for (int e = 0; e < edits; ++e) {
            const unsigned op = rng() % 3;
            if (op == 0 || input.empty())
                input.insert(input.begin() + static_cast<long>(input.empty() ? 0 : rng() % input.size()),
                             static_cast<uint8_t>(rng()));
            else if (op == 1)
                input[rng() % input.size()] = static_cast<uint8_t>(rng());
            else
                input.erase(input.begin() + static_cast<long>(rng() % input.size()));
        }
        LLVMFuzzerTestOneInput(input.data(), input.size());
        if (input.size() < 4096 && rng() % 16 == 0)
            corpus.push_back(input);
        ++runs;
    }
    std::printf("%ld runs without a crash\n", runs);
    return 0;
}
