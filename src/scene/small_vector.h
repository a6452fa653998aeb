#pragma once

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

// A vector whose first N elements live inside the object and only larger contents on the heap, for
// the many tiny arrays of a mesh (a face's corners and UVs): a triangle or a quad costs no
// allocation to build, copy or destroy.
//
// It offers the part of std::vector the code base uses, with the same meaning; iterators are plain
// pointers. Elements must be trivially copyable: they are moved with memcpy and never destroyed.
// Any operation that grows the size may move the elements (to the heap, or to a larger block), so
// pointers into it stay valid only as long as the size does not grow past capacity().
// Moves are noexcept (std::vector<Face> relocates faces by moving them); a moved-from SmallVector
// is empty.
namespace orva {

template <typename T, uint32_t N>
class SmallVector {
    static_assert(std::is_trivially_copyable_v<T>, "SmallVector copies its elements with memcpy");
    static_assert(N > 0, "SmallVector needs room for at least one element inside");

public:
    using value_type = T;
    using size_type = size_t;
    using difference_type = std::ptrdiff_t;
    using reference = T&;
    using const_reference = const T&;
    using pointer = T*;
    using const_pointer = const T*;
    using iterator = T*;
    using const_iterator = const T*;

    static constexpr uint32_t kInlineCapacity = N;

    SmallVector() noexcept = default;
    explicit SmallVector(size_t count) { resize(count); }
    SmallVector(size_t count, const T& value) { assign(count, value); }
    SmallVector(std::initializer_list<T> list) { assignRange(list.begin(), list.size()); }
    template <typename It, typename = typename std::iterator_traits<It>::iterator_category>
    SmallVector(It first, It last) {
        assign(first, last);
    }
    // Implicit, so that corners built in a std::vector can be stored in a face as before.
    SmallVector(const std::vector<T>& other) { assignRange(other.data(), other.size()); }

    SmallVector(const SmallVector& other) { assignRange(other.data(), other.size()); }
    SmallVector(SmallVector&& other) noexcept { stealFrom(other); }

    SmallVector& operator=(const SmallVector& other) {
        if (this != &other)
            assignRange(other.data(), other.size());
        return *this;
    }
    SmallVector& operator=(SmallVector&& other) noexcept {
        if (this != &other) {
            freeHeap();
            stealFrom(other);
        }
        return *this;
    }
    SmallVector& operator=(std::initializer_list<T> list) {
        assignRange(list.begin(), list.size());
        return *this;
    }
    SmallVector& operator=(const std::vector<T>& other) {
        assignRange(other.data(), other.size());
        return *this;
    }

    ~SmallVector() { freeHeap(); }

    // A copy as a std::vector, for the few callers that keep corners beyond the face.
    explicit operator std::vector<T>() const { return std::vector<T>(begin(), end()); }

    // --- Size and storage
    size_t size() const noexcept { return size_; }
    bool empty() const noexcept { return size_ == 0; }
    size_t capacity() const noexcept { return capacity_; }
    // True while the elements live inside the object.
    bool isInline() const noexcept { return capacity_ == N; }

    T* data() noexcept { return isInline() ? inlineData() : heap_; }
    const T* data() const noexcept { return isInline() ? inlineData() : heap_; }

    T* begin() noexcept { return data(); }
    T* end() noexcept { return data() + size_; }
    const T* begin() const noexcept { return data(); }
    const T* end() const noexcept { return data() + size_; }
    const T* cbegin() const noexcept { return begin(); }
    const T* cend() const noexcept { return end(); }
    std::reverse_iterator<T*> rbegin() noexcept { return std::reverse_iterator<T*>(end()); }
    std::reverse_iterator<T*> rend() noexcept { return std::reverse_iterator<T*>(begin()); }
    std::reverse_iterator<const T*> rbegin() const noexcept { return std::reverse_iterator<const T*>(end()); }
    std::reverse_iterator<const T*> rend() const noexcept { return std::reverse_iterator<const T*>(begin()); }

    T& operator[](size_t i) noexcept {
        assert(i < size_ && "SmallVector index out of range");
        return data()[i];
    }
    const T& operator[](size_t i) const noexcept {
        assert(i < size_ && "SmallVector index out of range");
        return data()[i];
    }
    T& at(size_t i) {
        if (i >= size_)
            throw std::out_of_range("SmallVector::at");
        return data()[i];
    }
    const T& at(size_t i) const {
        if (i >= size_)
            throw std::out_of_range("SmallVector::at");
        return data()[i];
    }
    T& front() noexcept { return (*this)[0]; }
    const T& front() const noexcept { return (*this)[0]; }
    T& back() noexcept { return (*this)[size_ - 1]; }
    const T& back() const noexcept { return (*this)[size_ - 1]; }

    // Never shrinks; grows to exactly `count` when it has to.
    void reserve(size_t count) {
        if (count > capacity_)
            reallocate(count);
    }
    // Keeps the heap block: a face that shrinks back to a triangle stays where it is.
    void clear() noexcept { size_ = 0; }

    // New elements are value-initialised (zero for integers and glm vectors).
    void resize(size_t count) { resize(count, T{}); }
    void resize(size_t count, const T& value) {
        if (count > size_) {
            const T copy = value; // `value` may live in this vector
            grow(count);
            std::fill(data() + size_, data() + count, copy);
        }
        size_ = uint32_t(count);
    }

    // --- Adding and removing
    void push_back(const T& value) {
        const T copy = value; // `value` may live in this vector
        if (size_ == capacity_)
            grow(size_t(size_) + 1);
        data()[size_++] = copy;
    }
    template <typename... Args>
    T& emplace_back(Args&&... args) {
        push_back(T(std::forward<Args>(args)...));
        return back();
    }
    void pop_back() noexcept {
        assert(size_ > 0 && "pop_back on an empty SmallVector");
        --size_;
    }

    // Inserts before `pos` (a pointer into this vector, end() appends); returns the first new element.
    T* insert(const T* pos, const T& value) { return insert(pos, size_t(1), value); }
    T* insert(const T* pos, size_t count, const T& value) {
        const T copy = value;
        T* at = openGap(pos, count);
        std::fill(at, at + count, copy);
        return at;
    }
    T* insert(const T* pos, std::initializer_list<T> list) { return insert(pos, list.begin(), list.end()); }
    template <typename It, typename = typename std::iterator_traits<It>::iterator_category>
    T* insert(const T* pos, It first, It last) {
        // The range may be part of this vector: copy it out before the gap moves it.
        const SmallVector<T, N> items(first, last);
        T* at = openGap(pos, items.size());
        if (!items.empty())
            std::memcpy(static_cast<void*>(at), items.data(), items.size() * sizeof(T));
        return at;
    }
    template <typename... Args>
    T* emplace(const T* pos, Args&&... args) {
        return insert(pos, T(std::forward<Args>(args)...));
    }

    // Removes [first, last); returns the element after the removed ones.
    T* erase(const T* first, const T* last) noexcept {
        T* elems = data();
        const size_t from = size_t(first - elems), to = size_t(last - elems);
        assert(from <= to && to <= size_ && "SmallVector::erase range out of bounds");
        if (from < to) {
            std::memmove(static_cast<void*>(elems + from), elems + to, (size_ - to) * sizeof(T));
            size_ -= uint32_t(to - from);
        }
        return elems + from;
    }
    T* erase(const T* pos) noexcept { return erase(pos, pos + 1); }

    void assign(size_t count, const T& value) {
        const T copy = value;
        size_ = 0;
        resize(count, copy);
    }
    void assign(std::initializer_list<T> list) { assignRange(list.begin(), list.size()); }
    template <typename It, typename = typename std::iterator_traits<It>::iterator_category>
    void assign(It first, It last) {
        if constexpr (std::is_base_of_v<std::random_access_iterator_tag,
                                        typename std::iterator_traits<It>::iterator_category>) {
            const size_t count = size_t(std::distance(first, last));
            if (count == 0) {
                size_ = 0;
                return;
            }
            // A range inside this vector stays valid: nothing moves when the capacity suffices,
            // and copying from the old block happens before it is freed otherwise.
            if (count > capacity_) {
                SmallVector fresh;
                fresh.reserve(count);
                std::copy(first, last, fresh.data());
                fresh.size_ = uint32_t(count);
                *this = std::move(fresh);
            } else {
                std::copy(first, last, data());
                size_ = uint32_t(count);
            }
        } else {
            SmallVector fresh;
            for (; first != last; ++first)
                fresh.push_back(*first);
            *this = std::move(fresh);
        }
    }

    void swap(SmallVector& other) noexcept {
        SmallVector tmp(std::move(other));
        other = std::move(*this);
        *this = std::move(tmp);
    }
    friend void swap(SmallVector& a, SmallVector& b) noexcept { a.swap(b); }

    // Element-wise ==, as std::vector compares (so 0.0f equals -0.0f and NaN equals nothing).
    friend bool operator==(const SmallVector& a, const SmallVector& b) {
        return equal(a.data(), a.size(), b.data(), b.size());
    }
    friend bool operator==(const SmallVector& a, const std::vector<T>& b) {
        return equal(a.data(), a.size(), b.data(), b.size());
    }

private:
    static bool equal(const T* a, size_t na, const T* b, size_t nb) {
        if (na != nb)
            return false;
        for (size_t i = 0; i < na; ++i)
            if (!(a[i] == b[i]))
                return false;
        return true;
    }

    T* inlineData() noexcept { return reinterpret_cast<T*>(inline_); }
    const T* inlineData() const noexcept { return reinterpret_cast<const T*>(inline_); }

    void freeHeap() noexcept {
        if (!isInline())
            std::free(heap_);
    }

    // Takes `other`'s elements (its heap block, or a copy of its inline ones) and leaves it empty
    // and inline. Expects this vector to own no heap block.
    void stealFrom(SmallVector& other) noexcept {
        size_ = other.size_;
        capacity_ = other.capacity_;
        if (other.isInline()) {
            std::memcpy(inline_, other.inline_, size_t(size_) * sizeof(T));
        } else {
            heap_ = other.heap_;
            other.capacity_ = N;
        }
        other.size_ = 0;
    }

    // Replaces the content with `count` elements at `src`, which must not point into this vector
    // when it has to grow.
    void assignRange(const T* src, size_t count) {
        if (count > capacity_) {
            freeHeap();
            capacity_ = N;
            size_ = 0;
            reallocate(count);
        }
        if (count)
            std::memmove(static_cast<void*>(data()), src, count * sizeof(T));
        size_ = uint32_t(count);
    }

    // Room for at least `count`: doubles the capacity so that repeated push_back stays linear.
    void grow(size_t count) {
        if (count > capacity_)
            reallocate(std::max(count, size_t(capacity_) * 2));
    }

    // Moves the elements to a heap block of exactly `count` (> capacity) elements.
    void reallocate(size_t count) {
        if (count > UINT32_MAX)
            throw std::length_error("SmallVector too long");
        T* block = static_cast<T*>(std::malloc(count * sizeof(T)));
        if (!block)
            throw std::bad_alloc();
        if (size_)
            std::memcpy(static_cast<void*>(block), data(), size_t(size_) * sizeof(T));
        freeHeap();
        heap_ = block;
        capacity_ = uint32_t(count);
    }

    // Makes `count` uninitialised slots before `pos`; returns the first of them.
    T* openGap(const T* pos, size_t count) {
        const size_t at = size_t(pos - data());
        assert(at <= size_ && "SmallVector::insert position out of bounds");
        if (count == 0)
            return data() + at;
        grow(size_t(size_) + count);
        T* elems = data();
        std::memmove(static_cast<void*>(elems + at + count), elems + at, (size_ - at) * sizeof(T));
        size_ += uint32_t(count);
        return elems + at;
    }

    uint32_t size_ = 0;
    uint32_t capacity_ = N; // N while inline; otherwise the heap block's length (always > N)
    union {
        alignas(T) unsigned char inline_[N * sizeof(T)];
        T* heap_;
    };
};

} // namespace orva
