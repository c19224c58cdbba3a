#pragma once
// The package files the user opened rather than created here. Deleting a package with Yes takes
// the whole folder only of a package this program made; an opened one takes its file alone, since
// its folder may hold the user's other files. The data file keeps paths only, so the opened ones
// are listed in a file of their own beside it and the mark lasts from one run to the next.
//
// The list file is UTF-16 text with a byte-order mark, one full path per line. It holds only
// paths that the package list holds too, and is removed when none is left.

#include "engine/storage/Projects.h"

#include "framework/String.h"

#include <unordered_set>
#include <vector>

class COpenedPackages {
public:
    COpenedPackages() = default;
    // The index refers to this object's own list.
    COpenedPackages(const COpenedPackages&) = delete;
    COpenedPackages& operator=(const COpenedPackages&) = delete;

    // The list file that goes with the data file: its name with ".opened" in place of ".dat".
    static CString ListPathFor(const CString& dataFile);

    // The largest list file read (bytes); a list of paths is small, anything larger is not this file.
    static constexpr long long kMaxListFileBytes = 4 << 20;

    // Reads the list file; a missing or unreadable file is an empty list. Each line costs the same
    // whatever came before it: the largest file, of short lines, loads in moments.
    void Load(const CString& listFile);
    // Writes the paths that projects still lists (and forgets the others); removes the file when
    // none is left. False when the file could not be written or removed.
    bool Save(const CString& listFile, const CProjects& projects);

    void Add(const CString& packagePath);
    void Remove(const CString& packagePath);
    // Compared as full paths without regard to case.
    bool Contains(const CString& packagePath) const;
    const std::vector<CString>& Paths() const { return m_paths; }

private:
    // m_index holds positions in m_paths, hashed and compared as paths are on disk (without
    // regard to case), so that a path is looked up once whatever the list holds; no copy of the
    // path is made for it (a list of short lines holds hundreds of thousands).
    // Position kProbe names the path being looked up (m_probe).
    static constexpr size_t kProbe = ~static_cast<size_t>(0);
    struct PathHash {
        const std::vector<CString>* paths;
        const CString* probe;
        size_t operator()(size_t index) const;
    };
    struct PathEqual {
        const std::vector<CString>* paths;
        const CString* probe;
        bool operator()(size_t a, size_t b) const;
    };
    // Appends the full path unless the list holds it already.
    void AddFull(CString fullPath);
    void Reindex();

    std::vector<CString> m_paths;   // full paths, in the order they came
    mutable CString m_probe;
    std::unordered_set<size_t, PathHash, PathEqual> m_index{0, PathHash{&m_paths, &m_probe},
                                                            PathEqual{&m_paths, &m_probe}};
};
