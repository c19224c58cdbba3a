#pragma once
// CXTPRegistryTreeCache: a process-wide copy of registry trees below HKEY_CURRENT_USER, for
// stores that read and rewrite one tree again and again (the docking layouts: each save compares
// every value, each load reads every value, some hundred keys and values each time). A call to
// the registry is a round trip to the system; with the copy, a load or a save of what is there
// already asks the registry nothing. Each copied tree is watched with a change notification on
// its key (the whole subtree), armed before the tree is read: a change by anyone, this process
// included, signals it, and the next use reads the tree again. A copy is never patched: it is
// immutable while it is shared, and whoever holds one keeps it whole.

#include "framework/Handle.h"

#include <windows.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

// Registry names compare without regard to case.
struct RegistryNameLess {
    bool operator()(const std::wstring& a, const std::wstring& b) const { return _wcsicmp(a.c_str(), b.c_str()) < 0; }
};
using RegistryNameSet = std::set<std::wstring, RegistryNameLess>;

struct RegistryStoredValue {
    DWORD type = REG_NONE;
    std::vector<BYTE> bytes;
};

// What a key holds: values by name, with their type and bytes, and the names of its subkeys.
struct RegistryKeyContents {
    std::map<std::wstring, RegistryStoredValue, RegistryNameLess> values;
    RegistryNameSet subkeys;
};

// Reads the key's values, and the names of its subkeys when asked; false when the key changed
// under the reading (a value or subkey more or less, one grown) or could not be read.
bool ReadRegistryKeyContents(HKEY key, RegistryKeyContents& contents, bool withSubkeys);

// A key of a copied tree and the keys below it.
struct RegistryTreeNode {
    RegistryKeyContents contents;
    std::map<std::wstring, std::unique_ptr<RegistryTreeNode>, RegistryNameLess> children;

    // The node at a path below this one ("A\B", "" for this one); null when there is none.
    const RegistryTreeNode* Find(const std::wstring& path) const;
};

class CXTPRegistryTreeCache {
public:
    // The tree of HKEY_CURRENT_USER\path as it stands: the copy made before when nothing under
    // the key changed since, else a copy read now. Null when the key is not there, could not be
    // watched, changed while it was read, or is larger than a copy may be (kMaxKeys keys,
    // kMaxBytes of names and data, kMaxDepth levels): the caller then asks the registry itself.
    static std::shared_ptr<const RegistryTreeNode> Acquire(const std::wstring& path);

    // Closes every watch and drops every copy (copies still held stay valid for their holders).
    static void Clear();

    static constexpr size_t kMaxTrees = 16;
    static constexpr size_t kMaxKeys = 4096;
    static constexpr size_t kMaxBytes = 4 * 1024 * 1024;
    static constexpr int kMaxDepth = 32;
};
