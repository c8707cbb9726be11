// The buffered output's draining.
#include "project/sink.h"

namespace kerno {

// The extra eighth leaves room for appends that cross CAPACITY before spill() drains them.
Sink::Sink(Drain drain) : drain_(std::move(drain)) { buffer_.reserve(CAPACITY + CAPACITY / 8); }

void Sink::drain_buffer() {
    // The buffer is cleared even after a failure, which keeps memory bounded.
    if (!failed_ && !buffer_.empty() && !drain_(buffer_, reason_)) failed_ = true;
    buffer_.clear();
}

bool Sink::flush() {
    if (drain_) drain_buffer();
    return !failed_;
}

}  // namespace kerno
