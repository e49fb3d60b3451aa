/*
 * Starts GET requests for text or images and hands them to a CurlWorker. Both entry points go
 * through Get, which returns the request handle at once; a result comes later through the
 * main-thread queue, whether the address was refused here or the worker dealt with it.
 */
#include "platform/services/http/http_client.h"

#include <cassert>

#include "platform/render/image_codec.h"
#include "platform/services/http/curl_worker.h"
#include "platform/services/url_opener.h"

namespace ws {

CurlHttpClient::CurlHttpClient(MainThreadQueue& mainThread, HttpOptions options,
                               std::shared_ptr<ImageCodec> decoder)
    : mainThread_(mainThread), options_(std::move(options)), decoder_(std::move(decoder)) {}

CurlHttpClient::~CurlHttpClient() = default;

HttpRequest CurlHttpClient::GetText(std::string_view url) { return Get(url, false); }
HttpRequest CurlHttpClient::GetImage(std::string_view url) { return Get(url, true); }

HttpRequest CurlHttpClient::Get(std::string_view url, bool image) {
    assert(mainThread_.IsMainThread() && "http requests start on the main thread");
    PendingHttpRequest pending = MakeHttpRequest();
    std::string why;
    if (!IsOpenableUrl(url, &why)) {
        // Completed through the queue like any other result, so a caller never sees it early.
        HttpResult refused{.failure = HttpFailure::Connection, .error = "refused address: it " + why};
        mainThread_.Post(
            [c = pending.completer, r = std::move(refused)]() mutable { c.Complete(std::move(r)); });
        return std::move(pending.request);
    }
    // Made on the first accepted address, so a run without requests starts no thread. No lock is
    // needed, as Get stays on the main thread.
    if (!worker_) worker_ = std::make_unique<CurlWorker>(mainThread_, options_, decoder_);
    worker_->Submit({.url = std::string(TrimUrl(url)),
                     .kind = image ? HttpBodyKind::Image : HttpBodyKind::Text,
                     .completer = pending.completer});
    // The move is spelled out because a member of a local is not moved implicitly on return.
    return std::move(pending.request);
}

}  // namespace ws
