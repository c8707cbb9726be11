// Fuzzes the project reader: any bytes either give a record or a refusal with a reason,
// and a record written back out in the same layout reads back unchanged.
#include <cstddef>
#include <cstdint>
#include <string>

#include "project/lum_reader.h"
#include "tests/unit/fixture.h"

namespace {

bool same(const kerno::Project& a, const kerno::Project& b) {
    return a.file_tag == b.file_tag && a.revision == b.revision && a.resources == b.resources &&
           a.main.bytes == b.main.bytes && a.console.bytes == b.console.bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kerno::Project p;
    std::string reason;
    if (!kerno::parse_project(data, size, p, &reason)) {
        if (reason.empty()) __builtin_trap();  // a refusal always says why
        return 0;
    }
    if (!reason.empty()) __builtin_trap();
    const std::string again = kerno::fixture::lum_bytes(p, p.revision);
    kerno::Project q;
    if (!kerno::parse_project(reinterpret_cast<const unsigned char*>(again.data()), again.size(), q) || !same(p, q))
        __builtin_trap();
    return 0;
}
