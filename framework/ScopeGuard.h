#pragma once
// Scope objects for state that a function sets for its own length: a busy flag, a "copying" mark,
// a re-entry guard. Resetting such state by hand at the end of the function misses every early
// return and every exception in between, and the state then outlives the work it described (a
// command stays disabled, a window defers its layout for good). These restore it on every exit.

#include <utility>

// Runs a function when the scope ends, however it ends, unless dismissed first. The function must
// not throw: it may run during the unwinding of an exception.
template <class Function>
class ScopeGuard {
public:
    explicit ScopeGuard(Function function) : m_function(std::move(function)) {}
    ScopeGuard(const ScopeGuard&) = delete;
    ScopeGuard& operator=(const ScopeGuard&) = delete;
    ~ScopeGuard()
    {
        if (m_armed)
            m_function();
    }
    // The work was handed on (to a thread, to an owner) that now ends the state itself.
    void Dismiss() { m_armed = false; }

private:
    Function m_function;
    bool m_armed = true;
};

// Gives a flag a value for the scope and puts its earlier value back at the end, so nested holds
// of one flag unwind in order. Works for plain flags (bool, BOOL) and std::atomic ones.
template <class Flag, class Value>
class ScopedValue {
public:
    ScopedValue(Flag& flag, Value value) : m_flag(flag), m_old(flag) { m_flag = value; }
    ScopedValue(const ScopedValue&) = delete;
    ScopedValue& operator=(const ScopedValue&) = delete;
    ~ScopedValue()
    {
        if (m_armed)
            m_flag = m_old;
    }
    // Puts the earlier value back now, for a function whose work after this point must see it.
    void Restore()
    {
        if (m_armed)
            m_flag = m_old;
        m_armed = false;
    }

private:
    Flag& m_flag;
    Value m_old;
    bool m_armed = true;
};
