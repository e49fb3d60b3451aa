#pragma once
// One GET in flight, as the main thread sees it:
//
//   HttpRequest request = http.GetText(url);
//   co_await request.Done();                    // inside a timed sequence
//   if (request.result().ok()) Use(request.result().body);   // any status; see HttpResult
//
// The request's state is shared between its copies and nothing else: the answering side holds it
// weakly and only flips it on the main thread. A sequence whose component dies drops its copy, the
// late answer finds nobody and is thrown away, and the client stops the abandoned transfer.

#include <memory>

#include "platform/engine/routine.h"
#include "platform/services/http/http_types.h"

namespace ws {

namespace detail {
struct HttpRequestState {
    bool done = false;
    HttpResult result;
};
}  // namespace detail

struct PendingHttpRequest;

class HttpRequest {
public:
    HttpRequest() = default;  // no request: not valid, never done

    bool valid() const { return state_ != nullptr; }
    // Main thread. Becomes true in the main-thread queue drain of a frame, never during GetText.
    bool done() const { return state_ && state_->done; }
    const HttpResult& result() const;  // once done
    // Parks a timed sequence until done(); polled once a frame.
    detail::ParkAwaiter Done() const;

private:
    friend PendingHttpRequest MakeHttpRequest();
    std::shared_ptr<detail::HttpRequestState> state_;
};

// The answering side of a request: the client's worker (through the main-thread queue) or a test
// double. Copyable; it never keeps an abandoned request alive.
class HttpCompleter {
public:
    // False once every copy of the request is gone. Safe from any thread.
    bool wanted() const { return !state_.expired(); }
    // Main thread. The first completion wins; an abandoned request ignores it.
    void Complete(HttpResult result) const;

private:
    friend PendingHttpRequest MakeHttpRequest();
    std::weak_ptr<detail::HttpRequestState> state_;
};

struct PendingHttpRequest {
    HttpRequest request;
    HttpCompleter completer;
};
PendingHttpRequest MakeHttpRequest();

}  // namespace ws
