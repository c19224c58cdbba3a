/*
 * Implements the base that ends every class's table chains: empty message and interface tables, a
 * reference count, interface lookup and command routing. OnCmdMsg splits the code into a message
 * and a notification code, FindCommandEntry walks the message tables from the most derived class
 * down to this one, and DispatchCmdEntry runs the matching entry's thunk. GetInterface walks the
 * interface tables in the same way, and InternalQueryInterface adds a reference to what it finds.
 * The release that takes the count to 0 reaches OnFinalRelease, which hands the object to
 * AfxDeleteObject only once.
 */
#include "framework/CmdTarget.h"

#include <utility>

#include "framework/CmdUI.h"

#include <cstring>

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

// CCmdTarget ends both chains: its tables are empty and have no base.
const AFX_MSGMAP* CCmdTarget::GetThisMessageMap()
{
    // The lone end entry stops every scan of this table at once, and the null base pointer ends
    // the walk of the chain.
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, AfxSig_end, nullptr, nullptr}};
    static const AFX_MSGMAP map = {nullptr, &entries[0]};
    return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const
{
    return GetThisMessageMap();
}

const AFX_INTERFACEMAP* CCmdTarget::GetThisInterfaceMap()
{
    static const AFX_INTERFACEMAP_ENTRY entries[] = {{nullptr, nullptr}};
    static const AFX_INTERFACEMAP map = {nullptr, &entries[0]};
    return &map;
}

const AFX_INTERFACEMAP* CCmdTarget::GetInterfaceMap() const
{
    return GetThisInterfaceMap();
}

// ---- reference counting ----------------------------------------------------------------------------

DWORD CCmdTarget::InternalAddRef()
{
    return static_cast<DWORD>(::InterlockedIncrement(&m_dwRef));
}

DWORD CCmdTarget::InternalRelease()
{
    const LONG count = ::InterlockedDecrement(&m_dwRef);
    if (count == 0)
        OnFinalRelease();
    return static_cast<DWORD>(count);
}

DWORD CCmdTarget::ExternalAddRef()
{
    return InternalAddRef();
}

DWORD CCmdTarget::ExternalRelease()
{
    return InternalRelease();
}

void CCmdTarget::OnFinalRelease()
{
    // A hold taken after the count reached 0 and then let go takes the count to 0 again. exchange
    // returns the earlier flag, so that second call returns without freeing the object twice.
    if (std::exchange(m_bFreeing, true))
        return;
    AfxDeleteObject(this);
}

IUnknown* CCmdTarget::GetInterface(const void* iid)
{
    if (!iid)
        return nullptr;
    const IID& wanted = *static_cast<const IID*>(iid);
    // A request for IID_IUnknown matches any entry, so it is answered by the first entry of the
    // most derived table that has one.
    const bool anyOne = ::IsEqualIID(wanted, IID_IUnknown);
    // The most derived table is asked first, so a subclass can answer an interface that its base
    // also offers; IUnknown is answered by the first entry found.
    for (const AFX_INTERFACEMAP* map = GetInterfaceMap(); map;
         map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_INTERFACEMAP_ENTRY* entry = map->pEntry; entry->piid; ++entry) {
            if (anyOne || ::IsEqualIID(wanted, *entry->piid))
                return entry->pfnGet(this);
        }
    }
    return nullptr;
}

DWORD CCmdTarget::InternalQueryInterface(const void* iid, void** ppvObj)
{
    if (!ppvObj)
        return static_cast<DWORD>(E_POINTER);
    IUnknown* unknown = GetInterface(iid);
    *ppvObj = unknown;
    if (!unknown)
        return static_cast<DWORD>(E_NOINTERFACE);
    // A reference is added only when an interface was found; each success needs one later release.
    ExternalAddRef();
    return S_OK;
}

DWORD CCmdTarget::ExternalQueryInterface(const void* iid, void** ppvObj)
{
    return InternalQueryInterface(iid, ppvObj);
}

// ---- command routing -------------------------------------------------------------------------------

const AFX_MSGMAP_ENTRY* CCmdTarget::FindCommandEntry(UINT nID, UINT nMessage, UINT nCode) const
{
    for (const AFX_MSGMAP* map = GetMessageMap(); map;
         map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* entry = map->lpEntries; entry->nSig != AfxSig_end; ++entry) {
            // Only command, update and notification entries take part. Window and registered
            // entries are skipped, so a window message that shares a number cannot be taken for a
            // command.
            switch (entry->nSig) {
            case AfxSig_cmd:
            case AfxSig_cmdEx:
            case AfxSig_cmdUI:
            case AfxSig_notify:
            case AfxSig_notifyEx:
                break;
            default:
                continue;
            }
            // The id range is inclusive: an entry for ids 100 to 109 takes 100, 105 and 109 but
            // not 110.
            if (entry->nMessage == nMessage && entry->nCode == nCode && nID >= entry->nID &&
                nID <= entry->nLastID)
                return entry;
        }
    }
    return nullptr;
}

BOOL CCmdTarget::DispatchCmdEntry(CCmdTarget* target, const AFX_MSGMAP_ENTRY* entry, UINT nID,
                                  UINT nMessage, UINT nCode, void* pExtra)
{
    AFX_MSGCALL call;
    call.message = nMessage;
    call.nID = nID;
    call.nCode = nCode;
    call.pExtra = pExtra;
    if (entry->nSig == AfxSig_cmdUI) {
        // A handler that calls ContinueRouting has not finished the update: the caller goes on
        // to the next target as if this one had no handler.
        CCmdUI* ui = static_cast<CCmdUI*>(pExtra);
        // Clearing the flag before the call keeps a value left by an earlier target from leaking
        // in. Clearing it after the call lets the next target start clean.
        ui->m_bContinueRouting = FALSE;
        entry->pfn(target, call);
        const BOOL handled = !ui->m_bContinueRouting;
        ui->m_bContinueRouting = FALSE;
        return handled;
    }
    const LRESULT result = entry->pfn(target, call);
    switch (entry->nSig) {
    case AfxSig_cmdEx:
    case AfxSig_notifyEx:
        // A handler that answers 0 lets the command go on to the next target. Entries of the other
        // kinds count as handled whenever they run.
        return result != 0;
    default:
        return TRUE;
    }
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    UINT message;
    UINT code;
    // CN_UPDATE_COMMAND_UI is -1, so HIWORD would give 0xFFFF as the message. Update entries are
    // stored with WM_COMMAND and code 0xFFFF, because the entry macro keeps only the low word.
    if (nCode == CN_UPDATE_COMMAND_UI) {
        message = WM_COMMAND;
        code = 0xFFFF;
    } else {
        // CN_COMMAND is 0, so message 0 becomes WM_COMMAND and the code is 0, which matches
        // ON_COMMAND entries.
        message = HIWORD(static_cast<UINT>(nCode));
        code = LOWORD(static_cast<UINT>(nCode));
        if (message == 0)
            message = WM_COMMAND;
    }
    const AFX_MSGMAP_ENTRY* entry = FindCommandEntry(nID, message, code);
    if (!entry)
        return FALSE;
    if (pHandlerInfo) {
        // A query: say where the handler is and run nothing.
        pHandlerInfo->pTarget = this;
        pHandlerInfo->pEntry = entry;
        return TRUE;
    }
    return DispatchCmdEntry(this, entry, nID, message, code, pExtra);
}
