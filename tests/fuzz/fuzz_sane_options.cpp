// Feeds option descriptors as a SANE device could describe them (any type, unit, size and capability,
// ranges upside down or with steps of zero, word lists that claim any length, string lists of any bytes)
// to the option model, the value conversions, the scan area and the stored settings: each must end,
// never crash, and keep its promises (an allowed value inside its range, a value's bytes of the
// option's size, stored settings that read back as written).
#include "platform/sane/SaneOptions.h"
#include "platform/sane/SanePageSize.h"
#include "platform/sane/ScanProfile.h"
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {
struct Input {
    const uint8_t* data;
    size_t size;
    size_t pos = 0;
    uint8_t byte() { return pos < size ? data[pos++] : 0; }
    int32_t word()
    {
        int32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v = int32_t(uint32_t(v) << 8 | byte());
        return v;
    }
    std::string text()
    {
        const size_t n = byte() % 40;
        std::string s;
        for (size_t i = 0; i < n; ++i)
            s.push_back(char(byte()));
        return s;
    }
};

// One descriptor and the storage its pointers point into.
struct Described {
    SANE_Option_Descriptor d{};
    std::string name, title, desc;
    SANE_Range range{};
    std::vector<SANE_Word> words;  // the count word and then kMaxListEntries entries: never read past
    std::vector<std::string> strings;
    std::vector<SANE_String_Const> list;

    void fill(Input& in, const char* forcedName)
    {
        name = forcedName ? std::string(forcedName) : in.text();
        title = in.text();
        desc = in.text();
        d.name = in.byte() & 1 ? nullptr : name.c_str();
        d.title = title.c_str();
        d.desc = desc.c_str();
        // Enum fields as a device fills them: any number, stored as the integer it is.
        auto setRaw = [](auto& field, int v) { std::memcpy(&field, &v, sizeof v); };
        setRaw(d.type, in.byte() % 8);
        setRaw(d.unit, in.byte() % 9);
        d.size = in.byte() & 1 ? in.word() : SANE_Int((in.byte() % 6) * 4);
        d.cap = SANE_Int(in.byte());
        const int constraint = in.byte() % 5;
        setRaw(d.constraint_type, constraint);
        switch (constraint) {
        case SANE_CONSTRAINT_RANGE:
            range = {in.word(), in.word(), in.word()};
            d.constraint.range = in.byte() & 7 ? &range : nullptr;
            break;
        case SANE_CONSTRAINT_WORD_LIST: {
            words.assign(size_t(sane::kMaxListEntries) + 1, 0);
            words[0] = in.byte() & 1 ? in.word() : SANE_Word(in.byte() % 12);
            for (size_t i = 1; i < 12; ++i)
                words[i] = in.word();
            d.constraint.word_list = words.data();
            break;
        }
        case SANE_CONSTRAINT_STRING_LIST: {
            const int n = in.byte() % 10;
            strings.clear();
            for (int i = 0; i < n; ++i)
                strings.push_back(in.text());
            list.clear();
            for (const std::string& s : strings)
                list.push_back(s.c_str());
            list.push_back(nullptr);
            d.constraint.string_list = list.data();
            break;
        }
        default: break;
        }
    }
};

double number(Input& in)
{
    double v;
    const int32_t a = in.word(), b = in.word();
    uint64_t bits = uint64_t(uint32_t(a)) << 32 | uint32_t(b);
    std::memcpy(&v, &bits, sizeof v);
    return v;
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Input in{data, size};
    std::vector<sane::Option> options;
    const char* names[] = {"tl-x", "tl-y", "br-x", "br-y", "resolution", "page-width", nullptr};
    for (const char* forced : names) {
        Described one;
        one.fill(in, forced);
        const std::optional<sane::Option> o = sane::describeOption(&one.d, int(options.size()) + 1, QString());
        if (!o)
            continue;
        sane::Option opt = *o;
        if (opt.constraint == sane::OptionConstraint::Range) {
            if (!(opt.min <= opt.max))
                __builtin_trap();
            const double v = sane::nearestAllowed(opt, number(in));
            if (!(v >= opt.min && v <= opt.max))
                __builtin_trap();
        }
        if (opt.constraint == sane::OptionConstraint::WordList && int(opt.words.size()) > sane::kMaxListEntries)
            __builtin_trap();
        // A value as the device could hold it: exactly size bytes, no terminating zero promised.
        std::vector<char> raw(size_t(std::max(opt.size, 0)));
        for (char& c : raw)
            c = char(in.byte());
        opt.value = sane::valueText(opt, raw.data(), int(raw.size()));
        if (const std::optional<std::vector<char>> back = sane::valueBytes(opt, opt.value)) {
            if (opt.type != sane::OptionType::Button && back->size() != size_t(opt.size))
                __builtin_trap();
        }
        (void)sane::valueBytes(opt, QString::fromLatin1(one.title.c_str()));
        (void)sane::numberText(opt, number(in));
        options.push_back(opt);
    }
    if (const std::optional<sane::ScanBed> bed = sane::scanBedOf(options)) {
        for (const sane::PageSize& p : sane::standardPageSizes())
            if (const std::optional<sane::ScanArea> a = sane::areaForPage(*bed, p))
                (void)sane::areaSettings(options, *bed, *a);
        const QRectF part(number(in), number(in), number(in), number(in));
        const sane::ScanArea a = sane::areaOfPreviewPart(*bed, part);
        (void)sane::pageSizeNameOf(*bed, a);
        (void)sane::previewPartOf(*bed, a);
        (void)sane::areaSettings(options, *bed, a);
    }
    // The stored settings: whatever the text, decoding gives settings that survive their own text.
    const sane::ScanProfile p =
        sane::ScanProfile::decode(QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (!(sane::ScanProfile::decode(p.encode()) == p))
        __builtin_trap();
    return 0;
}
