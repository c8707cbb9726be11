// A buffered output for outputs of any size: bytes collect in a buffer that goes to its
// destination (a file, standard output) whenever it holds about 1 MB, so memory stays the
// same whatever the output's size. A sink without a destination keeps everything.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace kerno {

class Sink {
public:
    // Takes the next bytes; on failure gives the reason and returns false.
    using Drain = std::function<bool(std::string_view bytes, std::string& reason)>;
    static constexpr std::size_t CAPACITY = std::size_t{1} << 20;

    Sink() = default;  // keeps everything: text() is the whole output
    explicit Sink(Drain drain);
    Sink(const Sink&) = delete;
    Sink& operator=(const Sink&) = delete;

    void append(std::string_view bytes) {
        buffer_.append(bytes);
        spill();
    }
    void put(char c) {
        buffer_.push_back(c);
        spill();
    }
    // The buffer, for routines that append to a std::string; call spill() behind them.
    std::string& buffer() { return buffer_; }
    void spill() {
        if (buffer_.size() >= CAPACITY && drain_) drain_buffer();
    }

    // Hands everything buffered to the destination. False when any write so far failed:
    // after a failure the sink drops what it is given.
    bool flush();
    bool failed() const { return failed_; }
    const std::string& reason() const { return reason_; }

    // Without a destination: the whole output so far; take_text hands it over.
    const std::string& text() const { return buffer_; }
    std::string take_text() { return std::move(buffer_); }

private:
    void drain_buffer();

    Drain drain_;
    std::string buffer_;
    bool failed_ = false;
    std::string reason_;
};

}  // namespace kerno
