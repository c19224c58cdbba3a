#pragma once

// Control collections, and the ribbon's tabs, groups and control tabs, nest in a stored state one
// inside the other, and each level is read by a level of recursion. Each level costs a stream a
// few bytes, so a compressed or damaged one could ask for millions of them. One of these lives for
// the reading of each level; a level past the limit fails the load with the archive's exception,
// as any stream that does not read back does. The count is the thread's, shared by every kind of
// level, so that a chain through several kinds is bounded as a whole.
class CXTPStateNesting {
public:
    // The deepest chain of levels a sane state holds, with room to spare.
    static constexpr int kMaxLevels = 8;

    CXTPStateNesting();
    ~CXTPStateNesting();
    CXTPStateNesting(const CXTPStateNesting&) = delete;
    CXTPStateNesting& operator=(const CXTPStateNesting&) = delete;
};
