#pragma once
// CXTPRegistryTreeCache: a process-wide copy of registry trees below HKEY_CURRENT_USER, for
// stores that rewrite one tree again and again (the docking layouts: each save compares every
// value, some hundred keys and values each time). A call to the registry is a round trip to the
// system; with the copy, a save of what is there already asks the registry nothing. Each copied
// tree is watched with a change notification on its key (the whole subtree), armed before the
// tree is read: a change by anyone, this process included, signals it, and the next use reads the
// tree again. A rename of the key or of a key above it moves the watched key away from its path
// without a change inside it (and signals nothing under Wine): each use compares the key's full
// name with the one it had when it was read. Every copy is bounded (keys, bytes, depth) before it
// is read, and a failure to allocate makes no copy: the registry is then asked directly. A copy
// is never patched: it is immutable while it is shared, and whoever holds one keeps it whole.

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

// What a reading may still take before it is refused: keys, and bytes. A value costs its name
// and data, a subkey its name, and each of them kEntryCost more for what keeping it costs, so that
// a key of a million empty values is as large as its memory says. Counts and lengths come from
// RegQueryInfoKey and are checked before anything is read: a key that says it holds more than is
// left is refused whole, without a buffer made for it.
struct RegistryReadBudget {
    static constexpr size_t kEntryCost = 64;

    size_t keys;
    size_t bytes;

    // Takes what is asked when it is left; false (and nothing taken) when it is not.
    bool Take(size_t moreKeys, size_t moreBytes);
};

// Reads the key's values, and the names of its subkeys when asked, within the budget; false when
// the key changed under the reading (a value or subkey more or less, one grown), could not be
// read, or holds more than the budget has left (the budget may then have been drawn on). The
// second form reads within the limits of a copy.
bool ReadRegistryKeyContents(HKEY key, RegistryKeyContents& contents, bool withSubkeys, RegistryReadBudget& budget);
bool ReadRegistryKeyContents(HKEY key, RegistryKeyContents& contents, bool withSubkeys);

// A key of a copied tree and the keys below it.
struct RegistryTreeNode {
    RegistryKeyContents contents;
    std::map<std::wstring, std::unique_ptr<RegistryTreeNode>, RegistryNameLess> children;

    // The node at a path below this one ("A\B", "" for this one); null when there is none.
    const RegistryTreeNode* Find(const std::wstring& path) const;
};

// Reads the key and every key below it into node, within the budget and at most
// CXTPRegistryTreeCache::kMaxDepth levels below the key; false as ReadRegistryKeyContents, or when
// the tree is deeper.
bool ReadRegistryTree(HKEY key, RegistryTreeNode& node, RegistryReadBudget& budget);

class CXTPRegistryTreeCache {
public:
    // The tree of HKEY_CURRENT_USER\path as it stands: the copy made before when nothing under
    // the key changed since, else a copy read now. Null when the key is not there, could not be
    // watched, changed while it was read, or is larger than a copy may be (kMaxKeys keys,
    // kMaxBytes of names and data, kMaxDepth levels): the caller then asks the registry itself.
    static std::shared_ptr<const RegistryTreeNode> Acquire(const std::wstring& path);

    // Whether copy is still the registry as it stands: it is the tree's current copy, nothing
    // under the key changed since it was read, and the key was not renamed (nor a key above it).
    // Asks the registry only for the key's name.
    static bool IsCurrent(const std::wstring& path, const std::shared_ptr<const RegistryTreeNode>& copy);

    // Closes every watch and drops every copy (copies still held stay valid for their holders).
    static void Clear();

    // Called after each key of a tree being copied has been read (tests change the tree there,
    // in the middle of a reading); null for none.
    using KeyReadHook = void (*)(void* context);
    static void SetKeyReadHook(KeyReadHook hook, void* context);

    // A budget of a copy's limits.
    static RegistryReadBudget CopyBudget() { return RegistryReadBudget{kMaxKeys, kMaxBytes}; }

    static constexpr size_t kMaxTrees = 16;
    static constexpr size_t kMaxKeys = 4096;
    static constexpr size_t kMaxBytes = 4 * 1024 * 1024;
    static constexpr int kMaxDepth = 32;

private:
    static std::shared_ptr<const RegistryTreeNode> AcquireLocked(const std::wstring& path);
};
