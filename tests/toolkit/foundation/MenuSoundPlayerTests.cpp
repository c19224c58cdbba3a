// The menu-sound worker: what it plays, the one pending sound, and how it is stopped.

#include "toolkit/foundation/XTPMenuSoundPlayer.h"

#include "tests/support/GuiSupport.h"

#include <gtest/gtest.h>

#include <mmsystem.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace {

struct PlayedSound {
    std::wstring alias;   // empty for the purge call
    DWORD flags;
};

std::mutex g_playedLock;
std::vector<PlayedSound> g_played;
HANDLE g_soundGate = nullptr;   // when set, each sound call waits for it (a slow sound device)

std::atomic<int> g_soundsEntered{0};   // sound calls begun (the purge not counted)

BOOL WINAPI RecordSound(LPCWSTR sound, HMODULE module, DWORD flags)
{
    if (sound)
        ++g_soundsEntered;
    if (g_soundGate && sound)
        WaitForSingleObject(g_soundGate, 5000);
    std::lock_guard<std::mutex> lock(g_playedLock);
    g_played.push_back({sound ? sound : L"", flags});
    return TRUE;
}

std::vector<PlayedSound> Played()
{
    std::lock_guard<std::mutex> lock(g_playedLock);
    return g_played;
}

void ClearPlayed()
{
    std::lock_guard<std::mutex> lock(g_playedLock);
    g_played.clear();
}

// Waits (with a wide limit) until the recorder has seen count calls.
bool WaitForPlayed(size_t count)
{
    for (int i = 0; i < 500; ++i) {
        if (Played().size() >= count)
            return true;
        Sleep(10);
    }
    return false;
}

DWORD WINAPI NeverEnds(void*)
{
    for (;;)
        Sleep(1000);
}

TEST(MenuSoundPlayer, PlaysEachSoundByAliasAndPurgesOnLeaving)
{
    ClearPlayed();
    CXTPMenuSoundPlayer::Hooks hooks;
    hooks.playSound = RecordSound;
    CXTPMenuSoundPlayer player(hooks);
    EXPECT_FALSE(player.HasThread());

    player.Play(CXTPMenuSoundPlayer::SoundCommand);
    EXPECT_TRUE(player.HasThread()) << "the first Play starts the worker";
    ASSERT_TRUE(WaitForPlayed(1));
    // Once the first has played (a sound asked for during it would be dropped).
    for (int i = 0; i < 500 && player.GetPendingSound() != 0; ++i)
        Sleep(10);
    ASSERT_EQ(0, player.GetPendingSound());
    player.Play(CXTPMenuSoundPlayer::SoundPopup);
    ASSERT_TRUE(WaitForPlayed(2));

    const DWORD start = GetTickCount();
    player.StopThread();
    EXPECT_LT(GetTickCount() - start, 1000u) << "a worker that is waiting ends at once";
    EXPECT_FALSE(player.HasThread());

    const std::vector<PlayedSound> played = Played();
    ASSERT_EQ(3u, played.size());
    EXPECT_EQ(L"MenuCommand", played[0].alias);
    EXPECT_EQ(DWORD{SND_ALIAS | SND_NOWAIT | SND_NODEFAULT}, played[0].flags);
    EXPECT_EQ(0x12002u, played[1].flags);
    EXPECT_EQ(L"MenuPopup", played[1].alias);
    EXPECT_EQ(L"", played[2].alias);
    EXPECT_EQ(DWORD{SND_PURGE}, played[2].flags);

    player.StopThread();   // no worker: nothing happens
    EXPECT_EQ(3u, Played().size());
}

TEST(MenuSoundPlayer, SoundsAskedForWhileOneIsPlayingAreDropped)
{
    ClearPlayed();
    g_soundsEntered = 0;
    g_soundGate = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    CXTPMenuSoundPlayer::Hooks hooks;
    hooks.playSound = RecordSound;
    {
        CXTPMenuSoundPlayer player(hooks);
        player.Play(CXTPMenuSoundPlayer::SoundPopup);
        // Wait until the worker sits in the (slow) sound call.
        for (int i = 0; i < 500 && g_soundsEntered.load() == 0; ++i)
            Sleep(10);
        ASSERT_EQ(1, g_soundsEntered.load());
        // The newer sound replaces the pending one...
        player.Play(CXTPMenuSoundPlayer::SoundPopup);
        player.Play(CXTPMenuSoundPlayer::SoundCommand);
        EXPECT_EQ(CXTPMenuSoundPlayer::SoundCommand, player.GetPendingSound());
        SetEvent(g_soundGate);
        // ...and is dropped when the playing one ends: there is no queue.
        for (int i = 0; i < 500 && player.GetPendingSound() != 0; ++i)
            Sleep(10);
        EXPECT_EQ(0, player.GetPendingSound());
    }   // the destructor stops the worker
    CloseHandle(g_soundGate);
    g_soundGate = nullptr;

    const std::vector<PlayedSound> played = Played();
    ASSERT_EQ(2u, played.size()) << "the first sound and the purge: the one asked for during it was dropped";
    EXPECT_EQ(L"MenuPopup", played[0].alias);
    EXPECT_EQ(DWORD{SND_PURGE}, played[1].flags);
}

TEST(MenuSoundPlayer, DisabledSoundsStartNoWorker)
{
    CXTPMenuSoundPlayer::Hooks hooks;
    hooks.playSound = RecordSound;
    CXTPMenuSoundPlayer player(hooks);
    player.m_bSoundsEnabled = FALSE;
    player.Play(CXTPMenuSoundPlayer::SoundCommand);
    EXPECT_FALSE(player.HasThread());
    EXPECT_EQ(0, player.GetPendingSound());
}

TEST(MenuSoundPlayer, AWorkerThatNeverEndsIsTerminatedAfterTenWaits)
{
    CXTPMenuSoundPlayer::Hooks hooks;
    hooks.playSound = RecordSound;
    hooks.worker = NeverEnds;
    CXTPMenuSoundPlayer player(hooks);
    player.Play(CXTPMenuSoundPlayer::SoundCommand);
    ASSERT_TRUE(player.HasThread());
    const DWORD start = GetTickCount();
    player.StopThread();
    const DWORD elapsed = GetTickCount() - start;
    EXPECT_FALSE(player.HasThread());
    // Ten waits of 100 ms; the timer's granularity allows a little less.
    EXPECT_GE(elapsed, 900u);
    EXPECT_LT(elapsed, 10000u);
}

// The real PlaySoundW behind a hook that notes each call as it comes back.
std::atomic<int> g_systemSoundsReturned{0};
std::atomic<bool> g_systemPurgeReturned{false};

BOOL WINAPI SystemSound(LPCWSTR sound, HMODULE module, DWORD flags)
{
    const BOOL played = ::PlaySoundW(sound, module, flags);
    if (sound)
        ++g_systemSoundsReturned;
    else
        g_systemPurgeReturned = true;
    return played;
}

TEST(MenuSoundPlayer, TheSystemSoundCallReturnsUnderWine)
{
    // The prefix has no sound scheme, so with the player's flags the aliases play nothing; each
    // call must still come back, and the worker must end by itself rather than be terminated.
    g_systemSoundsReturned = 0;
    g_systemPurgeReturned = false;
    CXTPMenuSoundPlayer::Hooks hooks;
    hooks.playSound = SystemSound;
    CXTPMenuSoundPlayer player(hooks);
    player.Play(CXTPMenuSoundPlayer::SoundCommand);
    ASSERT_TRUE(testsupport::PumpUntil([] { return g_systemSoundsReturned.load() == 1; }))
        << "the MenuCommand call did not return";
    player.Play(CXTPMenuSoundPlayer::SoundPopup);
    ASSERT_TRUE(testsupport::PumpUntil([] { return g_systemSoundsReturned.load() == 2; }))
        << "the MenuPopup call did not return";
    player.StopThread();
    // Terminating the worker would have cut it off before its closing purge.
    EXPECT_TRUE(g_systemPurgeReturned.load());
    EXPECT_EQ(2, g_systemSoundsReturned.load());
}

} // namespace
