#include "toolkit/foundation/XTPRegistryTreeCache.h"

#include <algorithm>
#include <mutex>

bool ReadRegistryKeyContents(HKEY key, RegistryKeyContents& contents, bool withSubkeys)
{
    DWORD subkeys = 0;
    DWORD longestSubkey = 0;
    DWORD values = 0;
    DWORD longestName = 0;
    DWORD longestData = 0;
    if (RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeys, &longestSubkey, nullptr, &values, &longestName,
                         &longestData, nullptr, nullptr) != ERROR_SUCCESS)
        return false;
    // The lengths are in characters without the terminating zero; data in bytes.
    std::vector<wchar_t> name(std::max(longestName, longestSubkey) + 1);
    std::vector<BYTE> data(std::max<DWORD>(longestData, 1));
    for (DWORD i = 0; i < values; ++i) {
        DWORD nameLength = static_cast<DWORD>(name.size());
        DWORD dataSize = static_cast<DWORD>(data.size());
        DWORD type = REG_NONE;
        // A key that changes while it is read (ERROR_MORE_DATA, ERROR_NO_MORE_ITEMS) is not
        // known whole: the caller asks value by value instead.
        if (RegEnumValueW(key, i, name.data(), &nameLength, nullptr, &type, data.data(), &dataSize) != ERROR_SUCCESS)
            return false;
        RegistryStoredValue& stored = contents.values[std::wstring(name.data(), nameLength)];
        stored.type = type;
        stored.bytes.assign(data.begin(), data.begin() + dataSize);
    }
    for (DWORD i = 0; withSubkeys && i < subkeys; ++i) {
        DWORD nameLength = static_cast<DWORD>(name.size());
        if (RegEnumKeyExW(key, i, name.data(), &nameLength, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            return false;
        contents.subkeys.insert(std::wstring(name.data(), nameLength));
    }
    return true;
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

// What one copy may still take before it counts as too large.
struct ReadBudget {
    size_t keys = CXTPRegistryTreeCache::kMaxKeys;
    size_t bytes = CXTPRegistryTreeCache::kMaxBytes;

    bool Take(size_t moreKeys, size_t moreBytes)
    {
        if (moreKeys > keys || moreBytes > bytes)
            return false;
        keys -= moreKeys;
        bytes -= moreBytes;
        return true;
    }
};

bool ReadTree(HKEY key, RegistryTreeNode& node, int depth, ReadBudget& budget)
{
    if (depth > CXTPRegistryTreeCache::kMaxDepth || !budget.Take(1, 0) ||
        !ReadRegistryKeyContents(key, node.contents, true))
        return false;
    size_t bytes = 0;
    for (const auto& [name, value] : node.contents.values)
        bytes += name.size() * sizeof(wchar_t) + value.bytes.size();
    if (!budget.Take(0, bytes))
        return false;
    for (const std::wstring& name : node.contents.subkeys) {
        HKEY sub = nullptr;
        if (RegOpenKeyExW(key, name.c_str(), 0, KEY_READ, &sub) != ERROR_SUCCESS)
            return false;
        const UniqueRegKey owned(sub);
        auto child = std::make_unique<RegistryTreeNode>();
        if (!ReadTree(sub, *child, depth + 1, budget))
            return false;
        node.children.emplace(name, std::move(child));
    }
    return true;
}

// One watched tree.
struct WatchedTree {
    UniqueRegKey key;            // opened for reading and notification; closing it ends the watch
    UniqueKernelHandle changed;  // signalled by the notification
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

// Opens and arms the watch, then reads the tree; the watch stays whatever the reading gives, so
// that a tree too large to copy is not read again until something in it changes.
void Watch(const std::wstring& path, WatchedTree& tree)
{
    tree.copy.reset();
    tree.key.Reset();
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
    auto copy = std::make_shared<RegistryTreeNode>();
    ReadBudget budget;
    if (ReadTree(key, *copy, 0, budget) && !Signalled(tree.changed))
        tree.copy = std::move(copy);
}

}    // namespace

std::shared_ptr<const RegistryTreeNode> CXTPRegistryTreeCache::Acquire(const std::wstring& path)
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
    if (!tree.key.IsValid() || Signalled(tree.changed))
        Watch(path, tree);
    if (!tree.key.IsValid()) {
        cache.trees.erase(at);
        return nullptr;
    }
    return tree.copy;
}

void CXTPRegistryTreeCache::Clear()
{
    Cache& cache = TheCache();
    const std::lock_guard<std::mutex> hold(cache.lock);
    cache.trees.clear();
}
