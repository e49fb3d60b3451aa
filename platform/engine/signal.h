#pragma once
// A list of callbacks that code subscribes to: a button's click, a canvas's measure. The owner
// keeps the Signal private and hands out its Sink, so listeners can subscribe and unsubscribe but
// never raise it.
//
//   Signal<> clicked_;                          // in the owner
//   Signal<>::Sink onClick() { return clicked_.sink(); }
//   auto id = button.onClick().Subscribe([this] { Next(); });
//   button.onClick().Unsubscribe(id);
//
// Raising is safe against the listeners: one may unsubscribe itself or any other while the signal
// is being raised (removed ones are skipped), and one subscribed meanwhile first hears the next
// raise. Main thread only.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace ws {

template <class... Args>
class Signal {
public:
    using Id = uint64_t;  // 0 is never handed out

    class Sink {
    public:
        Id Subscribe(std::function<void(Args...)> listener) { return signal_->Add(std::move(listener)); }
        // False when the id is not (or no longer) subscribed.
        bool Unsubscribe(Id id) { return signal_->Remove(id); }

    private:
        friend class Signal;
        explicit Sink(Signal& signal) : signal_(&signal) {}
        Signal* signal_;
    };

    Signal() = default;
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;

    Sink sink() { return Sink(*this); }
    size_t size() const { return live_; }
    bool empty() const { return live_ == 0; }

    void Raise(Args... args) {
        ++raising_;
        // Listeners added during the raise wait in pending_, so entries_ never moves under a
        // running callback.
        for (size_t i = 0; i < entries_.size(); ++i)
            if (entries_[i].id != 0) entries_[i].listener(args...);
        if (--raising_ == 0) Settle();
    }

    void Clear() {
        for (auto& e : entries_) e.id = 0;
        pending_.clear();
        live_ = 0;
        if (raising_ == 0) Settle();
    }

private:
    struct Entry {
        Id id;
        std::function<void(Args...)> listener;
    };

    Id Add(std::function<void(Args...)> listener) {
        if (!listener) return 0;
        const Id id = nextId_++;
        (raising_ ? pending_ : entries_).push_back({id, std::move(listener)});
        ++live_;
        return id;
    }

    bool Remove(Id id) {
        if (id == 0) return false;
        for (auto* list : {&entries_, &pending_}) {
            for (auto& e : *list) {
                if (e.id != id) continue;
                e.id = 0;  // the callback itself stays alive until the raise is over
                --live_;
                if (raising_ == 0) Settle();
                return true;
            }
        }
        return false;
    }

    void Settle() {
        std::erase_if(entries_, [](const Entry& e) { return e.id == 0; });
        for (auto& e : pending_)
            if (e.id != 0) entries_.push_back(std::move(e));
        pending_.clear();
    }

    std::vector<Entry> entries_;
    std::vector<Entry> pending_;
    size_t live_ = 0;
    int raising_ = 0;
    Id nextId_ = 1;
};

}  // namespace ws
