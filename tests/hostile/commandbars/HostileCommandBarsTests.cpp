// The command bars' saved state as hostile input: seeded damage of a real customised state, and a
// table of hand-made cases, each loaded by a new frame, loaded or refused, never
// writing while it reads, and leaving a frame that lays itself out, paints, opens its menus and
// saves again.

#include "tests/hostile/commandbars/HostileCommandBars.h"

#include "toolkit/commandbars/XTPControlComboBox.h"
#include "toolkit/commandbars/XTPControlExt.h"
#include "toolkit/commandbars/XTPControlPopup.h"
#include "toolkit/commandbars/XTPControls.h"
#include "toolkit/commandbars/XTPDialogBar.h"
#include "toolkit/commandbars/XTPPopupBar.h"
#include "toolkit/commandbars/XTPShortcutManager.h"
#include "toolkit/commandbars/XTPToolBar.h"
#include "toolkit/foundation/XTPPropExchangeIniFile.h"
#include "toolkit/foundation/XTPPropExchangeXMLNode.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace hostile;

namespace {

const CommandBarsState& State()
{
    static const CommandBarsState state = MakeCommandBarsState();
    return state;
}

uint32_t FieldValue(const std::vector<uint8_t>& bytes, const BinaryField& field)
{
    uint32_t value = 0;
    for (int i = 0; i < field.size; ++i)
        value |= static_cast<uint32_t>(bytes[field.offset + i]) << (8 * i);
    return value;
}

bool Inside(const BinarySection& section, uint32_t offset)
{
    return offset >= section.begin && offset < section.end;
}

// The innermost section around the offset whose name starts with the prefix; -1 when none.
int Around(const BinaryMap& map, uint32_t offset, const std::string& prefix)
{
    int found = -1;
    for (size_t i = 0; i < map.sections.size(); ++i) {
        const BinarySection& s = map.sections[i];
        if (Inside(s, offset) && s.name.rfind(prefix, 0) == 0 &&
            (found < 0 || s.begin >= map.sections[static_cast<size_t>(found)].begin))
            found = static_cast<int>(i);
    }
    return found;
}

// The first field of that name inside the section.
const BinaryField* FieldIn(const BinaryMap& map, const BinarySection& section, const std::string& name)
{
    for (const BinaryField& field : map.fields)
        if (field.name == name && Inside(section, field.offset))
            return &field;
    return nullptr;
}

// A popup control's reference in the stream: the field, the bar holding the control, and the bar
// it opens.
struct Reference {
    const BinaryField* field;
    uint32_t holder;
    uint32_t target;
};

std::vector<Reference> References(const CommandBarsState& state)
{
    std::vector<Reference> references;
    for (const BinaryField& field : state.map.fields) {
        if (field.name != "CommandBarId" || FieldValue(state.stream, field) == 0)
            continue;
        const int bar = Around(state.map, field.offset, "CommandBar");
        if (bar < 0)
            continue;
        const BinaryField* id = FieldIn(state.map, state.map.sections[static_cast<size_t>(bar)], "BarID");
        if (id)
            references.push_back({&field, FieldValue(state.stream, *id), FieldValue(state.stream, field)});
    }
    return references;
}

CXTPToolBar* Bar(CHostileBarsFrame* frame, int id)
{
    return frame->GetCommandBars()->GetToolBarById(id);
}

std::string BarText(CXTPCommandBar* bar)
{
    std::string text;
    for (int i = 0; bar && i < bar->GetControlCount(); ++i) {
        CXTPControl* control = bar->GetControl(i);
        if (!control->IsTemporary())
            text += std::to_string(control->GetID()) + ":" + Utf8(control->GetCaption().GetString()) + " ";
    }
    return text;
}

template <typename T>
T* FindControl(CXTPCommandBar* bar)
{
    for (int i = 0; bar && i < bar->GetControlCount(); ++i)
        if (auto* control = dynamic_cast<T*>(bar->GetControl(i)))
            return control;
    return nullptr;
}

// A workshop for streams put together by hand: a frame with the state of a fresh profile, whose
// command bars own the bars made for a stream.
class Workshop {
public:
    Workshop()
    {
        ::RegDeleteTreeW(HKEY_CURRENT_USER, ProfileKey().c_str());
        m_frame = CHostileBarsFrame::Make();
        m_window = m_frame ? m_frame->GetSafeHwnd() : nullptr;
    }
    ~Workshop()
    {
        if (m_frame && ::IsWindow(m_window))
            m_frame->DestroyWindow();
    }
    CXTPCommandBars* Bars() const { return m_frame ? m_frame->GetCommandBars() : nullptr; }

    // A popup bar with an id, and a popup control on another bar that opens it.
    CXTPPopupBar* Menu(int id)
    {
        CXTPPopupBar* bar = CXTPCommandBars::CreatePopupBar(Bars());
        bar->SetBarID(id);
        m_made.push_back(bar);
        return bar;
    }
    CXTPControlPopup* Opener(CXTPCommandBar* on, CXTPCommandBar* opens)
    {
        auto* popup = CXTPControlPopup::CreateControlPopup(xtpControlPopup);
        on->GetControls()->AddPrepared(popup, kHostileFirstCommand + 500);
        popup->SetCaption(L"&Next");
        popup->SetCommandBar(opens);
        m_links.push_back(popup);
        return popup;
    }
    // The stream of the bars made, in order; the links between them are then undone, so that no
    // chain of references is released level by level.
    std::vector<uint8_t> Stream(const std::vector<CXTPCommandBar*>& bars)
    {
        std::vector<uint8_t> stream = StreamOfBars(Bars(), bars);
        for (CXTPControlPopup* popup : m_links)
            popup->SetCommandBar(nullptr);
        m_links.clear();
        for (CXTPCommandBar* bar : m_made)
            bar->InternalRelease();
        m_made.clear();
        return stream;
    }

private:
    CHostileBarsFrame* m_frame = nullptr;
    HWND m_window = nullptr;
    std::vector<CXTPCommandBar*> m_made;
    std::vector<CXTPControlPopup*> m_links;
};

// The profile text with the value of that name set to the text (its first occurrence).
std::string WithValue(const std::string& profile, const std::string& name, const std::string& value)
{
    const std::string head = "<Value Name=\"" + name + "\" Type=\"4\">";
    const size_t at = profile.find(head);
    if (at == std::string::npos)
        return profile;
    const size_t begin = at + head.size();
    const size_t end = profile.find('<', begin);
    std::string text = profile;
    text.replace(begin, end - begin, value);
    return text;
}

// The profile text with every value of that name set to the text.
std::string WithEveryValue(std::string profile, const std::string& name, const std::string& value)
{
    const std::string head = "<Value Name=\"" + name + "\" Type=\"4\">";
    for (size_t at = profile.find(head); at != std::string::npos; at = profile.find(head, at + 1)) {
        const size_t begin = at + head.size();
        profile.replace(begin, profile.find('<', begin) - begin, value);
    }
    return profile;
}

std::vector<uint8_t> Bytes(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

} // namespace

// 300 damaged states in three runs of 100, a test each: a run of all 300 under the heap check took
// 200 s of a test's 300 on a quiet machine, and passed them on a loaded one.
class HostileCommandBarsSeeded : public ::testing::TestWithParam<uint64_t> {};

TEST_P(HostileCommandBarsSeeded, SeededDamagedStatesLoadOrFailCleanly)
{
    const std::vector<Failure> failures = RunInProcess(CommandBarsLoader(), GetParam(), 100);
    EXPECT_TRUE(failures.empty()) << Describe(failures);
}

INSTANTIATE_TEST_SUITE_P(Inputs, HostileCommandBarsSeeded, ::testing::Values(0u, 100u, 200u),
                         [](const ::testing::TestParamInfo<uint64_t>& info) {
                             return "From" + std::to_string(info.param);
                         });

TEST(HostileCommandBarsTest, HandMadeStatesLoadOrFailCleanly)
{
    const CommandBarsState& state = State();
    ASSERT_FALSE(state.stream.empty());
    const std::string profile = WithoutControls(state.profile);

    // The controls the saved Standard toolbar comes back with from the undamaged stream.
    std::string standardSaved;
    ASSERT_TRUE(RunCase("undamaged", [&] {
                    return LoadCommandBarsStream(state.profile, state.stream, [&](CHostileBarsFrame* frame) {
                        standardSaved = BarText(Bar(frame, kHostileStandardBar));
                        return std::string();
                    });
                }).empty());
    ASSERT_NE(std::string::npos, standardSaved.find("Drop")) << standardSaved;

    struct Case {
        std::string name;
        std::function<Result()> load;
    };
    std::vector<Case> cases;

    // The original controls inside their own collection's section, over and over: each level
    // costs the stream a few bytes.
    {
        const int originals = FindSection(state.map, "OriginalControls");
        ASSERT_GE(originals, 0);
        const std::vector<uint8_t> nested = NestSection(state.stream, state.map, static_cast<size_t>(originals), 20000);
        cases.push_back({"OriginalControls nested 20,000 deep", [&, nested] {
                             return LoadCommandBarsStream(state.profile, nested, FrameCheck());
                         }});
    }

    // A menu that opens itself, and a chain of menus that comes back to its first.
    const std::vector<Reference> references = References(state);
    ASSERT_GE(references.size(), 2u);
    {
        std::vector<uint8_t> self = state.stream;
        PutField(self, *references[0].field, references[0].holder);
        cases.push_back({"a CommandBarId naming the bar that holds the control", [&, self] {
                             return LoadCommandBarsStream(state.profile, self, FrameCheck());
                         }});
        const Reference* first = nullptr;
        const Reference* second = nullptr;
        for (const Reference& a : references)
            for (const Reference& b : references)
                if (!first && b.holder == a.target && b.target != a.holder) {
                    first = &a;
                    second = &b;
                }
        ASSERT_NE(nullptr, second);
        std::vector<uint8_t> loop = state.stream;
        PutField(loop, *second->field, first->holder);
        cases.push_back({"a chain of menus that comes back to its first", [&, loop] {
                             return LoadCommandBarsStream(state.profile, loop, FrameCheck());
                         }});
    }

    // A context menu whose submenus go 20,000 deep, and one whose 40 levels each open the next
    // level twice (2^40 menus when copied out).
    {
        Workshop workshop;
        ASSERT_NE(nullptr, workshop.Bars());
        std::vector<CXTPCommandBar*> chain;
        CXTPPopupBar* root = workshop.Menu(7000);
        root->SetContextMenu(TRUE);
        workshop.Bars()->GetContextMenus()->Add(root);
        root->InternalAddRef();
        chain.push_back(root);
        for (int i = 1; i < 20000; ++i) {
            CXTPPopupBar* next = workshop.Menu(7000 + i);
            workshop.Opener(chain.back(), next);
            chain.push_back(next);
        }
        const std::vector<uint8_t> deep = workshop.Stream(chain);
        cases.push_back({"a context menu 20,000 submenus deep", [&, deep] {
                             return LoadCommandBarsStream(profile, deep, FrameCheck());
                         }});

        std::vector<CXTPCommandBar*> levels;
        CXTPPopupBar* top = workshop.Menu(40000);
        top->SetContextMenu(TRUE);
        workshop.Bars()->GetContextMenus()->Add(top);
        top->InternalAddRef();
        levels.push_back(top);
        for (int i = 1; i < 40; ++i) {
            CXTPPopupBar* next = workshop.Menu(40000 + i);
            workshop.Opener(levels.back(), next);
            workshop.Opener(levels.back(), next);
            levels.push_back(next);
        }
        const std::vector<uint8_t> doubling = workshop.Stream(levels);
        cases.push_back({"a context menu whose 40 levels each open the next twice", [&, doubling] {
                             return LoadCommandBarsStream(profile, doubling, FrameCheck());
                         }});
    }

    // The selector's grid: huge and negative counts and cell sizes.
    for (const uint32_t value : {0x7FFFFFFFu, 0xFFFFFFFFu}) {
        std::vector<uint8_t> grid = state.stream;
        for (const char* name : {"ItemsCount.cx", "ItemsCount.cy", "ItemsMax.cx", "ItemsMax.cy", "ItemSize.cx", "ItemSize.cy"}) {
            const int field = FindField(state.map, name);
            ASSERT_GE(field, 0) << name;
            PutField(grid, state.map.fields[static_cast<size_t>(field)], value);
        }
        const std::string name = std::string("selector ItemsCount, ItemsMax and ItemSize all ") + (value == 0x7FFFFFFFu ? "2^31 - 1" : "-1");
        cases.push_back({name, [&, grid] {
                             return LoadCommandBarsStream(state.profile, grid, [](CHostileBarsFrame* frame) {
                                 auto* selector = FindControl<CXTPControlSelector>(Bar(frame, kHostileExtrasBar));
                                 if (!selector)
                                     return std::string();
                                 HDC screen = ::GetDC(nullptr);
                                 HDC memory = ::CreateCompatibleDC(screen);
                                 ::ReleaseDC(nullptr, screen);
                                 CDC* dc = AfxDcFromHandle(memory);
                                 const CSize size = selector->Measure(dc);
                                 selector->SetRect(0, 0, size.cx, size.cy);
                                 selector->Draw(dc);
                                 ::DeleteDC(memory);
                                 if (size.cx < 0 || size.cy < 0 || size.cx > 32767 || size.cy > 32767)
                                     return "the selector measures " + std::to_string(size.cx) + " x " + std::to_string(size.cy);
                                 return std::string();
                             });
                         }});
    }

    // A custom icon whose width is out of range: its picture is still read past, so the controls
    // after it come back as saved.
    for (const uint32_t width : {0u, 0x7FFFFFFFu}) {
        const int icon = FindSection(state.map, "CustomIcon");
        ASSERT_GE(icon, 0);
        const BinaryField* field = FieldIn(state.map, state.map.sections[static_cast<size_t>(icon)], "Width");
        ASSERT_NE(nullptr, field);
        std::vector<uint8_t> stream = state.stream;
        PutField(stream, *field, width);
        const std::string name = "CustomIcon Width " + std::to_string(width);
        cases.push_back({name, [&, stream] {
                             return LoadCommandBarsStream(state.profile, stream, [&](CHostileBarsFrame* frame) {
                                 const std::string loaded = BarText(Bar(frame, kHostileStandardBar));
                                 return loaded == standardSaved ? std::string()
                                                                : "Standard came back as " + loaded + " instead of " + standardSaved;
                             });
                         }});
    }

    // A control's set of document templates as large as its count allows, every id a new one:
    // each is kept, and copying the control copies them all again. The two sets stand serialized
    // whole just before the control's "DefaultItem", each an empty 16-bit count in the seed; the
    // first becomes the escape and a 32-bit count, followed by its ids and their values.
    {
        const int defaultItem = FindField(state.map, "DefaultItem");
        ASSERT_GE(defaultItem, 0);
        const uint32_t excluded = state.map.fields[static_cast<size_t>(defaultItem)].offset - 4;
        ASSERT_EQ(0, state.stream[excluded] | state.stream[excluded + 1] | state.stream[excluded + 2] |
                         state.stream[excluded + 3])
            << "the seed's controls have no templates";
        constexpr uint32_t kIds = 0xFFFF;
        std::vector<uint8_t> set = {0xFF, 0xFF, 0xFF, 0xFF, 0, 0};
        for (uint32_t id = 1; id <= kIds; ++id) {
            for (int i = 0; i < 4; ++i)
                set.push_back(static_cast<uint8_t>((id * 7919u) >> (8 * i)));
            set.insert(set.end(), {1, 0, 0, 0});
        }
        std::vector<uint8_t> many(state.stream.begin(), state.stream.begin() + excluded);
        many.insert(many.end(), set.begin(), set.end());
        many.insert(many.end(), state.stream.begin() + excluded + 2, state.stream.end());
        cases.push_back({"DocTemplatesExcluded with 65,535 ids", [&, many] {
                             return LoadCommandBarsStream(state.profile, many, FrameCheck());
                         }});
    }

    // Dialog-bar client sizes at the ends of int.
    for (const char* value : {"2147483647", "-2147483648"}) {
        std::string damaged = state.profile;
        for (const char* name : {"DialogBarDockingClientCx", "DialogBarDockingClientCy", "DialogBarFloatingClientCx",
                                 "DialogBarFloatingClientCy"})
            damaged = WithValue(damaged, name, value);
        ASSERT_NE(damaged, state.profile);
        const std::string name = std::string("dialog-bar client sizes ") + value;
        cases.push_back({name, [damaged] {
                             return LoadCommandBarsProfile(Bytes(damaged), [](CHostileBarsFrame* frame) {
                                 CXTPToolBar* panel = Bar(frame, kHostilePanelBar);
                                 for (const CSize size : {panel->CalcDockedSize(0, xtpLayoutHorz), panel->CalcDockedSize(0, 0),
                                                          panel->ComputeLayout(-1, xtpLayoutHorz)}) {
                                     if (size.cx < 0 || size.cy < 0 || size.cx > 32767 || size.cy > 32767)
                                         return "the dialog bar lays out " + std::to_string(size.cx) + " x " + std::to_string(size.cy);
                                 }
                                 return std::string();
                             });
                         }});
    }

    // Remembered dock places far outside every dock bar, before its start and past its end (the
    // loader's own check: each docked bar lies inside its dock bar).
    for (const char* value : {"-2147483648", "-5000", "100000", "2147483647"}) {
        std::string damaged = state.profile;
        for (const char* name : {"MRUDockLeftPos", "MRUDockTopPos"})
            damaged = WithEveryValue(damaged, name, value);
        ASSERT_NE(damaged, state.profile);
        cases.push_back({std::string("remembered dock places at ") + value, [damaged] {
                             return LoadCommandBarsProfile(Bytes(damaged), FrameCheck());
                         }});
    }

    // Controls claiming sizes no frame holds (the loader's own check: each docked bar lies inside
    // its dock bar): every control's width or height at 2^31 - 1, and one bit of a single shown
    // control's height set, as a flipped bit leaves it (the first of the menu bar and of the
    // Standard toolbar).
    {
        struct Claim {
            std::string name;
            std::vector<uint8_t> stream;
        };
        std::vector<Claim> claims;
        for (const char* side : {"Width", "Height"}) {
            std::vector<uint8_t> stream = state.stream;
            int changed = 0;
            for (const BinaryField& field : state.map.fields) {
                if (field.name == side && Around(state.map, field.offset, "Control") >= 0 &&
                    Around(state.map, field.offset, "CustomIcon") < 0) {
                    PutField(stream, field, 0x7FFFFFFFu);
                    ++changed;
                }
            }
            ASSERT_GE(changed, 2) << side;
            claims.push_back({std::string("every control ") + side + " 2^31 - 1", stream});
        }
        constexpr int kMenuBarId = 1; // the id the command bars give their menu bar
        const auto heights = [&](int barId) {
            std::vector<const BinaryField*> found;
            for (const BinaryField& field : state.map.fields) {
                const bool shown = Around(state.map, field.offset, "OriginalControls") < 0;
                const int bar = field.name == "Height" && shown ? Around(state.map, field.offset, "CommandBar") : -1;
                const BinaryField* id = bar < 0 ? nullptr : FieldIn(state.map, state.map.sections[static_cast<size_t>(bar)], "BarID");
                if (id && FieldValue(state.stream, *id) == static_cast<uint32_t>(barId))
                    found.push_back(&field);
            }
            return found;
        };
        const std::vector<const BinaryField*> menuBar = heights(kMenuBarId);
        const std::vector<const BinaryField*> standard = heights(kHostileStandardBar);
        ASSERT_FALSE(menuBar.empty());
        ASSERT_FALSE(standard.empty());
        std::vector<uint8_t> flipped = state.stream;
        PutField(flipped, *menuBar.front(), 1u << 15);
        claims.push_back({"the menu bar's first control Height 2^15", flipped});
        flipped = state.stream;
        PutField(flipped, *standard.front(), 1u << 28);
        claims.push_back({"the Standard toolbar's first control Height 2^28", flipped});
        for (const Claim& claim : claims) {
            cases.push_back({claim.name, [&, stream = claim.stream] {
                                 return LoadCommandBarsStream(state.profile, stream, FrameCheck());
                             }});
        }
    }

    // Stored icon and button sizes and popup borders at the ends of int: they fed the sums of
    // every button's, bar's and menu's size and wrapped (the loader's own check: each docked bar
    // lies inside its dock bar, every menu is laid out and drawn; and each size within a window).
    for (const char* stored : {"IconSize", "ButtonSize", "Borders"}) {
        for (const uint32_t value : {0x7FFFFFFFu, 0x80000000u}) {
            std::vector<uint8_t> stream = state.stream;
            int changed = 0;
            for (const BinaryField& field : state.map.fields) {
                if (field.name.rfind(std::string(stored) + ".", 0) == 0) {
                    PutField(stream, field, value);
                    ++changed;
                }
            }
            ASSERT_GE(changed, 2) << stored;
            const std::string name = std::string("every stored ") + stored + " " + (value == 0x7FFFFFFFu ? "2^31 - 1" : "-2^31");
            cases.push_back({name, [&, stream] {
                                 return LoadCommandBarsStream(state.profile, stream, [](CHostileBarsFrame* frame) {
                                     CXTPCommandBars* bars = frame->GetCommandBars();
                                     const auto outside = [](CSize size) {
                                         return size.cx < 0 || size.cy < 0 || size.cx > 32767 || size.cy > 32767;
                                     };
                                     for (int i = 0; i < bars->GetContextMenus()->GetCount(); ++i) {
                                         CXTPCommandBar* menu = bars->GetContextMenus()->GetAt(i);
                                         const CSize size = menu->ComputeLayout(0, 0);
                                         if (outside(size))
                                             return "context menu " + std::to_string(menu->GetBarID()) + " measures " +
                                                    std::to_string(size.cx) + " x " + std::to_string(size.cy);
                                     }
                                     for (int i = 0; i < bars->GetCount(); ++i) {
                                         CXTPToolBar* bar = bars->GetAt(i);
                                         const CSize button = bar->GetButtonSize();
                                         const CSize large = bar->GetLargeIconSize();
                                         for (const CSize size : {button, large}) {
                                             if (outside(size))
                                                 return "bar " + std::to_string(bar->GetBarID()) + " has a size of " +
                                                        std::to_string(size.cx) + " x " + std::to_string(size.cy);
                                         }
                                     }
                                     return std::string();
                                 });
                             }});
        }
    }

    // Nothing saved at all: the frame comes up with its own bars and the registry as it was.
    cases.push_back({"an empty profile", [] {
                         return LoadCommandBarsProfile(Bytes("<Registry></Registry>"), FrameCheck());
                     }});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Failure> failures = RunCase(c.name, c.load);
        EXPECT_TRUE(failures.empty()) << Describe(failures);
    }
}

TEST(HostileCommandBarsTest, ShortcutListsReadFromTextStoresStopAtWhatIsThere)
{
    // "Count" in a text store (XML, ini) promises entries one by one: a huge one must not make a
    // record per number it names.
    ::RegDeleteTreeW(HKEY_CURRENT_USER, ProfileKey().c_str());
    CHostileBarsFrame* frame = CHostileBarsFrame::Make();
    ASSERT_NE(nullptr, frame);
    CXTPShortcutManager* shortcuts = frame->GetCommandBars()->GetShortcutManager();
    struct Case {
        const char* name;
        const char* xml;
        int expected;
    };
    const Case cases[] = {
        {"Accel, Count 2^31 - 1", "<Shortcuts CompactMode=\"1\" Schema=\"32\" Count=\"2147483647\"><Accel0 Id=\"5\" virt=\"9\" key=\"65\"/></Shortcuts>", 1},
        {"Shortcut, Count 2^31 - 1", "<Shortcuts CompactMode=\"1\" Schema=\"38\" Count=\"2147483647\"><Shortcut0 Id=\"5\" Key=\"Ctrl+A\"/></Shortcuts>", 1},
        {"Accel, Count -1", "<Shortcuts Schema=\"32\" Count=\"-1\"/>", 0},
    };
    for (const Case& c : cases) {
        int count = -1;
        const std::vector<Failure> failures = RunCase(c.name, [&] {
            auto* xml = new CXTPPropExchangeXMLNode(TRUE, nullptr, L"Shortcuts");
            CXTPPropExchangeSection px(xml);
            if (!xml->LoadFromString(c.xml))
                return Result::Fault("the document does not parse");
            shortcuts->ExchangeProperties(px.Get());
            count = shortcuts->GetShortcutList()->GetCount();
            return Result::Loaded();
        });
        EXPECT_TRUE(failures.empty()) << Describe(failures);
        EXPECT_EQ(c.expected, count) << c.name;
    }
    // The same in an ini file.
    wchar_t folder[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, folder);
    const std::wstring path = std::wstring(folder) + L"hostile-shortcuts-" + std::to_wstring(::GetCurrentProcessId()) + L".ini";
    ::WritePrivateProfileStringW(L"Shortcuts", L"Schema", L"32", path.c_str());
    ::WritePrivateProfileStringW(L"Shortcuts", L"Count", L"2147483647", path.c_str());
    int count = -1;
    const std::vector<Failure> failures = RunCase("ini Accel, Count 2^31 - 1", [&] {
        CXTPPropExchangeIniFile ini(TRUE, nullptr, L"Shortcuts");
        ini.AssignFile(path.c_str());
        shortcuts->ExchangeProperties(&ini);
        count = shortcuts->GetShortcutList()->GetCount();
        return Result::Loaded();
    });
    ::DeleteFileW(path.c_str());
    EXPECT_TRUE(failures.empty()) << Describe(failures);
    EXPECT_EQ(0, count);
    frame->DestroyWindow();
}

// The work a load does, counted on the loading thread: the windows it makes and the messages
// its windows are sent (each layout pass over the bars is a round of sizing messages).
struct LoadWork {
    int windows = 0;
    long messages = 0;
};
thread_local LoadWork* t_loadWork = nullptr;

LRESULT CALLBACK CountWindowMade(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_CREATEWND && t_loadWork)
        ++t_loadWork->windows;
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

LRESULT CALLBACK CountMessageSent(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HC_ACTION && t_loadWork)
        ++t_loadWork->messages;
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST(HostileCommandBarsTest, StreamsOfManyBarsLoadInWorkThatGrowsWithTheBars)
{
    // Streams of n and 4n toolbars of the user's own (each with a combo box, whose list is a bar
    // of its own), and of n and 4n context menus. The work of each load is counted, not timed (a
    // time follows the machine's load and, under the heap check, the number of blocks on the
    // heap; bench/ holds the speed goals): four times the bars take at most three windows more for
    // each toolbar added (the toolbar's, the list box a combo makes with itself and the one of the
    // stored list that takes its place) and none for a menu, and at most five times the messages
    // (a load that lays out every bar again for each bar it adds takes sixteen times).
    const CommandBarsState& state = State();
    const std::string profile = WithoutControls(state.profile);
    auto toolbars = [](Workshop& workshop, int n) {
        std::vector<CXTPCommandBar*> bars;
        for (int i = 0; i < n; ++i) {
            auto* bar = static_cast<CXTPToolBar*>(RUNTIME_CLASS(CXTPToolBar)->CreateObject());
            bar->SetCommandBars(workshop.Bars());
            bar->SetBarID(3000 + i);
            bar->SetTitle(L"Many");
            bar->SetBuiltIn(FALSE);
            bar->GetControls()->Add(xtpControlButton, kHostileFirstCommand);
            if (auto* combo = dynamic_cast<CXTPControlComboBox*>(bar->GetControls()->Add(xtpControlComboBox, kHostileFirstCommand + 1))) {
                combo->AddString(L"item");
                bars.push_back(bar);
                combo->GetSubBar()->InternalAddRef();
                bars.push_back(combo->GetSubBar());
                continue;
            }
            bars.push_back(bar);
        }
        return bars;
    };
    auto menus = [](Workshop& workshop, int n) {
        std::vector<CXTPCommandBar*> bars;
        for (int i = 0; i < n; ++i) {
            CXTPPopupBar* menu = CXTPCommandBars::CreatePopupBar(workshop.Bars());
            menu->SetBarID(3000 + i);
            menu->SetContextMenu(TRUE);
            menu->GetControls()->Add(xtpControlButton, kHostileFirstCommand);
            bars.push_back(menu);
        }
        return bars;
    };
    struct Case {
        const char* name;
        std::function<std::vector<CXTPCommandBar*>(Workshop&, int)> make;
        int small;
        int windowsPerBar;    // windows a bar of the kind makes (a toolbar with a combo three; a menu none until shown)
    };
    const Case cases[] = {{"toolbars with combo boxes", toolbars, 25, 3}, {"context menus", menus, 500, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadWork work[2];
        for (int k = 0; k < 2; ++k) {
            const int n = c.small * (k ? 4 : 1);
            std::vector<uint8_t> stream;
            {
                Workshop workshop;
                std::vector<CXTPCommandBar*> bars = c.make(workshop, n);
                stream = StreamOfBars(workshop.Bars(), bars);
                for (CXTPCommandBar* bar : bars)
                    bar->InternalRelease();
            }
            Result result;
            const std::vector<Failure> failures = RunCase(std::string(c.name) + " x" + std::to_string(n), [&] {
                t_loadWork = &work[k];
                const DWORD thread = ::GetCurrentThreadId();
                HHOOK made = ::SetWindowsHookExW(WH_CBT, CountWindowMade, nullptr, thread);
                HHOOK sent = ::SetWindowsHookExW(WH_CALLWNDPROC, CountMessageSent, nullptr, thread);
                result = LoadCommandBarsStream(profile, stream, FrameCheck());
                if (made)
                    ::UnhookWindowsHookEx(made);
                if (sent)
                    ::UnhookWindowsHookEx(sent);
                t_loadWork = nullptr;
                return made && sent ? result : Result::Fault("the counting hooks were refused");
            });
            EXPECT_TRUE(failures.empty()) << Describe(failures);
            EXPECT_EQ(Result::kLoaded, result.kind);
        }
        std::fprintf(stderr, "%s: %d bars %d windows %ld messages, %d bars %d windows %ld messages\n", c.name, c.small,
                     work[0].windows, work[0].messages, 4 * c.small, work[1].windows, work[1].messages);
        ASSERT_GT(work[0].windows, 0) << "no window was counted: the load made no frame";
        EXPECT_LE(work[1].windows - work[0].windows, 3 * c.small * c.windowsPerBar);
        EXPECT_LE(work[1].messages, 5 * work[0].messages);
    }
}
