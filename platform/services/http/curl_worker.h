#pragma once
// The thread behind CurlHttpClient: it drives every transfer through one curl multi handle and
// posts each result to the main-thread queue. It owns nothing of the game.

#include <curl/curl.h>

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/main_thread_queue.h"
#include "platform/services/http/http_request.h"
#include "platform/services/http/http_types.h"

namespace ws {

class ImageCodec;

enum class HttpBodyKind : uint8_t { Text, Image };

struct HttpJob {
    std::string url;  // already checked: absolute http or https
    HttpBodyKind kind = HttpBodyKind::Text;
    HttpCompleter completer;
};

class CurlWorker {
public:
    // `queue` must outlive the worker. `codec` decodes image replies on the worker thread. The
    // thread opens libcurl; if it cannot, every job completes as a connection failure saying so.
    CurlWorker(MainThreadQueue& queue, HttpOptions options, std::shared_ptr<ImageCodec> codec);
    CurlWorker(const CurlWorker&) = delete;
    CurlWorker& operator=(const CurlWorker&) = delete;
    // Stops every transfer (their requests complete as Cancelled) and joins the thread. It does
    // not wait for a server: the thread only ever blocks in a poll that this wakes.
    ~CurlWorker();

    void Submit(HttpJob job);

private:
    struct Transfer;
    // Opens libcurl and the transfer queue; false, with every job so far failed, when it cannot.
    bool OpenOnThread();
    void Run();
    void Start(HttpJob job);
    void Finish(Transfer& t, CURLcode code);
    void Drop(Transfer& t);
    void Post(const HttpCompleter& completer, HttpResult result);

    MainThreadQueue& queue_;
    const HttpOptions options_;
    const std::shared_ptr<ImageCodec> codec_;

    std::mutex mutex_;
    CURLM* multi_ = nullptr;       // guarded by mutex_ until the thread has set it
    std::string unusable_;         // guarded by mutex_: what every job fails with when libcurl cannot be used
    std::vector<HttpJob> queued_;  // guarded by mutex_
    bool stopping_ = false;        // guarded by mutex_

    std::vector<std::unique_ptr<Transfer>> active_;  // worker thread only
    std::thread thread_;
};

}  // namespace ws
