#pragma once
// CChangeRecorder: a change journal of our own for a volume that keeps none (Wine has no NTFS
// change journal). Once started it watches the whole drive with ReadDirectoryChangesW on a thread
// of its own and keeps one record per change, and it answers the journal requests of the scan in
// the platform's layouts: FSCTL_QUERY_USN_JOURNAL, FSCTL_READ_USN_JOURNAL (version-2 records),
// FSCTL_GET_NTFS_VOLUME_DATA and FSCTL_GET_NTFS_FILE_RECORD (FILE records with a $FILE_NAME
// attribute), so the scan cannot tell it from a real journal.
//
// Threads: the watcher thread appends records; the monitor's thread asks. One mutex guards the
// records, the name table and the state of the start, which both threads write. Like a real
// journal it lives on after the run and drops its oldest records when full.
//
// File references: every path seen gets a segment number of its own (the root folder is segment
// 5, named "."), kept as long as a record names it or a kept name lies below it: the name table
// holds what the kept records can reach, no more, and a segment given up is handed out again with
// the next sequence number, as NTFS does. Names are indexed by their folder's segment and their
// lower-cased name, so a path is found one level at a time, and a renamed file or folder only
// changes its own index key: it keeps its reference and takes the new name, as on NTFS, so older
// records and everything below it resolve through the folder's current name.
// Times are taken when the notification arrives, a few milliseconds after the change itself.
//
// Lost changes: the system drops a whole batch of notifications when it does not fit the buffer
// between two reads (Windows completes the read with no bytes, Wine fails it with
// ERROR_NOTIFY_ENUM_DIR), and a failed read says nothing of what changed either. Then every file
// and folder written since the last batch arrived is recorded again from a walk of the drive,
// stamped with its own times, and the time span is kept as lost: renames and deletions in it are
// gone for good. Records dropped when the journal is full are lost the same way. The scan asks
// LostChangesBetween, so that a run that may lack files does not pass for complete.
//
// Wine quirk: a watch over a subtree only covers the folders that a program of the prefix has
// opened since the watch began. So the watcher opens every folder of the drive once before Start
// returns, and walks each folder created later, recording the files it already holds (they may
// have been written before the folder's own watch existed).

#include "framework/Handle.h"
#include "framework/String.h"

#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

class CChangeRecorder {
public:
    // Records kept before the oldest are dropped; at about 100 bytes each, a few tens of MB.
    static constexpr size_t kMaxRecords = 256 * 1024;

    // maxRecords: the records kept (tests keep fewer than kMaxRecords).
    explicit CChangeRecorder(size_t maxRecords = kMaxRecords);
    ~CChangeRecorder();   // stops the watcher
    CChangeRecorder(const CChangeRecorder&) = delete;
    CChangeRecorder& operator=(const CChangeRecorder&) = delete;

    // Starts watching the folder (a drive root such as "c:\") and everything below it; 0 or the
    // Windows error of opening the folder or of the first watch request; ERROR_TIMEOUT when the
    // first walk over the folders did not end within the ready time-out (the watch then ends).
    [[nodiscard]] DWORD Start(const CString& rootFolder);
    // How long Start waits (ms) for the watch to be in place; set before Start.
    void SetReadyTimeout(DWORD ms) { m_readyTimeoutMs = ms; }
    // Size (bytes) of the buffer each watch request fills; set before Start (tests make it small so
    // that a batch overflows it).
    void SetWatchBufferBytes(DWORD bytes) { m_watchBufferBytes = bytes; }
    // Called on the watcher after each batch is noted, before the next request goes out; set
    // before Start. Tests hold the watcher there so that changes pile up.
    void SetBatchProbe(std::function<void()> probe) { m_batchProbe = std::move(probe); }
    // Ends the watch; the records stay readable.
    void Stop();
    bool IsWatching() const;

    // Notes one change the way ReadDirectoryChangesW reports it: a FILE_ACTION_* code and the
    // path below the root. The watcher calls it; tests may too.
    void Record(DWORD action, const std::wstring& relativePath, ULONGLONG timeStamp);

    // Notes that the changes between the two times (FILETIME, UTC) may be missing from the records.
    // The watcher calls it; tests may too.
    void NoteLostChanges(ULONGLONG from, ULONGLONG to);
    // True when changes made between start and end (both included) may be missing: a lost batch
    // or a watch that ended overlaps the span, or a record of it was dropped from a full journal.
    bool LostChangesBetween(ULONGLONG start, ULONGLONG end) const;

    // How many names (segments in use, the root's included) the table holds now.
    size_t NamesKept() const;

    // Answers one of the four journal requests (the creation request is answered by the volume);
    // other codes give ERROR_INVALID_FUNCTION.
    [[nodiscard]] DWORD Control(DWORD code, const void* in, DWORD inSize, void* out, DWORD outSize, DWORD* returned);

private:
    struct Node {
        std::wstring name;          // "." for the root; empty for a segment not in use
        ULONGLONG parentSegment = 0;
        WORD sequence = 1;
        size_t uses = 0;            // kept records naming it + names in use below it
    };
    // A name's place in the index: its folder's segment and its lower-cased name.
    struct NameKey {
        ULONGLONG parent = 0;
        std::wstring lowerName;
        bool operator==(const NameKey& other) const { return parent == other.parent && lowerName == other.lowerName; }
    };
    struct NameKeyHash {
        size_t operator()(const NameKey& key) const
        {
            return std::hash<std::wstring>()(key.lowerName) ^ (std::hash<ULONGLONG>()(key.parent) * 31);
        }
    };
    struct Entry {
        LONGLONG usn = 0;
        ULONGLONG reference = 0;
        ULONGLONG parentReference = 0;
        ULONGLONG timeStamp = 0;
        DWORD reason = 0;
        std::wstring name;
        DWORD Length() const;
    };

    // Both run on the watcher thread. The walk opens every folder below the relative path (which
    // is what makes Wine watch it); with record set it also notes every entry as added.
    DWORD Watch();   // 0, or the error of the first watch request
    // With changedSince set only entries written or created since then are noted, each stamped
    // with the later of its two times (the walk after a lost batch).
    void WalkFolders(const std::wstring& relativePath, bool record, ULONGLONG timeStamp, ULONGLONG changedSince = 0);
    // Made on first sight, one level at a time (a path of any depth takes no stack); lock held.
    ULONGLONG SegmentOf(const std::wstring& relativePath);
    // A new segment for the name below parent: a free one again, or the next.
    ULONGLONG NewSegment(ULONGLONG parent, const std::wstring& name);
    // One use fewer; a segment without uses gives its name up, and its folder one use.
    void Release(ULONGLONG segment);
    ULONGLONG ReferenceOf(ULONGLONG segment) const;
    void Rename(const std::wstring& from, const std::wstring& to);
    void Append(DWORD reason, const std::wstring& relativePath, ULONGLONG timeStamp);

    DWORD QueryJournal(void* out, DWORD outSize, DWORD* returned) const;
    DWORD ReadJournal(const void* in, DWORD inSize, void* out, DWORD outSize, DWORD* returned) const;
    DWORD VolumeData(void* out, DWORD outSize, DWORD* returned) const;
    DWORD FileRecord(const void* in, DWORD inSize, void* out, DWORD outSize, DWORD* returned) const;

    mutable std::mutex m_lock;    // guards everything below except the watcher's handles and the time-out
    size_t m_maxRecords;
    ULONGLONG m_journalId = 0;
    LONGLONG m_nextUsn = 0;
    std::deque<Entry> m_entries;
    std::vector<Node> m_nodes;                               // indexed by segment number
    std::unordered_map<NameKey, ULONGLONG, NameKeyHash> m_segments;  // (folder, lower-cased name) -> segment
    std::vector<ULONGLONG> m_freeSegments;                   // given up, handed out again first
    std::wstring m_pendingRenameFrom;
    std::vector<std::pair<ULONGLONG, ULONGLONG>> m_lostSpans;  // (from, to) of changes that may be missing
    ULONGLONG m_newestDropped = 0;                           // time stamp of the newest dropped record

    std::wstring m_root;          // the watched folder with its trailing backslash
    UniqueKernelHandle m_folder;
    UniqueKernelHandle m_stop;
    UniqueKernelHandle m_ready;   // set once the first watch request is in place and the folders walked
    enum class StartState { pending, ready, failed };
    StartState m_startState = StartState::pending;  // under m_lock: the watcher and Start both write it
    DWORD m_startError = 0;                         // under m_lock; set with StartState::failed
    DWORD m_readyTimeoutMs;
    DWORD m_watchBufferBytes;                       // set before Start
    std::function<void()> m_batchProbe;             // set before Start
    std::thread m_watcher;
};

// The process-wide recorded journal of a volume device ("\\.\c:", any case); null when none was
// started.
CChangeRecorder* FindRecordedJournal(const CString& deviceName);
// Starts the recorded journal of the device, watching rootFolder; an existing one stays as it is.
// Like a real journal it then lives as long as the process.
[[nodiscard]] DWORD StartRecordedJournal(const CString& deviceName, const CString& rootFolder);
