#pragma once
// The command-bar loader of the hostile-input harness: a frame with every control kind (menu bar
// with nested menus and the list placeholders, toolbars with popups, split buttons, combo boxes,
// edit boxes, labels, check and radio boxes, a selector, a hyperlink, a bitmap, a markup label, a
// progress bar and a custom control, a dialog bar, a context menu, a control with a custom icon),
// which offers customisation, so that it saves the controls stream as well as its placements and
// options. Its state is what a customised frame saved on closing; each input is loaded by a new
// frame as it is created, which is then laid out, painted, measured menu by menu, and closed
// (saving again, as the program does).
//
// Seeds: "profile" (the whole registry state as text), "controls stream" (the positional stream
// with its map; loaded compressed, from the profile or from the file a long stream goes to) and
// "stored controls" (the stream's stored form, "ZIP!" block, as the profile holds it).

#include "tests/hostile/HostileHarness.h"

#include "toolkit/commandbars/XTPCommandBars.h"
#include "toolkit/commandbars/XTPFrameWnd.h"

#include <functional>

namespace hostile {

// The frame's bars and their ids.
enum : int {
    kHostileStandardBar = 100,
    kHostileExtrasBar = 101,
    kHostilePanelBar = 102,
    kHostileContextMenu = 103,
    kHostileFirstCommand = 30000,
    kHostileCustomIcon = 31000,
};

class CHostileBarsFrame : public CXTPFrameWnd {
public:
    // Creates the frame, which builds its bars and loads the saved state "CommandBars"; the
    // frame deletes itself when its window goes.
    static CHostileBarsFrame* Make();
    // What the user changed before the seed state was saved: a moved button, a user toolbar, a
    // hidden and a floating bar, a resized dialog bar, list items, a renamed menu item.
    void Customize();

protected:
    int OnCreate(LPCREATESTRUCTW cs);
    void OnClose();
    void OnCustomize() {}
    DECLARE_MESSAGE_MAP()

private:
    CWnd m_wndPanelChild; // the dialog bar's hosted window
};

// The saved state of a customised frame, in the three forms the seeds use.
struct CommandBarsState {
    std::string profile;            // ExportRegistryXml of the application's key
    std::vector<uint8_t> stream;    // the controls stream as saved
    BinaryMap map;                  // its map
    std::vector<uint8_t> stored;    // the "Controls" value: the stream's stored form
};
// The controls stream of the bars' customised state, as the program saves it, with its map.
std::vector<uint8_t> RecordControlsStream(CXTPCommandBars* bars, BinaryMap& map);
CommandBarsState MakeCommandBarsState();

// Loading one state: the profile text goes into the registry (with the controls stream, when
// given, as its "Controls": compressed and, when long, in the file as the program keeps it), a
// frame is made and checked as the loader does. The result says what it saw.
Result LoadCommandBarsProfile(const std::vector<uint8_t>& profile);
Result LoadCommandBarsStream(const std::string& profile, const std::vector<uint8_t>& stream);
Result LoadCommandBarsStored(const std::string& profile, const std::vector<uint8_t>& stored);

// The same with a check of the caller's on the live frame after the loader's own (empty: sound).
using FrameCheck = std::function<std::string(CHostileBarsFrame* frame)>;
Result LoadCommandBarsStream(const std::string& profile, const std::vector<uint8_t>& stream, const FrameCheck& check);
Result LoadCommandBarsProfile(const std::vector<uint8_t>& profile, const FrameCheck& check);

// The stream the command bars write for the bars given, in that order (the bars of a frame made
// for the purpose, put together by hand).
std::vector<uint8_t> StreamOfBars(CXTPCommandBars* commandBars, const std::vector<CXTPCommandBar*>& bars);
// The profile text of a state with its controls stream left out.
std::string WithoutControls(const std::string& profile);

Loader CommandBarsLoader();

// What loaders of other frames with command bars share with this one (they load the same
// profile name, "CommandBars", each process under its own key):
// the profile as text, and a profile text put in place for the next frame to load;
std::string ExportCommandBarsProfile();
void PutCommandBarsProfile(const std::vector<uint8_t>& text);
// a controls stream in the stored form the program writes (a "ZIP!" block), and a profile text
// whose "Controls" is that stored form (in the profile, or in a file when it is long);
std::vector<uint8_t> CompressControls(const std::vector<uint8_t>& raw);
std::string WithStoredControls(const std::string& profile, const std::vector<uint8_t>& stored);
// while it lives, a question the load asks (string 9177) is answered No, which keeps the loaded
// toolbar: the user's answer that makes the load do the most.
class AnswerQuestions {
public:
    AnswerQuestions();
    ~AnswerQuestions();
    AnswerQuestions(const AnswerQuestions&) = delete;
    AnswerQuestions& operator=(const AnswerQuestions&) = delete;
    // How long question boxes were up since it was made, in milliseconds: the user's time.
    double AskedMs() const;

private:
    HHOOK m_hook = nullptr;
};

} // namespace hostile
