#pragma once
// A part of a window made the first time it is used rather than with the
// window: for parts that are never on screen and cost the start of the
// program time, such as a hidden view that only lays out text for printing.
// Used as the pointer it stands for.

#include <functional>
#include <utility>

namespace platform {

template <typename T>
class MadeOnFirstUse {
public:
    // `make` gives the object, owned elsewhere (by a parent widget); it is
    // called once, on first use.
    void setMake(std::function<T*()> make) { make_ = std::move(make); }

    bool made() const { return object_ != nullptr; }

    T* get() const
    {
        if (!object_)
            object_ = make_();
        return object_;
    }
    T* operator->() const { return get(); }
    operator T*() const { return get(); }

private:
    std::function<T*()> make_;
    mutable T* object_ = nullptr;
};

}  // namespace platform
