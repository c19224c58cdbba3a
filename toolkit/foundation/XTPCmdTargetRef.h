#pragma once
#include <utility>

// One reference to a reference-counted command target, dropped when the holder dies or is reset:
// the image manager's icons and sets, and anything a caller keeps alive across a notification or
// a nested loop that may release it. The constructor from a pointer adds a reference of its own;
// Adopt takes over one the caller already owns (the count of 1 a new object starts with).
template <class T>
class CXTPCmdTargetRef {
public:
    CXTPCmdTargetRef() noexcept = default;
    explicit CXTPCmdTargetRef(T* target) noexcept : m_p(target)
    {
        if (m_p)
            m_p->InternalAddRef();
    }
    static CXTPCmdTargetRef Adopt(T* target) noexcept
    {
        CXTPCmdTargetRef ref;
        ref.m_p = target;
        return ref;
    }
    CXTPCmdTargetRef(const CXTPCmdTargetRef& other) noexcept : CXTPCmdTargetRef(other.m_p) {}
    CXTPCmdTargetRef(CXTPCmdTargetRef&& other) noexcept : m_p(std::exchange(other.m_p, nullptr)) {}
    CXTPCmdTargetRef& operator=(CXTPCmdTargetRef other) noexcept
    {
        std::swap(m_p, other.m_p);
        return *this;
    }
    ~CXTPCmdTargetRef() { Reset(); }

    // Drops the reference; the object may be deleted by it.
    void Reset() noexcept
    {
        if (T* target = std::exchange(m_p, nullptr))
            target->InternalRelease();
    }
    T* Get() const noexcept { return m_p; }
    T* operator->() const noexcept { return m_p; }
    T& operator*() const noexcept { return *m_p; }
    explicit operator bool() const noexcept { return m_p != nullptr; }

private:
    T* m_p = nullptr;
};

