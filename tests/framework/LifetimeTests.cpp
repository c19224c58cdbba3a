// Objects that end while their thread handles a message wait for the end of that handling: the
// order they are freed in (youngest first, unmarked ones in the order they ended), what a modal
// loop frees between its messages, command targets' final release, and threads that handle
// nothing.

#include "framework/CmdTarget.h"
#include "framework/Lifetime.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

std::vector<std::string> g_freed;

// Says when its destructor runs; may end another object from it.
class CNoted {
public:
    explicit CNoted(std::string name, CNoted* endsNext = nullptr) : m_name(std::move(name)), m_pEndsNext(endsNext) {}
    CNoted(const CNoted&) = delete;
    CNoted& operator=(const CNoted&) = delete;
    ~CNoted()
    {
        g_freed.push_back(m_name);
        AfxDeleteObject(m_pEndsNext);
    }
    std::string m_name;

private:
    CNoted* m_pEndsNext;
};

class CNotedTarget : public CCmdTarget {
public:
    explicit CNotedTarget(std::string name) : m_name(std::move(name)) {}
    ~CNotedTarget() override { g_freed.push_back(m_name); }
    std::string m_name;
};

class LifetimeTest : public ::testing::Test {
protected:
    void SetUp() override { g_freed.clear(); }
    void TearDown() override { EXPECT_EQ(AfxGetWaitingObjectCount(), 0u) << "an object was left waiting"; }
};

TEST_F(LifetimeTest, OutsideAnyHandlingAnObjectIsFreedAtOnce)
{
    EXPECT_FALSE(AfxIsHandlingMessage());
    AfxDeleteObject(new CNoted("a"));
    EXPECT_EQ(g_freed, std::vector<std::string>{"a"});
    AfxDeleteObject(static_cast<CNoted*>(nullptr));    // nothing
    EXPECT_EQ(g_freed.size(), 1u);
}

TEST_F(LifetimeTest, ObjectsEndedInsideHandlingWaitForTheOutermostEndAndGoInTheOrderTheyEnded)
{
    {
        CHandlingScope outer;
        EXPECT_TRUE(AfxIsHandlingMessage());
        AfxDeleteObject(new CNoted("first"));
        {
            CHandlingScope nested;    // a message sent from the handler
            AfxDeleteObject(new CNoted("second"));
        }
        EXPECT_TRUE(g_freed.empty()) << "a nested handling's end freed what the outer one may still hold";
        EXPECT_EQ(AfxGetWaitingObjectCount(), 2u);
        AfxDeleteObject(new CNoted("third"));
    }
    EXPECT_FALSE(AfxIsHandlingMessage());
    EXPECT_EQ(g_freed, (std::vector<std::string>{"first", "second", "third"}));
}

// An owner whose destructor releases the child it holds; the child's destructor still reads its
// owner (a view's markup tree telling the view it leaves).
class CChildOfOwner;
class COwnerOfChild {
public:
    ~COwnerOfChild();
    std::string m_name = "the owner";
    CChildOfOwner* m_pChild = nullptr;
};
class CChildOfOwner {
public:
    explicit CChildOfOwner(COwnerOfChild* owner) : m_pOwner(owner) {}
    ~CChildOfOwner() { g_freed.push_back("child, which read " + m_pOwner->m_name); }
    COwnerOfChild* m_pOwner;
};
COwnerOfChild::~COwnerOfChild()
{
    g_freed.push_back("owner");
    AfxDeleteObject(m_pChild);
}

TEST_F(LifetimeTest, WhatAWaitingObjectsDestructorReleasesGoesAtOnceWhileItsOwnerIsStillThere)
{
    {
        CHandlingScope handling;
        auto* owner = new COwnerOfChild;
        owner->m_pChild = new CChildOfOwner(owner);
        AfxDeleteObject(owner);
        AfxDeleteObject(new CNoted("sibling"));
    }
    EXPECT_EQ(g_freed, (std::vector<std::string>{"owner", "child, which read the owner", "sibling"}));
}

// A control's destructor reads its bar: held across the answer that ended the bar, the control
// ends after it, and is still freed before it.
class CSiteTarget : public CCmdTarget {
public:
    ~CSiteTarget() override { g_freed.push_back("site"); }
    std::string m_name = "the site";
};

class CReachingTarget : public CCmdTarget {
public:
    explicit CReachingTarget(CSiteTarget* site) : m_pSite(site) {}
    ~CReachingTarget() override { g_freed.push_back("control, which read " + m_pSite->m_name); }
    CSiteTarget* m_pSite;    // not owned
};

TEST_F(LifetimeTest, TheYoungestIsFreedFirstSoADestructorStillReachesWhatIsOlder)
{
    {
        CHandlingScope handling;
        auto* site = new CSiteTarget;
        auto* control = new CReachingTarget(site);
        site->InternalRelease();
        control->InternalRelease();
    }
    EXPECT_EQ(g_freed, (std::vector<std::string>{"control, which read the site", "site"}));
}

TEST_F(LifetimeTest, ACommandTargetsLastReleaseEndsItAtOnceAndItsMemoryWaits)
{
    {
        CHandlingScope handling;
        auto* target = new CNotedTarget("target");
        target->InternalAddRef();
        EXPECT_EQ(target->InternalRelease(), 1u);
        EXPECT_FALSE(target->HasEnded());
        EXPECT_EQ(target->InternalRelease(), 0u);
        // Still readable: the code that sent the notice looks, sees the end, and stops.
        EXPECT_TRUE(target->HasEnded());
        EXPECT_EQ(target->m_name, "target");
        EXPECT_TRUE(g_freed.empty());
    }
    EXPECT_EQ(g_freed, std::vector<std::string>{"target"});
}

TEST_F(LifetimeTest, AHoldTakenOnAnEndedTargetAndLetGoFreesItOnce)
{
    {
        CHandlingScope handling;
        auto* target = new CNotedTarget("target");
        target->InternalRelease();
        // A hold taken by code that still had the pointer brings the count back to 1 and lets it
        // go: the target stays ended, and goes on the list only once.
        target->InternalAddRef();
        EXPECT_TRUE(target->HasEnded());
        target->InternalRelease();
        EXPECT_EQ(AfxGetWaitingObjectCount(), 1u);
    }
    EXPECT_EQ(g_freed, std::vector<std::string>{"target"});
}

TEST_F(LifetimeTest, AModalLoopFreesBetweenItsMessagesOnlyWhatWasMadeAfterItBegan)
{
    {
        CHandlingScope handler;    // the handler that runs the loop
        auto* older = new CNotedTarget("made before the loop");
        auto* unmarked = new CNoted("without a birth mark");
        CModalLoopScope loop;
        {
            CHandlingScope message;    // one of the loop's messages
            older->InternalRelease();
            AfxDeleteObject(unmarked);
            AfxDeleteObject(static_cast<CCmdTarget*>(new CNotedTarget("made in the loop")));
        }
        loop.FreeWhatEnded();
        EXPECT_EQ(g_freed, std::vector<std::string>{"made in the loop"});
        EXPECT_EQ(AfxGetWaitingObjectCount(), 2u);
        // A long stay: each message's own objects go between messages, the list stays short.
        for (int i = 0; i < 1000; ++i) {
            {
                CHandlingScope message;
                (new CNotedTarget("again"))->InternalRelease();
            }
            loop.FreeWhatEnded();
            ASSERT_EQ(AfxGetWaitingObjectCount(), 2u);
        }
    }
    EXPECT_EQ(g_freed.size(), 1003u);
    EXPECT_EQ(g_freed[1001], "made before the loop");
    EXPECT_EQ(g_freed[1002], "without a birth mark");
}

TEST_F(LifetimeTest, AThreadThatHandlesNothingFreesAtOnceWhileAnotherHandles)
{
    CHandlingScope handling;
    bool freedOnWorker = false;
    std::thread worker([&] {
        AfxDeleteObject(new CNoted("worker's"));
        freedOnWorker = g_freed.size() == 1 && !AfxIsHandlingMessage();
    });
    worker.join();
    EXPECT_TRUE(freedOnWorker);
    EXPECT_EQ(AfxGetWaitingObjectCount(), 0u);
}

TEST_F(LifetimeTest, BirthMarksGrowAcrossThreads)
{
    const ULONGLONG before = AfxTakeBirthMark();
    ULONGLONG onWorker = 0;
    std::thread worker([&] { onWorker = AfxTakeBirthMark(); });
    worker.join();
    EXPECT_GT(onWorker, before);
    EXPECT_GT(AfxTakeBirthMark(), onWorker);
    EXPECT_GE(AfxCurrentBirthMark(), onWorker);
}

} // namespace
