#pragma once
// The base classes of the program's windows, one name each. The program's classes derive from
// these names, so moving a class onto another base is a change of one line here, plus the
// IMPLEMENT_* lines of its classes: a run-time class is found by pasting the base's own name, so
// those lines must spell the base out (an alias does not resolve there).
//
// The main frame with its status bar and the controls the editor shows (trees, the output list,
// the owner-drawn buttons, the splitter panels, the resizable dialogs and panels, the folder
// browser) are the toolkit's; the frame and the resizable dialogs are command-bar sites. The others are
// still the framework's plain classes. Dialog templates whose plain controls the program keeps plain
// (the pickers' trees, the filter pages' list box) declare the framework's class directly.

#include "toolkit/commandbars/XTPDialogBase.h"
#include "toolkit/commandbars/XTPFrameWnd.h"
#include "toolkit/commandbars/XTPStatusBar.h"
#include "toolkit/foundation/XTPBrowseDialog.h"
#include "toolkit/foundation/XTPButton.h"
#include "toolkit/foundation/XTPListBox.h"
#include "toolkit/foundation/XTPOfficeBorder.h"
#include "toolkit/foundation/XTPResize.h"
#include "toolkit/foundation/XTPSplitterWnd.h"
#include "toolkit/foundation/XTPTreeCtrl.h"
#include "toolkit/foundation/XTPTreeView.h"

#include "framework/window/ControlBar.h"
#include "framework/window/CommonDialog.h"
#include "framework/window/Controls.h"
#include "framework/window/Dialog.h"
#include "framework/window/FrameWnd.h"
#include "framework/window/PropertySheet.h"
#include "framework/window/Splitter.h"
#include "framework/window/View.h"

using AppDialog = CDialog;
using AppResizeDialog = CXTPDialogBase<CXTPResizeDialog>;
using AppTreeCtrl = CXTPTreeCtrl;
using AppListBox = CXTPListBox;
using AppButton = CXTPButton;
using AppEdit = CEdit;
using AppListCtrl = CListCtrl;
using AppComboBox = CComboBox;
using AppFrameBase = CXTPFrameWnd;
using AppView = CView;
using AppTreeView = CXTPTreeView;
using AppListView = CListView;
using AppSplitterWnd = CXTPSplitterWnd;
using AppStatusBar = CXTPStatusBar;
using AppPropertySheet = CPropertySheet;
using AppPropertyPage = CPropertyPage;
using AppFileDialog = CFileDialog;
using AppBrowseDialog = CXTPBrowseDialog;
