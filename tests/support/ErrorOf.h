#pragma once
// The error number that a call raises as a VbError, or 0 when it returns normally.
#include "core/VbError.h"
#include <cstdint>
#include <functional>

inline int32_t errorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const VbError& e) {
        return e.number();
    }
    return 0;
}
