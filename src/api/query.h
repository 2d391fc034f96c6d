// The feature query as every export asks it: with the values the export still
// needs kept across the call in its frame.
//
// Each value is stored once before the call and loaded once after it,
// straight back into the variable it came from.  Held in callee-saved
// registers instead, every one would cost a push, a pop and two moves, and
// the caller's registers would be saved and restored around the kernel's
// start: measured slower at every length on AMD Zen 5 (by 1 cycle from
// 128 bytes, more with more values).  The frame slots die here, before the
// export calls its kernel, so that call is a tail jump under GCC and Clang
// alike; no slot's address escapes.
#ifndef VEK_API_QUERY_H
#define VEK_API_QUERY_H

#include <cstddef>
#include <cstdint>
#include <tuple>
#include <utility>

#include "vekcore.h"

namespace vek {

namespace query_detail {

template <class T>
struct Kept {
    explicit Kept(T v) : value(v) {}
    volatile T value;
};

template <std::size_t... I, class... T>
__attribute__((always_inline)) inline bool ask(uint64_t mask, std::index_sequence<I...>, T&... values) {
    std::tuple<Kept<T>...> kept(values...);  // one store each, in place
    const bool yes = ownGetFeature(mask) != 0;
    ((values = std::get<I>(kept).value), ...);
    return yes;
}

}  // namespace query_detail

// Whether the feature `mask` is present, asking ownGetFeature once; `values`
// hold what they held before the call.
template <class... T>
__attribute__((always_inline)) inline bool feature_keeping(uint64_t mask, T&... values) {
    return query_detail::ask(mask, std::index_sequence_for<T...>{}, values...);
}

}  // namespace vek

#endif
