#include "platform/services/http/curl_worker.h"

#include <cassert>

#include "platform/engine/shared_library.h"
#include "platform/render/image_codec.h"
#include "platform/services/http/reply_image.h"

namespace ws {

namespace {

// Longest the thread sleeps before it looks for new, abandoned or stopped work on its own; a
// submit or a stop wakes it at once.
constexpr int kPollMilliseconds = 50;

// Only these schemes are ever spoken, also when a server redirects elsewhere.
constexpr const char* kProtocols = "http,https";

// The libcurl functions the worker calls, each named once: curl_name is curl().name.
#define WS_CURL_FUNCTIONS(X, P) \
    X(P, global_init)           \
    X(P, multi_init)            \
    X(P, multi_cleanup)         \
    X(P, multi_wakeup)          \
    X(P, multi_add_handle)      \
    X(P, multi_remove_handle)   \
    X(P, multi_perform)         \
    X(P, multi_info_read)       \
    X(P, multi_poll)            \
    X(P, easy_init)             \
    X(P, easy_cleanup)          \
    X(P, easy_setopt)           \
    X(P, easy_getinfo)          \
    X(P, easy_strerror)

struct Curl {
    WS_LIBRARY_FUNCTIONS(WS_CURL_FUNCTIONS, curl_)
};

// Opened, and started for the whole process, with the first worker.
const Curl* OpenCurl(std::string* error) {
    return OpenLibraryOnce<Curl>(
        WS_CURL_SONAME,
        [](const SharedLibrary& opened, Curl& functions, std::string* problem) {
            if (!WS_BIND_LIBRARY(WS_CURL_FUNCTIONS, curl_)(opened, functions, problem)) return false;
            if (functions.global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK) return true;
            *problem = "libcurl did not start";
            return false;
        },
        error);
}

// Only asked for once a worker exists, which opened the library.
const Curl& curl() { return *OpenCurl(nullptr); }

// The reply body, cut off at its limit.
struct Body {
    std::string bytes;
    size_t limit = 0;
    bool overLimit = false;
};

size_t OnBody(char* data, size_t size, size_t count, void* user) {
    Body& body = *static_cast<Body*>(user);
    const size_t n = size * count;
    if (n > body.limit - body.bytes.size()) {
        body.overLimit = true;
        return 0;  // anything short of n stops the transfer
    }
    body.bytes.append(data, n);
    return n;
}

}  // namespace

struct CurlWorker::Transfer {
    HttpJob job;
    CURL* easy = nullptr;
    Body body;
    char error[CURL_ERROR_SIZE] = {};
};

CurlWorker::CurlWorker(MainThreadQueue& queue, HttpOptions options, std::shared_ptr<ImageCodec> codec)
    : queue_(queue), options_(std::move(options)), codec_(std::move(codec)) {
    assert(options_.connectTimeout.count() > 0 && options_.totalTimeout.count() > 0 &&
           "http timeouts must be positive: 0 would mean none");
    assert(options_.maxRedirects >= 0 && "a negative redirect limit would mean none");
    thread_ = std::thread([this] { Run(); });
}

CurlWorker::~CurlWorker() {
    CURLM* multi = nullptr;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        multi = multi_;
    }
    if (multi) curl().multi_wakeup(multi);
    thread_.join();
    if (multi_) curl().multi_cleanup(multi_);
}

void CurlWorker::Submit(HttpJob job) {
    CURLM* multi = nullptr;
    {
        std::lock_guard lock(mutex_);
        if (!unusable_.empty()) {
            Post(job.completer, {.failure = HttpFailure::Connection, .error = unusable_});
            return;
        }
        queued_.push_back(std::move(job));
        multi = multi_;
    }
    // Before the thread has its transfer queue it has yet to look at the jobs: no wake-up needed.
    if (multi) curl().multi_wakeup(multi);
}

bool CurlWorker::OpenOnThread() {
    std::string why;
    CURLM* multi = OpenCurl(&why) ? curl().multi_init() : nullptr;
    if (!multi && why.empty()) why = "libcurl cannot start a transfer queue";
    std::lock_guard lock(mutex_);
    multi_ = multi;
    if (multi) return true;
    unusable_ = "no HTTP: " + why;
    for (HttpJob& job : queued_) Post(job.completer, {.failure = HttpFailure::Connection, .error = unusable_});
    queued_.clear();
    return false;
}

void CurlWorker::Run() {
    // Opened here rather than by the caller: loading libcurl and what it needs takes a dozen
    // milliseconds, a frame's worth, and the first request is made from a frame.
    if (!OpenOnThread()) return;
    std::vector<HttpJob> incoming;
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (stopping_) break;
            incoming.swap(queued_);
        }
        for (HttpJob& job : incoming) Start(std::move(job));
        incoming.clear();

        int running = 0;
        curl().multi_perform(multi_, &running);
        int left = 0;
        while (CURLMsg* m = curl().multi_info_read(multi_, &left)) {
            if (m->msg != CURLMSG_DONE) continue;
            const CURLcode code = m->data.result;  // m dies with the handle
            Transfer* t = nullptr;
            curl().easy_getinfo(m->easy_handle, CURLINFO_PRIVATE, &t);
            Finish(*t, code);
            Drop(*t);
        }
        // Nobody waits for these any more: stop them rather than finish them.
        for (size_t i = active_.size(); i-- > 0;)
            if (!active_[i]->job.completer.wanted()) Drop(*active_[i]);

        curl().multi_poll(multi_, nullptr, 0, kPollMilliseconds, nullptr);
    }

    // Shutting down: whatever is left ends here, without waiting for any server.
    while (!active_.empty()) {
        Post(active_.back()->job.completer,
             {.failure = HttpFailure::Cancelled, .error = "the client shut down"});
        Drop(*active_.back());
    }
    std::lock_guard lock(mutex_);
    for (HttpJob& job : queued_)
        Post(job.completer, {.failure = HttpFailure::Cancelled, .error = "the client shut down"});
    queued_.clear();
}

void CurlWorker::Start(HttpJob job) {
    if (!job.completer.wanted()) return;
    auto t = std::make_unique<Transfer>();
    t->job = std::move(job);
    t->body.limit = t->job.kind == HttpBodyKind::Image ? options_.maxImageBytes : options_.maxTextBytes;
    t->easy = curl().easy_init();
    if (!t->easy) {
        Post(t->job.completer, {.failure = HttpFailure::Connection, .error = "cannot start a transfer"});
        return;
    }
    CURL* e = t->easy;
    bool ok = true;
    const auto set = [&](CURLoption option, auto value) {
        ok = ok && curl().easy_setopt(e, option, value) == CURLE_OK;
    };
    set(CURLOPT_URL, t->job.url.c_str());
    set(CURLOPT_PRIVATE, t.get());
    set(CURLOPT_ERRORBUFFER, t->error);
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_HTTPGET, 1L);
    set(CURLOPT_PROTOCOLS_STR, kProtocols);
    set(CURLOPT_REDIR_PROTOCOLS_STR, kProtocols);
    set(CURLOPT_FOLLOWLOCATION, 1L);
    set(CURLOPT_MAXREDIRS, static_cast<long>(options_.maxRedirects));
    set(CURLOPT_SSL_VERIFYPEER, 1L);
    set(CURLOPT_SSL_VERIFYHOST, 2L);
    set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options_.connectTimeout.count()));
    set(CURLOPT_TIMEOUT_MS, static_cast<long>(options_.totalTimeout.count()));
    // Refuses a declared length over the limit before the body starts; OnBody catches the rest.
    set(CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t->body.limit));
    set(CURLOPT_WRITEFUNCTION, &OnBody);
    set(CURLOPT_WRITEDATA, &t->body);
    set(CURLOPT_USERAGENT, options_.userAgent.c_str());
    // Cookies stay off (no cookie file is set), and .netrc is never read (the default).
    if (!ok || curl().multi_add_handle(multi_, e) != CURLM_OK) {
        Post(t->job.completer,
             {.failure = HttpFailure::Connection, .error = "this build of libcurl refuses a setting"});
        curl().easy_cleanup(e);
        return;
    }
    active_.push_back(std::move(t));
}

void CurlWorker::Finish(Transfer& t, CURLcode code) {
    if (!t.job.completer.wanted()) return;
    HttpResult r;
    long status = 0;
    curl().easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    if (code == CURLE_OK) {
        r.status = static_cast<int>(status);
        if (t.job.kind == HttpBodyKind::Text) {
            r.body = std::move(t.body.bytes);
        } else if (codec_) {
            // Pixels or nothing: the bytes stay with the transfer, which is dropped next.
            const auto* bytes = reinterpret_cast<const uint8_t*>(t.body.bytes.data());
            r.failure = DecodeReplyImage({bytes, t.body.bytes.size()}, *codec_, options_.maxImageSide,
                                         r.image, r.error);
        } else {
            r.failure = HttpFailure::NotAnImage;
            r.error = "no image decoder";
        }
    } else if (t.body.overLimit || code == CURLE_FILESIZE_EXCEEDED) {
        r.failure = HttpFailure::TooLarge;
        r.status = static_cast<int>(status);
        r.error = "the reply is over " + std::to_string(t.body.limit) + " bytes";
    } else {
        r.failure = HttpFailure::Connection;
        r.error = curl().easy_strerror(code);
        if (t.error[0]) r.error += std::string(": ") + t.error;
        // curl's own messages end with a line break.
        while (!r.error.empty() && (r.error.back() == '\n' || r.error.back() == '\r')) r.error.pop_back();
    }
    Post(t.job.completer, std::move(r));
}

void CurlWorker::Drop(Transfer& t) {
    curl().multi_remove_handle(multi_, t.easy);
    curl().easy_cleanup(t.easy);
    for (size_t i = 0; i < active_.size(); ++i) {
        if (active_[i].get() == &t) {
            active_.erase(active_.begin() + static_cast<ptrdiff_t>(i));
            return;
        }
    }
}

void CurlWorker::Post(const HttpCompleter& completer, HttpResult result) {
    if (!completer.wanted()) return;
    queue_.Post([completer, result = std::move(result)]() mutable { completer.Complete(std::move(result)); });
}

}  // namespace ws
