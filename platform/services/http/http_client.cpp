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
    // Completed through the queue like any other result, so a caller never sees it early.
    const auto fail = [&](std::string error) {
        HttpResult failed{.failure = HttpFailure::Connection, .error = std::move(error)};
        mainThread_.Post(
            [c = pending.completer, r = std::move(failed)]() mutable { c.Complete(std::move(r)); });
        return std::move(pending.request);
    };
    std::string why;
    if (!IsOpenableUrl(url, &why)) return fail("refused address: it " + why);
    if (!worker_ && whyNoWorker_.empty()) {
        worker_ = CurlWorker::Start(mainThread_, options_, decoder_, &whyNoWorker_);
        if (!worker_ && whyNoWorker_.empty()) whyNoWorker_ = "libcurl did not start";
    }
    if (!worker_) return fail("no HTTP: " + whyNoWorker_);
    worker_->Submit({.url = std::string(TrimUrl(url)),
                     .kind = image ? HttpBodyKind::Image : HttpBodyKind::Text,
                     .completer = pending.completer});
    return std::move(pending.request);
}

}  // namespace ws
