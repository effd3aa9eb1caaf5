#pragma once
// A first-in, first-out list that keeps its storage: taking from the front and adding at the
// back reuse the same slots, so a pool's lists allocate only when they hold more than ever
// before (std::deque frees and makes blocks as its ends move).
#include <cstddef>
#include <utility>
#include <vector>

namespace game {

template <class T>
class RingQueue {
public:
    bool empty() const { return count_ == 0; }
    std::size_t size() const { return count_; }
    const T& front() const { return slots_[head_]; }
    const T& back() const { return slots_[(head_ + count_ - 1) % slots_.size()]; }

    void reserve(std::size_t n) {
        if (n > slots_.size()) regrow(n);
    }
    template <class... Args>
    void emplace_back(Args&&... args) {
        if (count_ == slots_.size()) regrow(slots_.empty() ? 4 : slots_.size() * 2);
        slots_[(head_ + count_) % slots_.size()] = T(std::forward<Args>(args)...);
        ++count_;
    }
    void pop_front() {
        slots_[head_] = T{};
        head_ = (head_ + 1) % slots_.size();
        --count_;
    }

    // Front to back.
    class const_iterator {
    public:
        const_iterator(const RingQueue* q, std::size_t i) : q_(q), i_(i) {}
        const T& operator*() const { return q_->slots_[(q_->head_ + i_) % q_->slots_.size()]; }
        const_iterator& operator++() {
            ++i_;
            return *this;
        }
        bool operator!=(const const_iterator& o) const { return i_ != o.i_; }

    private:
        const RingQueue* q_;
        std::size_t i_;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, count_}; }

private:
    void regrow(std::size_t capacity) {
        std::vector<T> slots(capacity);
        for (std::size_t i = 0; i < count_; ++i)
            slots[i] = std::move(slots_[(head_ + i) % slots_.size()]);
        slots_ = std::move(slots);
        head_ = 0;
    }

    std::vector<T> slots_;
    std::size_t head_ = 0;
    std::size_t count_ = 0;
};

}  // namespace game
