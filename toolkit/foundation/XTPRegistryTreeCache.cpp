#include "toolkit/foundation/XTPRegistryTreeCache.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>

bool RegistryReadBudget::Take(size_t moreKeys, size_t moreBytes)
{
    if (moreKeys > keys || moreBytes > bytes)
        return false;
    keys -= moreKeys;
    bytes -= moreBytes;
    return true;
}

bool ReadRegistryKeyContents(HKEY key, RegistryKeyContents& contents, bool withSubkeys, RegistryReadBudget& budget)
{
    DWORD subkeys = 0;
    DWORD longestSubkey = 0;
    DWORD values = 0;
    DWORD longestName = 0;
    DWORD longestData = 0;
    if (RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeys, &longestSubkey, nullptr, &values, &longestName,
                         &longestData, nullptr, nullptr) != ERROR_SUCCESS)
        return false;
    // Refused on what the key says it holds, before a buffer is made: every entry costs at
    // least its bookkeeping, the longest name and data must fit what is left, and the subkeys are
    // keys of their own for a tree's reading.
    const size_t entries = size_t{values} + (withSubkeys ? size_t{subkeys} : 0);
    if (entries > budget.bytes / RegistryReadBudget::kEntryCost ||
        (withSubkeys && subkeys > budget.keys) ||
        size_t{std::max(longestName, longestSubkey)} * sizeof(wchar_t) > budget.bytes || longestData > budget.bytes)
        return false;
    try {
        // The lengths are in characters without the terminating zero; data in bytes.
        std::vector<wchar_t> name(std::max(longestName, longestSubkey) + 1);
        std::vector<BYTE> data(std::max<DWORD>(longestData, 1));
        for (DWORD i = 0; i < values; ++i) {
            DWORD nameLength = static_cast<DWORD>(name.size());
            DWORD dataSize = static_cast<DWORD>(data.size());
            DWORD type = REG_NONE;
            // A key that changes while it is read (ERROR_MORE_DATA, ERROR_NO_MORE_ITEMS) is not
            // known whole: the caller asks value by value instead.
            if (RegEnumValueW(key, i, name.data(), &nameLength, nullptr, &type, data.data(), &dataSize) != ERROR_SUCCESS ||
                !budget.Take(0, RegistryReadBudget::kEntryCost + nameLength * sizeof(wchar_t) + dataSize))
                return false;
            RegistryStoredValue& stored = contents.values[std::wstring(name.data(), nameLength)];
            stored.type = type;
            stored.bytes.assign(data.begin(), data.begin() + dataSize);
        }
        for (DWORD i = 0; withSubkeys && i < subkeys; ++i) {
            DWORD nameLength = static_cast<DWORD>(name.size());
            if (RegEnumKeyExW(key, i, name.data(), &nameLength, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS ||
                !budget.Take(0, RegistryReadBudget::kEntryCost + nameLength * sizeof(wchar_t)))
                return false;
            contents.subkeys.insert(std::wstring(name.data(), nameLength));
        }
    } catch (const std::bad_alloc&) {
        // Within the limits and still no memory: the key is not read, as if it were too large.
        return false;
    }
    return true;
}

bool ReadRegistryKeyContents(HKEY key, RegistryKeyContents& contents, bool withSubkeys)
{
    RegistryReadBudget budget = CXTPRegistryTreeCache::CopyBudget();
    return ReadRegistryKeyContents(key, contents, withSubkeys, budget);
}

const RegistryTreeNode* RegistryTreeNode::Find(const std::wstring& path) const
{
    const RegistryTreeNode* node = this;
    size_t from = 0;
    while (node && from < path.size()) {
        size_t end = path.find(L'\\', from);
        if (end == std::wstring::npos)
            end = path.size();
        const auto at = node->children.find(path.substr(from, end - from));
        node = at == node->children.end() ? nullptr : at->second.get();
        from = end + 1;
    }
    return node;
}

namespace {

// See SetKeyReadHook; set and called under the cache's lock.
CXTPRegistryTreeCache::KeyReadHook g_keyReadHook = nullptr;
void* g_keyReadContext = nullptr;

bool ReadTreeLevel(HKEY key, RegistryTreeNode& node, int depth, RegistryReadBudget& budget)
{
    if (depth > CXTPRegistryTreeCache::kMaxDepth || !budget.Take(1, 0) ||
        !ReadRegistryKeyContents(key, node.contents, true, budget))
        return false;
    if (g_keyReadHook)
        g_keyReadHook(g_keyReadContext);
    for (const std::wstring& name : node.contents.subkeys) {
        HKEY sub = nullptr;
        if (RegOpenKeyExW(key, name.c_str(), 0, KEY_READ, &sub) != ERROR_SUCCESS)
            return false;
        const UniqueRegKey owned(sub);
        auto child = std::make_unique<RegistryTreeNode>();
        if (!ReadTreeLevel(sub, *child, depth + 1, budget))
            return false;
        node.children.emplace(name, std::move(child));
    }
    return true;
}

}    // namespace

bool ReadRegistryTree(HKEY key, RegistryTreeNode& node, RegistryReadBudget& budget)
{
    try {
        return ReadTreeLevel(key, node, 0, budget);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

namespace {

// The key's full name in the registry ("\REGISTRY\USER\<sid>\Software\..."), which follows
// renames of the key and of every key above it; empty when it cannot be asked.
std::wstring KeyFullName(HKEY key)
{
    // NtQueryKey with KeyNameInformation (3): a ULONG length in bytes, then the name.
    using NtQueryKeyFn = LONG(WINAPI*)(HANDLE, int, void*, ULONG, ULONG*);
    static const auto query = reinterpret_cast<NtQueryKeyFn>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "NtQueryKey")));
    if (!query)
        return std::wstring();
    std::vector<BYTE> buffer(1024);
    for (int attempt = 0; attempt < 2; ++attempt) {
        ULONG needed = 0;
        const LONG status = query(key, 3, buffer.data(), static_cast<ULONG>(buffer.size()), &needed);
        if (status == 0) {
            ULONG length = 0;
            std::memcpy(&length, buffer.data(), sizeof(length));
            length = std::min<ULONG>(length, static_cast<ULONG>(buffer.size() - sizeof(length)));
            return std::wstring(reinterpret_cast<const wchar_t*>(buffer.data() + sizeof(length)),
                                length / sizeof(wchar_t));
        }
        // STATUS_BUFFER_OVERFLOW, STATUS_BUFFER_TOO_SMALL: once more with what it needs (a key
        // name is at most some 32,000 characters).
        if (needed <= buffer.size() || needed > 128 * 1024)
            break;
        buffer.resize(needed);
    }
    return std::wstring();
}

// One watched tree.
struct WatchedTree {
    UniqueRegKey key;            // opened for reading and notification; closing it ends the watch
    UniqueKernelHandle changed;  // signalled by the notification
    std::wstring fullName;       // the key's full name when it was read: another one means renamed
    std::shared_ptr<const RegistryTreeNode> copy;    // null: not copied (see Acquire)
    unsigned long long lastUse = 0;
};

struct Cache {
    std::mutex lock;
    std::map<std::wstring, WatchedTree, RegistryNameLess> trees;
    unsigned long long uses = 0;
};

Cache& TheCache()
{
    static Cache cache;
    return cache;
}

bool Signalled(const UniqueKernelHandle& event)
{
    return ::WaitForSingleObject(event.Get(), 0) == WAIT_OBJECT_0;
}

// Whether the tree's copy (or its want of one) still stands for the path: nothing changed under
// the watched key, and the key still has the name it had (a rename elsewhere signals nothing).
bool StillStands(const WatchedTree& tree)
{
    return tree.key.IsValid() && !Signalled(tree.changed) && !tree.fullName.empty() &&
           KeyFullName(tree.key.Get()) == tree.fullName;
}

// Opens and arms the watch, then reads the tree; the watch stays whatever the reading gives, so
// that a tree too large to copy is not read again until something in it changes.
void Watch(const std::wstring& path, WatchedTree& tree)
{
    tree.copy.reset();
    tree.key.Reset();
    tree.fullName.clear();
    if (!tree.changed.IsValid())
        tree.changed.Reset(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!tree.changed.IsValid())
        return;
    ::ResetEvent(tree.changed.Get());
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ | KEY_NOTIFY, &key) != ERROR_SUCCESS)
        return;
    tree.key.Reset(key);
    // Armed before the reading: whatever changes from here on, during the reading included,
    // signals the event.
    if (RegNotifyChangeKeyValue(key, TRUE, REG_NOTIFY_CHANGE_NAME | REG_NOTIFY_CHANGE_LAST_SET, tree.changed.Get(),
                                TRUE) != ERROR_SUCCESS) {
        tree.key.Reset();
        return;
    }
    // A key whose name cannot be asked cannot be known to stay where it is: it is watched but
    // never copied.
    tree.fullName = KeyFullName(key);
    if (tree.fullName.empty())
        return;
    try {
        auto copy = std::make_shared<RegistryTreeNode>();
        RegistryReadBudget budget = CXTPRegistryTreeCache::CopyBudget();
        if (ReadRegistryTree(key, *copy, budget) && !Signalled(tree.changed))
            tree.copy = std::move(copy);
    } catch (const std::bad_alloc&) {
        // No copy: the watch stays, and the next use after a change tries again.
    }
}

}    // namespace

std::shared_ptr<const RegistryTreeNode> CXTPRegistryTreeCache::Acquire(const std::wstring& path)
{
    try {
        return AcquireLocked(path);
    } catch (const std::bad_alloc&) {
        // No room for the tree's record: the caller asks the registry itself.
        return nullptr;
    }
}

std::shared_ptr<const RegistryTreeNode> CXTPRegistryTreeCache::AcquireLocked(const std::wstring& path)
{
    Cache& cache = TheCache();
    const std::lock_guard<std::mutex> hold(cache.lock);
    auto at = cache.trees.find(path);
    if (at == cache.trees.end()) {
        if (cache.trees.size() >= kMaxTrees) {
            // The tree used longest ago makes room.
            auto oldest = std::min_element(cache.trees.begin(), cache.trees.end(), [](const auto& a, const auto& b) {
                return a.second.lastUse < b.second.lastUse;
            });
            cache.trees.erase(oldest);
        }
        at = cache.trees.emplace(path, WatchedTree()).first;
    }
    WatchedTree& tree = at->second;
    tree.lastUse = ++cache.uses;
    // A key that was not there has no watch, and is looked for again at each use.
    if (!StillStands(tree))
        Watch(path, tree);
    if (!tree.key.IsValid()) {
        cache.trees.erase(at);
        return nullptr;
    }
    return tree.copy;
}

bool CXTPRegistryTreeCache::IsCurrent(const std::wstring& path, const std::shared_ptr<const RegistryTreeNode>& copy)
{
    if (!copy)
        return false;
    Cache& cache = TheCache();
    const std::lock_guard<std::mutex> hold(cache.lock);
    const auto at = cache.trees.find(path);
    return at != cache.trees.end() && at->second.copy == copy && StillStands(at->second);
}

void CXTPRegistryTreeCache::SetKeyReadHook(KeyReadHook hook, void* context)
{
    Cache& cache = TheCache();
    const std::lock_guard<std::mutex> hold(cache.lock);
    g_keyReadHook = hook;
    g_keyReadContext = context;
}

void CXTPRegistryTreeCache::Clear()
{
    Cache& cache = TheCache();
    const std::lock_guard<std::mutex> hold(cache.lock);
    cache.trees.clear();
}
