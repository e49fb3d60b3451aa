/*
 * Builds the two ends of a request around one shared state: the caller's end owns it and reads it,
 * the answering end locks a weak pointer to fill it once.
 */
#include "platform/services/http/http_request.h"

#include <cassert>

namespace ws {

const HttpResult& HttpRequest::result() const {
    assert(done() && "read an http result before it arrived");
    return state_->result;
}

detail::ParkAwaiter HttpRequest::Done() const {
    assert(valid() && "awaited an empty http request");
    // The wait holds its own copy of the state, so it stays valid even if this HttpRequest is
    // destroyed first.
    return WaitUntil([state = state_] { return !state || state->done; });
}

void HttpCompleter::Complete(HttpResult result) const {
    const std::shared_ptr<detail::HttpRequestState> state = state_.lock();
    if (!state || state->done) return;
    state->result = std::move(result);
    state->done = true;
}

PendingHttpRequest MakeHttpRequest() {
    PendingHttpRequest p;
    p.request.state_ = std::make_shared<detail::HttpRequestState>();
    p.completer.state_ = p.request.state_;
    return p;
}

}  // namespace ws
