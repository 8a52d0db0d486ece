// The loopback server's own reading of request heads and cookies: any bytes are accepted
// or refused with a status, never a crash; an accepted head is passed on in a form that is
// accepted again the same way; a body is only ever accepted with the token, within its limit.
#include <fuzzer/FuzzedDataProvider.h>

#include "fuzz_check.h"
#include "server/request_gate.h"

using namespace duzarer;
using fuzz::require;

namespace {

constexpr std::string_view kToken = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

bool refusal_status(int status) {
    return status == 400 || status == 401 || status == 413 || status == 431 || status == 501;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    const std::string_view bytes = fuzz::as_text(data, size);
    GateLimits limits;
    limits.body_bytes = 1000;
    limits.upload_bytes = 100000;

    const std::size_t end = bytes.find("\r\n\r\n");
    const std::string_view head = end == std::string_view::npos ? bytes : bytes.substr(0, end + 4);
    const HeadCheck check = check_request_head(head, kToken, limits);
    if (check.refuse_status != 0) {
        require(refusal_status(check.refuse_status), "a refusal carries one of the gate's statuses");
        require(!check.refuse_reason.empty(), "a refusal says why");
    } else {
        require(check.replay_head.ends_with("\r\n\r\n"), "the head passed on ends with a blank line");
        require(check.replay_head.substr(0, check.replay_head.find("\r\n")) == head.substr(0, head.find("\r\n")),
                "the request line is passed on unchanged");
        require(check.body_length <= (check.body_to_file ? limits.upload_bytes : limits.body_bytes),
                "an accepted body is within its limit");
        if (check.body_length > 0) require(head.find(kToken) != std::string_view::npos, "a body comes with the token");
        const HeadCheck again = check_request_head(check.replay_head, kToken, limits);
        require(again.refuse_status == 0, "the head passed on is accepted again");
        require(again.body_length == (check.body_to_file ? 0 : check.body_length), "and announces the body it carries");
    }

    FuzzedDataProvider input(data, size);
    const std::string name = input.ConsumeRandomLengthString(16);
    const std::string cookies = input.ConsumeRemainingBytesAsString();
    const std::string_view value = cookie_value(cookies, name);
    if (!value.empty()) {
        require(value.data() >= cookies.data() && value.data() + value.size() <= cookies.data() + cookies.size(),
                "a cookie's value is part of the header");
        require(value.find(';') == std::string_view::npos, "a cookie's value ends at the next cookie");
    }
    return 0;
}
