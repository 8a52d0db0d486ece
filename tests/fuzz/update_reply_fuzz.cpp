// The update server's replies and the version comparison: any body decodes or is refused
// without a crash; a decoded release has a version; trusted download addresses are https on
// the vendor's domain; "newer" is a strict order.
#include <fuzzer/FuzzedDataProvider.h>

#include "fuzz_check.h"
#include "updater/update_protocol.h"
#include "updater/versions.h"

using namespace duzarer;
using fuzz::require;

namespace {

std::string ascii_lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    const std::string_view body = fuzz::as_text(data, size);
    if (const auto release = decode_release(body)) require(!release->version.empty(), "a release has a version");
    [[maybe_unused]] const auto error = decode_api_error(body);

    FuzzedDataProvider input(data, size);
    const std::string url = input.ConsumeRandomLengthString(128);
    if (is_trusted_download_url(url)) {
        const std::string lower = ascii_lower(url);
        require(lower.starts_with("https://"), "a trusted address is https");
        require(lower.find("kel-vara.com") != std::string::npos, "a trusted address names the vendor's domain");
    }
    const std::string a = input.ConsumeRandomLengthString(24);
    const std::string b = input.ConsumeRemainingBytesAsString();
    require(!is_newer_version(a, a), "no version is newer than itself");
    require(!(is_newer_version(a, b) && is_newer_version(b, a)), "of two versions at most one is newer");
    return 0;
}
