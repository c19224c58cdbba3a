#!/usr/bin/env python3
"""The seam finder on a small tree: what it must report, and what it must not.

    find_test_seams_rules.py <path of find-test-seams>
"""
import os
import subprocess
import sys
import tempfile
import textwrap
import unittest

SCRIPT = sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(
    os.path.dirname(__file__), "..", "..", "scripts", "lib", "find-test-seams")

TREE = {
    "engine/Clock.h": """
        #pragma once
        #include <functional>
        struct ClockSource { int (*now)(); };
        class IClockSink {
        public:
            virtual ~IClockSink() = default;
            virtual void Tick(int) = 0;
        };
        // Two roads in: the program's, and one that takes a source.
        int StartClock();
        int StartClock(const ClockSource& source, int offset);
        class CClock {
        public:
            CClock();
            explicit CClock(IClockSink* sink);
            int Now() const;
            void SetSkew(int skew);             // only tests call it
            static long GetLiveCount();         // only tests read it
            void Reset();                       // the program calls it through a member
            std::function<void(int)> m_fnTicked; // the program calls it, tests set it
            int m_ticks = 0;
            static int (*s_read)();
        private:
            friend struct CClockTestAccess;
            void Secret();
        };
        class CAlarm : public CClock {
        public:
            afx_msg void OnTimer(unsigned id);  // the message map reaches it
            HRESULT STDMETHODCALLTYPE QueryInterface(const IID&, void**) override;
        };
        """,
    "engine/Clock.cpp": """
        #include "engine/Clock.h"
        static int ReadNow() { return 1; }
        int (*CClock::s_read)() = ReadNow;
        int StartClock() { return StartClock(ClockSource{ReadNow}, 0); }
        int StartClock(const ClockSource& source, int offset) { return source.now() + offset; }
        CClock::CClock() {}
        CClock::CClock(IClockSink*) {}
        int CClock::Now() const { if (m_fnTicked) m_fnTicked(1); return s_read(); }
        void CClock::SetSkew(int skew) { m_ticks = skew; }
        long CClock::GetLiveCount() { return 0; }
        void CClock::Reset() { m_ticks = 0; }
        void CClock::Secret() {}
        void CAlarm::OnTimer(unsigned) { Now(); }
        """,
    "framework/MessageMap.h": """
        #define ON_WM_TIMER() { 0x113, &ThisClass::OnTimer },
        """,
    "app/Holder.h": """
        #pragma once
        #include "engine/Clock.h"
        class CHolder {
        public:
            CClock* m_clock = nullptr;
            void Run();
        };
        """,
    "app/Holder.cpp": """
        #include "app/Holder.h"
        // names no clock class itself: the member's type is in its own header
        void CHolder::Run() { m_clock->Reset(); StartClock(); CClock own; own.Now(); }
        """,
    "tests/ClockTests.cpp": """
        #include "engine/Clock.h"
        struct CClockTestAccess { static void Call(CClock& c) { c.Secret(); } };
        struct FakeSink : IClockSink { void Tick(int) override {} };
        void Test() {
            FakeSink sink;
            CClock clock(&sink);
            clock.SetSkew(3);
            clock.Reset();
            clock.m_fnTicked = [](int) {};
            CClock::s_read = [] { return 2; };
            CClock::GetLiveCount();
            StartClock(ClockSource{nullptr}, 2);
            CAlarm alarm;
            alarm.OnTimer(1);
            alarm.QueryInterface(IID_NULL, nullptr);
        }
        """,
}


def run(tree, allow=None, extra=()):
    with tempfile.TemporaryDirectory() as root:
        for rel, text in tree.items():
            path = os.path.join(root, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as fh:
                fh.write(textwrap.dedent(text))
        allow_path = os.path.join(root, "allow.txt")
        with open(allow_path, "w") as fh:
            fh.write("".join(line + "\n" for line in (allow or [])))
        done = subprocess.run([sys.executable, SCRIPT, "--root", root, "--allow", allow_path,
                               *extra], capture_output=True, text=True, timeout=500)
        return done.returncode, done.stdout


class FindTestSeams(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.status, cls.out = run(TREE)
        cls.new = {line[len("NEW:"):].split("  (")[0].strip() for line in cls.out.splitlines()
                   if line.startswith("NEW:")}

    def test_reports_each_kind_of_seam(self):
        for key in ("CClock::SetSkew",              # a setter only tests call
                    "CClock::GetLiveCount",         # a counter only tests read
                    "StartClock/2",                 # an overload the program reaches only
                                                    # through its twin
                    "CClock::CClock/1",             # a constructor only tests use
                    "CClock::m_fnTicked",           # a callback the program calls, tests set
                    "CClock::s_read",               # a static hook, the same
                    "IClockSink",                   # an interface only tests implement
                    "friend CClockTestAccess"):     # a friend only tests define
            with self.subTest(key=key):
                self.assertIn(key, self.new, self.out)
        self.assertEqual(self.status, 1)

    def test_leaves_what_the_program_uses_or_cannot_name(self):
        for key in ("CClock::Reset",                # called through a member of another class
                    "CClock::Now",
                    "StartClock/0",                 # the program's own road
                    "CClock::CClock/0",
                    "CClock::m_ticks",              # a plain field
                    "CAlarm::OnTimer",              # a message handler
                    "CAlarm::QueryInterface"):      # the platform calls it
            with self.subTest(key=key):
                self.assertNotIn(key, self.new, self.out)

    def test_a_listed_seam_passes_and_a_stale_entry_fails(self):
        listed = [key + " | why it stays" for key in sorted(self.new)]
        status, out = run(TREE, allow=listed)
        self.assertEqual(status, 0, out)
        status, out = run(TREE, allow=listed + ["CClock::Now | not a seam"])
        self.assertEqual(status, 1)
        self.assertIn("STALE: CClock::Now", out)


if __name__ == "__main__":
    unittest.main(verbosity=2)
