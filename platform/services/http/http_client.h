#pragma once
// HTTP GET of text and of pictures, for content that outside servers provide (the cross-promotion
// feed). Requests start from the main thread and complete on it, in a later frame:
//
//   Routine FetchLink(HttpClient& http, std::string url) {
//       HttpRequest request = http.GetText(url);
//       co_await request.Done();
//       if (request.result().ok()) link = request.result().body;  // a 404 body too
//   }
//
// Every address comes from the caller (scene data, authored lists); none is built in.

#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/main_thread_queue.h"
#include "platform/services/http/http_request.h"
#include "platform/services/http/http_types.h"

namespace ws {

class CurlWorker;
class ImageCodec;

class HttpClient {
public:
    virtual ~HttpClient() = default;
    // The reply body as text, at most HttpOptions::maxTextBytes.
    [[nodiscard]] virtual HttpRequest GetText(std::string_view url) = 0;
    // The reply decoded into RGBA pixels; turning them into a texture is the caller's, on the main
    // thread.
    [[nodiscard]] virtual HttpRequest GetImage(std::string_view url) = 0;
};

// libcurl on one worker thread. Only well-formed absolute http and https addresses without a user
// name or password are requested (surrounding white space is trimmed); anything else completes as
// a connection failure without a request. Redirects are followed up to the limit, and only to
// http or https; TLS peers and host names are verified; no cookies are kept.
//
// Results are posted to `mainThread`, which must outlive the client: provide the client to the
// world that owns the queue (world.Provide<HttpClient>), which drops its services before its queue.
class CurlHttpClient final : public HttpClient {
public:
    // `decoder` decodes pictures on the worker thread; without one every picture fails.
    CurlHttpClient(MainThreadQueue& mainThread, HttpOptions options = {},
                   std::shared_ptr<ImageCodec> decoder = nullptr);
    // Stops the transfers still running and joins the worker, without waiting for any server.
    ~CurlHttpClient() override;

    HttpRequest GetText(std::string_view url) override;
    HttpRequest GetImage(std::string_view url) override;

private:
    HttpRequest Get(std::string_view url, bool image);

    MainThreadQueue& mainThread_;
    // Kept for the worker, which starts with the first request: a run that fetches nothing never
    // loads libcurl or starts its thread.
    HttpOptions options_;
    std::shared_ptr<ImageCodec> decoder_;
    std::unique_ptr<CurlWorker> worker_;
};

}  // namespace ws
